#include "vellicor/significance.h"

#include <exception>
#include <memory>
#include <optional>
#include <vector>

#include "stats/shuffle.h"
#include "vellicor/ordered_pool.h"

namespace {
// One shuffle's scores, or the error its computation met.
struct ShuffleOutcome {
  std::optional<TemperatureResult> scores;
  std::exception_ptr error;
};
}  // namespace

Significance ComputeSignificance(const RunModel& model, const ProteinSequence& first,
                                 const ProteinSequence& second, const TemperatureResult& observed,
                                 unsigned threads, PairWorkspace& workspace) {
  const unsigned count = model.shuffles;
  std::vector<double> optScores(count);
  std::vector<std::vector<double>> vellicors(observed.vellicors.size(), std::vector<double>(count));

  // Worker 0 uses the caller's workspace; the others their own.
  std::vector<std::unique_ptr<PairWorkspace>> workspaces;
  for (unsigned worker = 1; worker < threads; ++worker)
    workspaces.push_back(std::make_unique<PairWorkspace>());
  std::vector<ProteinSequence> shuffled(std::max(threads, 1u));
  const auto compute = [&](unsigned worker, std::size_t index) {
    ShuffleOutcome outcome;
    try {
      ProteinSequence& copy = shuffled[worker];
      copy.codes = second.codes;
      DRand48 random = ShuffleGenerator(static_cast<std::uint32_t>(index));
      ShuffleWithinWindows(copy, model.shuffleWindow, random);
      PairWorkspace& own = worker == 0 ? workspace : *workspaces[worker - 1];
      outcome.scores = ComputeTemperatureScores(model, first, copy, own);
    } catch (...) {
      outcome.error = std::current_exception();
    }
    return outcome;
  };
  const auto collect = [&](std::size_t index, ShuffleOutcome&& outcome) {
    if (outcome.error) std::rethrow_exception(outcome.error);
    optScores[index - 1] = outcome.scores->optScore;
    for (std::size_t k = 0; k < vellicors.size(); ++k)
      vellicors[k][index - 1] = outcome.scores->vellicors[k].vellicor;
  };
  RunOrdered<ShuffleOutcome>(1, std::size_t{count} + 1, threads, 4 * std::size_t{threads}, compute, collect,
                             [] {});

  Significance significance;
  significance.shuffles = count;
  significance.optScore = SummarizeNull(optScores, observed.optScore);
  for (std::size_t k = 0; k < vellicors.size(); ++k)
    significance.vellicor.push_back(SummarizeNull(vellicors[k], observed.vellicors[k].vellicor));
  return significance;
}
