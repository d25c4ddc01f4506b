#ifndef VELLICOR_VELLICOR_MODES_H
#define VELLICOR_VELLICOR_MODES_H

// The four run modes. Each computes its numbers from the run's values and
// hands them to the report writer; errors leave as exceptions.

#include <ostream>

#include "seqtools/alphabet_vector.h"
#include "seqtools/sequence.h"
#include "vellicor/options.h"

struct RunInput {
  const Options& options;
  const ScoreMatrix& matrix;
  const ProteinSequence& first;
  const ProteinSequence& second;
};

void RunTemperatureMode(const RunInput& run, std::ostream& out);
void RunKBestMode(const RunInput& run, std::ostream& out);
void RunShuffleMode(const RunInput& run, std::ostream& out);  // shuffles a copy of `second`
void RunEntropyMode(const RunInput& run, std::ostream& out);

#endif
