#ifndef VELLICOR_VELLICOR_MODES_H
#define VELLICOR_VELLICOR_MODES_H

// The four run modes, each a function of the run model and one pair that
// returns the pair's numbers and prints nothing; errors leave as exceptions.
// Safe to call from several threads at once, one workspace each.

#include <vector>

#include "align/partition/partition_function.h"
#include "seqtools/sequence.h"
#include "traceback/alignment.h"
#include "vellicor/pair_result.h"
#include "vellicor/run_model.h"

// The scores of one pair, computed ahead together with other pairs'
// (ComputeScoresAhead), for the pair of these two sequences: its optimal
// score and its vellicors, one per temperature of the run model.
struct ScoresAhead {
  const Sequence* first = nullptr;
  const Sequence* second = nullptr;
  int optScore = 0;
  std::vector<VellicorInterval> at;
};

// The rows the kernels reuse from one pair to the next. One per thread.
struct PairWorkspace {
  PartitionWorkspace partition;
  AlignmentWorkspace alignment;
  // Taken (and emptied) by the next ComputeTemperatureScores with printed
  // digits of the pair it names, instead of computing its scores.
  ScoresAhead ahead;
};

// With --align the optimal alignment, with --shuffles the significance
// (its shuffles on `shuffleThreads` threads), whose statistics, the
// observed vellicors included, come from the exact kernels.
TemperatureResult ComputeTemperature(const RunModel& model, const ProteinSequence& first,
                                     const ProteinSequence& second, PairWorkspace& workspace,
                                     unsigned shuffleThreads = 1);
// Which kernels give the vellicors: the certified ones, whose values print as
// the exact kernels' but may differ beyond the printed digits, or the exact
// ones themselves, for values that statistics are computed from.
enum class VellicorDigits { printed, exact };
// The scores alone: the optimal (or best word) score and the vellicors.
TemperatureResult ComputeTemperatureScores(const RunModel& model, const Sequence& first,
                                           const Sequence& second, PairWorkspace& workspace,
                                           VellicorDigits digits = VellicorDigits::printed);
// Whether ComputePair of `model` computes the scores ComputeScoresAhead
// computes ahead, the optimal score and printed vellicors: temperature mode
// without --word or --shuffles.
bool TakesScoresAhead(const RunModel& model);
// The scores of `first` against each of `seconds`, in ahead[k] for
// seconds[k] (first and second set, optScore, at[t] for temperatures[t]):
// the values ComputeTemperatureScores would compute for each pair alone, the
// vellicors up to the printed digits (SmithWatermanScores and
// SwPartitionFunctionIntervals: short targets share the vector lanes).
// Errors leave as exceptions, before any value.
void ComputeScoresAhead(const RunModel& model, const Sequence& first,
                        const std::vector<const Sequence*>& seconds, PairWorkspace& workspace,
                        std::vector<ScoresAhead>& ahead);
// The significance of `observed` (computed for `first` and `second` by
// ComputeTemperatureScores with VellicorDigits::exact, as ComputeTemperature
// does): the shuffle driver of stats/significance.h with model.shuffles
// shuffles of `second`, each scored as the observed pair is, by
// ComputeTemperatureScores with the exact kernels (the word variants with
// --word), on `threads` threads (1: this thread, with `workspace`). Errors
// of any shuffle's computation leave as the exception it raised.
Significance ComputeSignificance(const RunModel& model, const ProteinSequence& first,
                                 const ProteinSequence& second, const TemperatureResult& observed,
                                 unsigned threads, PairWorkspace& workspace);
KBestResult ComputeKBest(const RunModel& model, const ProteinSequence& first, const ProteinSequence& second);
// Temperature mode after the fixed-seed shuffle of a copy of `second`.
TemperatureResult ComputeShuffle(const RunModel& model, const ProteinSequence& first,
                                 const ProteinSequence& second, PairWorkspace& workspace);
EntropyResult ComputeEntropy(const ProteinSequence& first, const ProteinSequence& second);

// The mode of `model` on one pair.
PairResult ComputePair(const RunModel& model, const ProteinSequence& first, const ProteinSequence& second,
                       PairWorkspace& workspace, unsigned shuffleThreads = 1);

#endif
