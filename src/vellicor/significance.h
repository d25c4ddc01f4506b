#ifndef VELLICOR_VELLICOR_SIGNIFICANCE_H
#define VELLICOR_VELLICOR_SIGNIFICANCE_H

// How surprising a temperature-mode result is: the same scores for N shuffles
// of the second sequence, shuffle i (i = 1..N) made by ShuffleWithinWindows
// with the generator seeded with i (with no window, shuffle 1 is exactly the
// one of shuffle mode), each statistic summarised against its null sample
// (stats/shuffle_statistics.h: mean, sd, z, the Gumbel fit and its p-value,
// the empirical p-value). The shuffles' scores are the same kernels' as the
// observed ones (the word variants with --word), and the summaries read them
// in index order: the figures do not depend on the thread count.

#include "vellicor/modes.h"
#include "vellicor/pair_result.h"
#include "vellicor/run_model.h"

// The significance of `observed` (computed for `first` and `second` by
// ComputeTemperature) from model.shuffles shuffles, on `threads` threads
// (1: this thread, with `workspace`). Errors of any shuffle's computation
// leave as the exception it raised.
Significance ComputeSignificance(const RunModel& model, const ProteinSequence& first,
                                 const ProteinSequence& second, const TemperatureResult& observed,
                                 unsigned threads, PairWorkspace& workspace);

#endif
