#ifndef VELLICOR_VELLICOR_PICTURES_H
#define VELLICOR_VELLICOR_PICTURES_H

// The files a single-pair temperature run writes beside its report, when
// asked: the pair posteriors (--posterior, TSV), their summary
// (--posterior-summary, JSON: the expected number of aligned pairs and, per
// residue, the probability that it is aligned) and a picture (--plot: the
// posterior map with the optimal alignment drawn over it, or for a
// temperature scan the vellicor against T). All of them are written before
// the report, so a failure leaves no report presented as complete.

#include <string>

#include "seqtools/sequence.h"
#include "vellicor/options.h"
#include "vellicor/pair_result.h"
#include "vellicor/run_model.h"

// Whether `options` asks for any of these files.
bool WantsPictures(const Options& options);

// Writes them for the pair `label` and its temperature-mode `result`.
void WritePictures(const Options& options, const RunModel& model, const PairLabel& label,
                   const TemperatureResult& result);

#endif
