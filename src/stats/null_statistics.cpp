/*
 * Reduces null scores to a mean and a spread, then places an observed score against them; no state
 * is kept between calls, and undefined results come back as NaN.
 */
#include "stats/null_statistics.h"

#include <cmath>
#include <limits>

namespace {
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
}

double SampleMean(const std::vector<double>& values) {
  if (values.empty()) return notANumber;
  const double shift = values[0];
  double sum = 0.0;
  for (double value : values) sum += value - shift;
  return shift + sum / static_cast<double>(values.size());
}

double SampleStandardDeviation(const std::vector<double>& values, double mean) {
  // Also keeps the unsigned size() - 1 from being 0 for one value or wrapping round for none.
  if (values.size() < 2) return notANumber;
  double sum = 0.0;
  for (double value : values) {
    const double deviation = value - mean;
    sum += deviation * deviation;
  }
  return std::sqrt(sum / static_cast<double>(values.size() - 1));
}

double ZScore(double observed, double mean, double sd) {
  // Negated so that a NaN sd is caught as well as 0.
  if (!(sd > 0)) return notANumber;
  return (observed - mean) / sd;
}

double EmpiricalPValue(const std::vector<double>& values, double observed) {
  std::size_t asHigh = 0;
  for (double value : values) asHigh += value >= observed ? 1 : 0;
  // With 99 values, none as high, this is 1/100 and not 0.
  return static_cast<double>(asHigh + 1) / static_cast<double>(values.size() + 1);
}

double EValue(double pValue, double targets) { return pValue * targets; }
