#ifndef VELLICOR_VELLICOR_MODE_TABLE_H
#define VELLICOR_VELLICOR_MODE_TABLE_H

// The run modes, each declared once: its name in the writers and messages,
// the option that chooses it (a row like those of option_table.h; exactly
// one of them is given), what it computes for a pair and what its result
// adds to the writers' descriptions of the run.
//
// Adding a mode: its Mode value, its row here, its result type in the
// PairResult variant (pair_result.h), and a method for that type in each
// writer (the text report, the tabular formats' rows, JSON, text blocks),
// which visit the variant so that a writer without one does not compile,
// and its columns in the column table (output_columns.h). Options it uses or does not
// use say so in their own rows (OptionRow::modes).

#include <string>
#include <vector>

#include "seqtools/sequence.h"
#include "vellicor/modes.h"
#include "vellicor/option_table.h"
#include "vellicor/options.h"
#include "vellicor/pair_result.h"
#include "vellicor/run_model.h"

struct ModeDescriptor {
  Mode mode;
  const char* name;  // JSON's "mode": "temperature"
  const char* text;  // in messages: "temperature mode"
  OptionRow option;  // -t, -k, --shuffle, --entropy
  // The run model builds the Boltzmann weights of its temperatures.
  bool usesWeights;
  // The verbose report's "#Algorithm:" lines.
  std::vector<AlgorithmLine> (*algorithms)(const Options& options);
  // One pair's result; `shuffleThreads` for the shuffles of a lone pair.
  PairResult (*compute)(const RunModel& model, const ProteinSequence& first, const ProteinSequence& second,
                        PairWorkspace& workspace, unsigned shuffleThreads);
};

// In TCLAP's order of the exclusive mode options.
const std::vector<ModeDescriptor>& ModeTable();
const ModeDescriptor& DescriptorOf(Mode mode);

#endif
