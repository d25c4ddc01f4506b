#ifndef VELLICOR_VELLICOR_OUTPUT_COLUMNS_H
#define VELLICOR_VELLICOR_OUTPUT_COLUMNS_H

// The columns of the tabular formats (tsv, blast6, blast7), each declared
// once: its TSV name, its BLAST name where BLAST has one, its description in
// blast7's "# Fields:" line, the results it needs, and how its cell is
// written. The TSV header and rows, TsvColumns() for library callers, the
// BLAST tables and --columns all read this one table.
//
// A row is a pair at one point: in temperature and shuffle mode one
// temperature of the run (a scan has a row each), in k-best mode one rank,
// in entropy mode the pair.
//
// Names in --columns: a word is looked up among the names of the format's
// own family first (TSV names for tsv, BLAST names for blast6/blast7), then
// among the other family's, each time only among the columns that apply to
// the run. So `evalue` is the vellicor's E-value in tsv (its TSV column) and
// the optimal score's in blast6 (BLAST's), and `score` is a k-best rank's
// score in k-best mode, elsewhere the optimal score.

#include <array>
#include <ostream>
#include <string>
#include <vector>

#include "exceptions/exception_base.h"
#include "traceback/alignment_summary.h"
#include "vellicor/options.h"
#include "vellicor/pair_result.h"
#include "vellicor/run_model.h"

// What a column needs of the run: a cell is written only where its source
// applies (ColumnApplies).
enum class ColumnSource {
  pair,            // the names and lengths: every run
  temperature,     // temperature and shuffle mode
  word,            // temperature mode with --word
  kbest,           // k-best mode
  entropy,         // entropy mode
  searchBits,      // a search's bits without shuffles (many pairs, temperature mode)
  searchEvalues,   // its E-values without shuffles (and without --shuffles, whose E-values are theirs)
  shuffles,        // --shuffles
  shuffleEvalues,  // --shuffles in a run that knows its targets
  alignment,       // the optimal alignment (temperature mode without --word) or a rank's (k-best mode)
};

// The run as the columns see it: the model, whether the shuffles' E-values
// apply (RunDescription::evalues) and whether a search's statistics do.
struct ColumnRun {
  const RunModel& model;
  bool evalues = false;
  bool search = false;
};

// One row's values; the pointers not of the row's mode are null.
struct ColumnRow {
  const PairLabel& label;
  const TemperatureResult* temperature = nullptr;
  std::size_t point = 0;  // temperature mode: the index of the row's temperature
  const KBestResult* kbest = nullptr;
  std::size_t rank = 0;      // k-best mode: 0-based
  long long sumOfKBest = 0;  // the scores of ranks 0..rank
  const EntropyResult* entropy = nullptr;
  const AlignmentSummary* alignment = nullptr;  // the row's alignment, where the run computed it
};

struct Column {
  std::string name;       // in the TSV header ("query_start")
  const char* blastName;  // BLAST's ("qstart"), or nullptr
  const char* field;      // blast7's "# Fields:" description ("q. start"); "": the name
  ColumnSource source;
  bool tsv;  // in the TSV's default columns where its source applies (alignments: with --align)
  void (*write)(std::ostream& out, const ColumnRow& row);
};

// The figures of a statistic's null summary, in the order of the TSV columns
// and JSON fields SCORE_mean ... SCORE_p_empirical.
struct SummaryField {
  const char* name;
  double value;
};
std::array<SummaryField, 7> SummaryFields(const NullSummary& summary);

// Every column: first those of the TSV, in its order, then BLAST's own.
const std::vector<Column>& ColumnTable();

bool ColumnApplies(ColumnSource source, const ColumnRun& run);

// The TSV's columns when --columns is not given.
std::vector<const Column*> DefaultTsvColumns(const ColumnRun& run);

// BLAST's twelve, the BLAST layouts' columns when --columns is not given.
const std::vector<std::string>& BlastColumnWords();

// A --columns list, split at commas and blanks; empty words are skipped.
std::vector<std::string> ColumnWords(const std::string& list);

// Both refusals are command-line errors (status 1).
// A --columns word that names no column: "vellicor: --columns: no column
// named 'x' (the columns: query target ... bitscore)".
class UnknownColumn : public CommandLineError {
 public:
  explicit UnknownColumn(const std::string& word);
};

// A column the run cannot fill: "vellicor: --columns: pident needs the
// gapped alignment (temperature mode without --word, or k-best mode)".
class ColumnDoesNotApply : public CommandLineError {
 public:
  ColumnDoesNotApply(const std::string& context, const std::string& word, ColumnSource source,
                     const std::string& hint = "");
};

// The columns `words` name, for a format of the BLAST family or not (see the
// lookup above). Throws UnknownColumn, or ColumnDoesNotApply for a column
// that does not apply to `run`, its message headed by `context` ("--columns")
// and ended by `hint`.
std::vector<const Column*> PickColumns(const std::vector<std::string>& words, bool blastFamily,
                                       const ColumnRun& run, const std::string& context = "--columns",
                                       const std::string& hint = "");

// Whether `words` name an alignment column under either family's names: the
// run then computes the alignments.
bool ColumnsNeedAlignment(const std::vector<std::string>& words);

#endif
