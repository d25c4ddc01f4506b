#ifndef VELLICOR_VELLICOR_BATCH_WRITER_H
#define VELLICOR_VELLICOR_BATCH_WRITER_H

// The writers of a many-pairs run, siblings fed by the same values: a pair's
// result, or the one line of the error that its computation ended with.
//   tsv:  one header line of column names, then rows (numbers as the text
//         report formats them, without padding; k-best: a row per alignment);
//   json: JSON Lines, a first object describing the run, then one object per
//         pair (k-best: the scores as an array; a failed pair: "error");
//   text: per pair a "#pair" line with the two ids, then the pair's text
//         report as a single-pair run writes it.
// A failed pair has no TSV row and no text block: the run reports it on
// standard error and in JSON only.

#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "vellicor/options.h"
#include "vellicor/pair_result.h"
#include "vellicor/run_model.h"

// A pair's outcome: its result, or the message of the error it met.
struct PairOutcome {
  std::optional<PairResult> result;
  std::string error;
};

class BatchWriter {
 public:
  virtual ~BatchWriter() = default;
  // Before the first pair: the column line, the run's description.
  virtual void Begin() = 0;
  virtual void Pair(const PairLabel& label, const PairOutcome& outcome) = 0;
};

// The TSV writer's column names, in order, for a run of `model` (`evalues`
// as for MakeBatchWriter): its header line, and the names library callers
// give the cells of its rows.
std::vector<std::string> TsvColumns(const RunModel& model, bool evalues);

// The writer of `format` on `out`. `commandLine` is recorded by the JSON
// writer, with the run model's parameters.
// `evalues`: the run knows how many targets a query meets (TSV gains the
// E-value columns with --shuffles).
std::unique_ptr<BatchWriter> MakeBatchWriter(OutputFormat format, std::ostream& out, const RunModel& model,
                                             const std::vector<std::string>& commandLine,
                                             const std::string& version, bool evalues);

#endif
