/*
 * Computes for a pair of sequences the optimal score and a vellicor at each temperature, and adds
 * the optimal alignment and shuffle statistics where the model asks for them. ComputeTemperature
 * scores the pair first, then aligns it, then has ComputeSignificance score the shuffled sequences
 * through the same scoring function. ComputeScoresAhead scores one sequence against many at once;
 * such scores reach ComputeTemperatureScores through the workspace, which matches them to a pair
 * by address.
 */
#include <cmath>
#include <memory>
#include <vector>

#include "align/optimal/smith_waterman.h"
#include "align/partition/partition_function.h"
#include "align/word/word_align.h"
#include "stats/significance.h"
#include "traceback/alignment_summary.h"
#include "vellicor/modes.h"

TemperatureResult ComputeTemperatureScores(const RunModel& model, const Sequence& first,
                                           const Sequence& second, PairWorkspace& workspace,
                                           VellicorDigits digits) {
  model.Weights();  // a temperature whose weights left the range ends the run before any work
  TemperatureResult result;
  result.vellicors.resize(model.temperatures.size());
  for (std::size_t k = 0; k < model.temperatures.size(); ++k)
    result.vellicors[k].temperature = model.temperatures[k];
  if (!model.maxWord) {
    const ScoresAhead& ahead = workspace.ahead;
    // The match is by address, not by letters, so the sequences scored ahead must be the same
    // objects as those passed here. An empty ScoresAhead holds null pointers and matches no pair.
    const bool aheadOfThisPair = ahead.first == &first && ahead.second == &second;
    result.optScore =
        aheadOfThisPair ? ahead.optScore : SmithWaterman(first, second, model.matrix, model.open, model.ext);
    for (VellicorAt& at : result.vellicors) {
      // The loop variable is a reference into the vector, so its distance from the first element
      // is the temperature's index: the third entry gives 2.
      const BoltzmannWeight& weights = model.Weights(static_cast<std::size_t>(&at - result.vellicors.data()));
      // Exact digits never come from the scores ahead, which hold certified intervals; the integer
      // optimal score above may.
      if (digits == VellicorDigits::exact) {
        at.vellicor =
            SwPartitionFunctionExact(first, second, weights, model.open, model.ext, workspace.partition);
        at.exactLow = at.exactHigh = at.vellicor;
      } else {
        const std::size_t k = static_cast<std::size_t>(&at - result.vellicors.data());
        // A temperature beyond the end of the list computed ahead is computed here.
        const VellicorInterval interval =
            aheadOfThisPair && k < ahead.at.size()
                ? ahead.at[k]
                : SwPartitionFunctionInterval(first, second, weights, model.open, model.ext,
                                              workspace.partition);
        at.vellicor = interval.value;
        at.exactLow = interval.low;
        at.exactHigh = interval.high;
      }
    }
    // Emptied whether or not it matched. Otherwise its pointers could later match a different
    // sequence placed at the same address.
    workspace.ahead = ScoresAhead();
    return result;
  }
  const unsigned maxWord = *model.maxWord;
  CheckWordWorkspace(first.Length(), second.Length(), maxWord);
  unsigned wordLength = 0;
  result.optScore = WordAlign(first, second, model.matrix, model.minWord, maxWord, wordLength);
  for (std::size_t k = 0; k < model.temperatures.size(); ++k) {
    VellicorAt& at = result.vellicors[k];
    if (digits == VellicorDigits::exact) {
      at.vellicor = WordAlignZExact(first, second, model.Weights(k), model.minWord, maxWord);
      at.exactLow = at.exactHigh = at.vellicor;
    } else {
      at.vellicor = WordAlignZCertified(first, second, model.Weights(k), model.minWord, maxWord);
      // The certified word kernel returns a value without an interval, so the infinite bounds
      // claim nothing about where the exact value lies.
      at.exactLow = -HUGE_VAL;
      at.exactHigh = HUGE_VAL;
    }
  }
  result.wordLength = wordLength;
  return result;
}

// Word models use other kernels, and with shuffles ComputeTemperature needs exact values, so
// neither could use scores computed ahead.
bool TakesScoresAhead(const RunModel& model) {
  return model.mode == Mode::temperature && !model.maxWord && model.shuffles == 0;
}

void ComputeScoresAhead(const RunModel& model, const Sequence& first,
                        const std::vector<const Sequence*>& seconds, PairWorkspace& workspace,
                        std::vector<ScoresAhead>& ahead) {
  model.Weights();  // as ComputeTemperatureScores: a temperature out of range ends the run
  std::vector<int> optScores;
  SmithWatermanScores(first, seconds, model.matrix, model.open, model.ext, optScores);
  ahead.resize(seconds.size());
  for (std::size_t k = 0; k < seconds.size(); ++k) {
    ahead[k].first = &first;
    ahead[k].second = seconds[k];
    ahead[k].optScore = optScores[k];
    ahead[k].at.resize(model.temperatures.size());
  }
  std::vector<VellicorInterval> intervals;
  // One kernel call serves one temperature and all the seconds, while the results are kept per
  // pair. With three seconds and two temperatures, the round t = 1 fills at[1] of ahead[0],
  // ahead[1] and ahead[2].
  for (std::size_t t = 0; t < model.temperatures.size(); ++t) {
    SwPartitionFunctionIntervals(first, seconds, model.Weights(t), model.open, model.ext, workspace.partition,
                                 intervals);
    for (std::size_t k = 0; k < seconds.size(); ++k) ahead[k].at[t] = intervals[k];
  }
}

Significance ComputeSignificance(const RunModel& model, const ProteinSequence& first,
                                 const ProteinSequence& second, const TemperatureResult& observed,
                                 unsigned threads, PairWorkspace& workspace) {
  // The statistics: the optimal score, the vellicor at each temperature,
  // then the vellicor's excess over the optimal score at each.
  const std::size_t temperatures = observed.vellicors.size();
  // For T temperatures the list has 1 + 2T entries. An optimal score of 40 with vellicors 45.5 and
  // 50 gives 40, 45.5, 50, 5.5, 10.
  std::vector<double> observedScores{static_cast<double>(observed.optScore)};
  for (const VellicorAt& at : observed.vellicors) observedScores.push_back(at.vellicor);
  for (const VellicorAt& at : observed.vellicors) observedScores.push_back(at.vellicor - observed.optScore);

  // Worker 0 uses the caller's workspace; the others their own.
  std::vector<std::unique_ptr<PairWorkspace>> workspaces;
  for (unsigned worker = 1; worker < threads; ++worker)
    workspaces.push_back(std::make_unique<PairWorkspace>());
  // Runs on several threads at once: each worker writes only to its own workspace and to the
  // scores it is handed. The entries are set by index in the order of observedScores, so the list
  // must arrive with room for all of them.
  const auto score = [&](unsigned worker, const Sequence& shuffled, std::vector<double>& scores) {
    PairWorkspace& own = worker == 0 ? workspace : *workspaces[worker - 1];
    const TemperatureResult result =
        ComputeTemperatureScores(model, first, shuffled, own, VellicorDigits::exact);
    scores[0] = result.optScore;
    for (std::size_t k = 0; k < temperatures; ++k) {
      scores[1 + k] = result.vellicors[k].vellicor;
      scores[1 + temperatures + k] = result.vellicors[k].vellicor - result.optScore;
    }
  };
  std::vector<NullSummary> summaries =
      ShuffleSignificance(second, model.shuffleWindow, model.shuffles, observedScores, threads, score);

  Significance significance;
  significance.shuffles = model.shuffles;
  significance.optScore = summaries[0];
  // The summaries keep the order of the statistics. With two temperatures, entry 0 is the optimal
  // score, 1 and 2 are the vellicors, 3 and 4 the excesses; `excesses` ends one range and begins
  // the next.
  const auto vellicors = summaries.begin() + 1,
             excesses = vellicors + static_cast<std::ptrdiff_t>(temperatures);
  significance.vellicor.assign(vellicors, excesses);
  significance.excess.assign(excesses, summaries.end());
  return significance;
}

TemperatureResult ComputeTemperature(const RunModel& model, const ProteinSequence& first,
                                     const ProteinSequence& second, PairWorkspace& workspace,
                                     unsigned shuffleThreads) {
  // The exact vellicors print as the certified ones would: with shuffles the
  // observed values are exact, as the statistics that compare them with the
  // shuffles' need.
  TemperatureResult result = ComputeTemperatureScores(
      model, first, second, workspace, model.shuffles > 0 ? VellicorDigits::exact : VellicorDigits::printed);
  if (model.align && !model.maxWord) {
    result.alignment =
        OptimalLocalAlignment(first, second, model.matrix, model.open, model.ext, workspace.alignment);
    CheckNoGapLetter(result.alignment->columns, first, second);
  }
  // Comes after the scores because it reads them as the observed values. The condition must stay
  // the one that chose exact digits above, or certified values would be compared with exact ones.
  if (model.shuffles > 0)
    result.significance = ComputeSignificance(model, first, second, result, shuffleThreads, workspace);
  return result;
}
