#include "stats/shuffle_statistics.h"

#include <sstream>

#include "align/optimal/smith_waterman.h"
#include "stats/null_statistics.h"
#include "stats/shuffle.h"

ShuffleCountError::ShuffleCountError(std::uint64_t count) {
  std::stringstream text;
  text << "Number of shuffles " << count << " is not in 1.." << maxShuffles;
  SetMessage(text);
}

ShuffleScores ScoreShuffle(const ShuffleProblem& problem, std::uint32_t index, ShuffleWorkspace& workspace) {
  Sequence& shuffled = workspace.shuffled;
  shuffled = problem.second;  // same length every time: reuses the storage
  DRand48 random = ShuffleGenerator(index);
  ShuffleWithinWindows(shuffled, problem.window, random);
  ShuffleScores scores;
  scores.optScore = SmithWaterman(problem.first, shuffled, problem.matrix, problem.open, problem.ext);
  scores.vellicor = SwPartitionFunctionForward(problem.first, shuffled, problem.weights, problem.open,
                                               problem.ext, workspace.partition);
  return scores;
}

NullSummary SummarizeNull(const std::vector<double>& values, double observed) {
  NullSummary summary;
  summary.mean = SampleMean(values);
  summary.sd = SampleStandardDeviation(values, summary.mean);
  summary.z = ZScore(observed, summary.mean, summary.sd);
  summary.gumbel = FitGumbel(values);
  summary.gumbelP = GumbelPValue(observed, summary.gumbel);
  summary.empiricalP = EmpiricalPValue(values, observed);
  return summary;
}

ShuffleStatistics SummarizeShuffles(const std::vector<ShuffleScores>& scores, int observedOptScore,
                                    double observedVellicor) {
  std::vector<double> values(scores.size());
  ShuffleStatistics statistics;
  for (std::size_t i = 0; i < scores.size(); ++i) values[i] = scores[i].optScore;
  statistics.optScore = SummarizeNull(values, observedOptScore);
  for (std::size_t i = 0; i < scores.size(); ++i) values[i] = scores[i].vellicor;
  statistics.vellicor = SummarizeNull(values, observedVellicor);
  return statistics;
}

ShuffleStatistics RunShuffles(const ShuffleProblem& problem, std::uint64_t count, int observedOptScore,
                              double observedVellicor) {
  if (count < 1 || count > maxShuffles) throw ShuffleCountError(count);
  ShuffleWorkspace workspace(problem.second.GetAlphabet());
  std::vector<ShuffleScores> scores(count);
  for (std::uint32_t index = 1; index <= count; ++index) {
    scores[index - 1] = ScoreShuffle(problem, index, workspace);
  }
  return SummarizeShuffles(scores, observedOptScore, observedVellicor);
}
