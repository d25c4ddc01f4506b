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
//         report as a single-pair run writes it;
//   blast6: BLAST's tabular layout, no header: qseqid sseqid pident length
//         mismatch gapopen qstart qend sstart send evalue bitscore, from the
//         optimal alignment (temperature mode only; evalue and bitscore are
//         the optimal score's, so a search's);
//   blast7: the same with BLAST+'s comment lines per query ("# VELLICOR
//         VERSION", "# Query:", "# Database:", "# Fields:" when it has
//         hits, "# N hits found") and "# VELLICOR processed N queries".
// tsv, blast6 and blast7 take their columns from output_columns.h, and
// RunDescription::columns picks others.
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

// A pair's text as its writer writes it, and the rows it holds.
struct PairText {
  std::string text;
  std::size_t rows = 0;
};

// A pair's outcome: its result, or the error it met (its message without
// the program's name, and the exception itself); and, when the writer can
// tell it from the pair alone, its text, formatted ahead by the worker that
// computed the pair (ResultWriter::FormatAhead).
struct PairOutcome {
  std::optional<PairResult> result;
  std::string error;
  std::exception_ptr exception;
  std::optional<PairText> formatted;
};

class ResultWriter {
 public:
  virtual ~ResultWriter() = default;
  // Before the first pair is computed: the column line, the run's description.
  virtual void Begin() = 0;
  // Each pair in pair order.
  virtual void Pair(const PairLabel& label, const PairOutcome& outcome) = 0;
  // The text Pair writes for a computed pair, where it depends on the pair
  // alone (the rows of the tabular formats): true with `text` filled, for
  // Pair to write as it stands. Called on the workers' threads, several at
  // once and beside Pair, so that the one thread every outcome passes
  // through copies the rows instead of formatting them. May throw as Pair
  // would (Pair then formats the pair itself, and meets the same error).
  virtual bool FormatAhead(const PairLabel& label, const PairResult& result, PairText& text) const {
    (void)label;
    (void)result;
    (void)text;
    return false;
  }
  // In a run with a hit list, after a query's last hit (whether or not any
  // pair of it was kept), `label` its last pair.
  virtual void QueryEnd(const PairLabel& label) { (void)label; }
  // After the last pair (not after an error that stops the run).
  virtual void End() {}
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
  // --columns: the words naming the tabular formats' columns; empty: the
  // format's own.
  std::vector<std::string> columns;
  std::string database;  // blast7's "# Database:": the targets' file
};

// An output format: its --format name and its writer. Adding a format is a
// writer class and its line in OutputFormats().
struct OutputFormat {
  const char* name;
  // Throws CommandLineError for a run the format cannot write.
  std::unique_ptr<ResultWriter> (*make)(std::ostream& out, const RunModel& model, const RunDescription& run);
  bool tabular;  // its columns are output_columns.h's: --columns applies
};
const std::vector<OutputFormat>& OutputFormats();
bool FormatIsTabular(const std::string& format);

// The writer of the format named `format` (one of OutputFormats()) on `out`.
std::unique_ptr<ResultWriter> MakeResultWriter(const std::string& format, std::ostream& out,
                                               const RunModel& model, const RunDescription& run);

#endif
