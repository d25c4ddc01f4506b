#ifndef VELLICOR_VELLICOR_SIGNIFICANCE_H
#define VELLICOR_VELLICOR_SIGNIFICANCE_H

// How surprising a temperature-mode result is: the shuffle driver of
// stats/significance.h (N shuffles of the second sequence, shuffle i seeded
// with i; the figures do not depend on the thread count) with each shuffle
// scored as the observed pair is, by ComputeTemperatureScores with the exact
// kernels (VellicorDigits::exact; the word variants with --word): the optimal
// score and the vellicor at each temperature, each against its null sample.

#include "vellicor/modes.h"
#include "vellicor/pair_result.h"
#include "vellicor/run_model.h"

// The significance of `observed` (computed for `first` and `second` by
// ComputeTemperatureScores with VellicorDigits::exact, as ComputeTemperature
// does) from model.shuffles shuffles, on `threads` threads
// (1: this thread, with `workspace`). Errors of any shuffle's computation
// leave as the exception it raised.
Significance ComputeSignificance(const RunModel& model, const ProteinSequence& first,
                                 const ProteinSequence& second, const TemperatureResult& observed,
                                 unsigned threads, PairWorkspace& workspace);

#endif
