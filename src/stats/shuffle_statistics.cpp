/*
 * Reduces a null sample to its summary, each figure built on those before it, and words the error
 * for a shuffle count out of range.
 */
#include "stats/shuffle_statistics.h"

#include <sstream>

#include "stats/null_statistics.h"

ShuffleCountError::ShuffleCountError(std::uint64_t count) {
  std::stringstream text;
  text << "Number of shuffles " << count << " is not in " << minShuffles << ".." << maxShuffles;
  SetMessage(text);
}

NullSummary SummarizeNull(const std::vector<double>& values, double observed) {
  NullSummary summary;
  // The order matters: sd is taken about this mean, and z needs both.
  summary.mean = SampleMean(values);
  summary.sd = SampleStandardDeviation(values, summary.mean);
  summary.z = ZScore(observed, summary.mean, summary.sd);
  summary.gumbel = FitGumbel(values);
  summary.gumbelP = GumbelPValue(observed, summary.gumbel);
  summary.empiricalP = EmpiricalPValue(values, observed);
  return summary;
}
