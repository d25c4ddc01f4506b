#ifndef VELLICOR_STATS_SHUFFLE_STATISTICS_H
#define VELLICOR_STATS_SHUFFLE_STATISTICS_H

// A null sample's summary: one statistic of a pair (an optimal score, a
// vellicor) against the same statistic of N shuffles of the pair
// (stats/significance.h runs them).

#include <cstddef>
#include <cstdint>
#include <vector>

#include "exceptions/exception_base.h"
#include "stats/gumbel.h"

// The most shuffles of one pair: bounds the memory of the null sample
// (8 bytes per shuffle and statistic, as many more while it is summarised).
constexpr std::uint32_t maxShuffles = 1000000;
// The fewest: a Gumbel fit of fewer scores is too loose to mean anything
// (with 2 a pair of globins gets p 8e-19), and the empirical p cannot go
// below 1/(N + 1).
constexpr std::uint32_t minShuffles = 20;

// "Number of shuffles N is not in 20..1000000".
class ShuffleCountError : public ExceptionBase {
 public:
  explicit ShuffleCountError(std::uint64_t count);
};

// One statistic (the optimal score or the vellicor) against its null sample.
// Degenerate samples as null_statistics.h and gumbel.h state them: sd and z
// NaN for one shuffle; z NaN and a point-mass fit (scale 0, p 1 or 0)
// when every shuffle scores the same.
struct NullSummary {
  double mean;        // SampleMean
  double sd;          // SampleStandardDeviation, divisor N - 1
  double z;           // ZScore of the observed value
  GumbelFit gumbel;   // FitGumbel of the sample
  double gumbelP;     // GumbelPValue of the observed value
  double empiricalP;  // EmpiricalPValue of the observed value
};

// Summarises `values` (a null sample in index order) against `observed`.
NullSummary SummarizeNull(const std::vector<double>& values, double observed);

#endif
