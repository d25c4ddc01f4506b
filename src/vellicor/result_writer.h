#ifndef VELLICOR_VELLICOR_RESULT_WRITER_H
#define VELLICOR_VELLICOR_RESULT_WRITER_H

// The writers of a run, siblings fed by the same values: a pair's result, or
// the error that its computation ended with.
//   report: the text report of a single pair (text_report.h), headed with
//         --verbose by the run's description; a failed pair ends the run with
//         its own error, as it is the run's only result;
//   tsv:  one header line of column names, then rows (numbers as the text
//         report formats them, without padding; k-best: a row per alignment);
//   json: JSON Lines, a first object describing the run, then one object per
//         pair (k-best: the scores as an array; a failed pair: "error");
//   text: per pair a "#pair" line with the two ids, then the pair's text
//         report as a single-pair run writes it.
// In the other writers a failed pair has no TSV row and no text block: the
// run reports it on standard error and in JSON only.

#include <exception>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "vellicor/options.h"
#include "vellicor/pair_result.h"
#include "vellicor/run_model.h"
#include "vellicor/search_statistics.h"

// A pair's outcome: its result, or the error it met (its message without
// the program's name, and the exception itself).
struct PairOutcome {
  std::optional<PairResult> result;
  std::string error;
  std::exception_ptr exception;
};

class ResultWriter {
 public:
  virtual ~ResultWriter() = default;
  // Before the first pair is computed: the column line, the run's description.
  virtual void Begin() = 0;
  // Each pair in pair order.
  virtual void Pair(const PairLabel& label, const PairOutcome& outcome) = 0;
};

// The TSV writer's column names, in order, for a run of `model` (`evalues`
// and `search` as RunDescription's): its header line, and the names library
// callers give the cells of its rows.
std::vector<std::string> TsvColumns(const RunModel& model, bool evalues, bool search = false);

// What the writers record of a run beside the run model.
struct RunDescription {
  std::vector<std::string> commandLine;  // JSON's "command_line"
  std::string version;                   // JSON's "version"
  // E-values apply: the run knows how many targets a query meets (TSV gains
  // the E-value columns with --shuffles).
  bool evalues = false;
  bool verbose = false;   // the report's header
  bool tsvHeader = true;  // the TSV's column line
  // The pair of a single-pair run written to standard output: text is then
  // its text report, headed by it; else text is a block per pair.
  const PairLabel* reportPair = nullptr;
  // A many-pairs run in temperature mode: its E-values and bits without
  // shuffles (columns opt_score_bits, opt_score_evalue, vellicor_bits and
  // evalue after the scores; with --shuffles, whose E-values keep the names
  // evalue and opt_score_evalue, the two bits columns only), and JSON's
  // "statistics" says where they come from.
  const SearchStatistics* search = nullptr;
};

// An output format: its --format name and its writer. Adding a format is a
// writer class and its line in OutputFormats().
struct OutputFormat {
  const char* name;
  std::unique_ptr<ResultWriter> (*make)(std::ostream& out, const RunModel& model, const RunDescription& run);
};
const std::vector<OutputFormat>& OutputFormats();

// The writer of the format named `format` (one of OutputFormats()) on `out`.
std::unique_ptr<ResultWriter> MakeResultWriter(const std::string& format, std::ostream& out,
                                               const RunModel& model, const RunDescription& run);

#endif
