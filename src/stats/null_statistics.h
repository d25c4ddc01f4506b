#ifndef VELLICOR_STATS_NULL_STATISTICS_H
#define VELLICOR_STATS_NULL_STATISTICS_H

// Summaries of a sample of null scores (the scores of shuffles) and how an
// observed score stands against them. Every function reads the values in
// index order, so a sample collected by several threads into fixed slots gives
// the same bits whatever the thread count. Values are finite.

#include <cstddef>
#include <vector>

// mean = x[0] + (sum over i in 0..N-1 of (x[i] - x[0])) / N, the sum taken in
// index order: shifted by the first value, so equal values give exactly that
// value and large scores with a small spread lose no digits. NaN when N = 0.
double SampleMean(const std::vector<double>& values);

// sqrt(sum over i in index order of (x[i] - mean)^2 / (N - 1)), mean from
// SampleMean: the sample standard deviation, divisor N - 1. Exactly 0 when the
// values are all equal; NaN when N < 2.
double SampleStandardDeviation(const std::vector<double>& values, double mean);

// (observed - mean) / sd when sd > 0. NaN without a spread to measure by:
// sd 0 (every value the same, wherever the observed one lies) or NaN (N < 2).
double ZScore(double observed, double mean, double sd);

// (number of values >= observed, plus 1) / (N + 1): the chance, counting the
// observed score as one more draw, that a null draw scores as high. In
// (0, 1]; 1 when N = 0.
double EmpiricalPValue(const std::vector<double>& values, double observed);

// p * targets: the expected number of chance hits as good among `targets`
// comparisons (target records, or a stated database size).
double EValue(double pValue, double targets);

#endif
