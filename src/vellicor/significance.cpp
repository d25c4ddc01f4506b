/*
 * Scores shuffles of the second sequence as the observed pair was scored and sets each observed
 * score against its null sample. Slot 0 of observedScores, scores and summaries is the optimal
 * score and slot 1 + k the vellicor at temperature k.
 */
#include "vellicor/significance.h"

#include <memory>
#include <vector>

#include "stats/significance.h"

Significance ComputeSignificance(const RunModel& model, const ProteinSequence& first,
                                 const ProteinSequence& second, const TemperatureResult& observed,
                                 unsigned threads, PairWorkspace& workspace) {
  // The statistics: the optimal score, then the vellicor at each temperature.
  std::vector<double> observedScores{static_cast<double>(observed.optScore)};
  for (const VellicorAt& at : observed.vellicors) observedScores.push_back(at.vellicor);

  // Worker 0 uses the caller's workspace; the others their own.
  std::vector<std::unique_ptr<PairWorkspace>> workspaces;
  for (unsigned worker = 1; worker < threads; ++worker)
    workspaces.push_back(std::make_unique<PairWorkspace>());
  // Writes by index without resizing, so scores must arrive with as many slots as observedScores.
  const auto score = [&](unsigned worker, const Sequence& shuffled, std::vector<double>& scores) {
    // Worker 3 takes workspaces[2]; no two workers share a workspace.
    PairWorkspace& own = worker == 0 ? workspace : *workspaces[worker - 1];
    const TemperatureResult result =
        ComputeTemperatureScores(model, first, shuffled, own, VellicorDigits::exact);
    scores[0] = result.optScore;
    for (std::size_t k = 0; k < result.vellicors.size(); ++k) scores[1 + k] = result.vellicors[k].vellicor;
  };
  std::vector<NullSummary> summaries =
      ShuffleSignificance(second, model.shuffleWindow, model.shuffles, observedScores, threads, score);

  Significance significance;
  significance.shuffles = model.shuffles;
  significance.optScore = summaries[0];
  // Skips slot 0, the optimal score stored just above.
  significance.vellicor.assign(summaries.begin() + 1, summaries.end());
  return significance;
}
