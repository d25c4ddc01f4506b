#ifndef VELLICOR_VELLICOR_OPTIONS_H
#define VELLICOR_VELLICOR_OPTIONS_H

// The command line: declared once in option_table.h, parsed with TCLAP
// once into plain values.

#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "exceptions/exception_base.h"

enum class Mode { temperature, kbest, shuffle, entropy };

struct Options {
  std::string scoreMatrix = "blosum62";
  int open = 11;
  int ext = 1;
  int minw = 1;
  int word = 4;
  bool wordGiven = false;  // the word-restricted variant runs only when --word is given
  Mode mode = Mode::temperature;
  // The --temperature value (one, a list "0.5,1,2" or a log-spaced range
  // "0.1:100:13") or the --shuffle value, whichever mode runs.
  std::vector<double> temperatures{1.0};
  int kbest = 100;
  std::string input;  // empty: read standard input
  bool inputGiven = false;
  bool verbose = false;
  bool align = false;                  // show the alignments behind the scores
  std::string alignFormat = "blocks";  // their text layout: blocks, pair or blast
  std::string plotScale = "linear";    // the posterior map's colours: linear or log

  // Many pairs per run: every record of the input against every other
  // (pairs i < j, with `self` also i = i), or every query against every
  // target. Either one makes a batch run.
  bool allVsAll = false;
  bool self = false;
  std::string query, target;  // both given, or neither
  bool skipBadRecords = false;
  std::optional<std::string> format;        // a name of OutputFormats(); unset: text for one pair, else TSV
  std::optional<std::string> columns;       // --columns: the tabular formats' columns (output_columns.h)
  std::string output;                       // empty: standard output
  unsigned threads = 0;                     // 0: every core the process may use
  bool quiet = false;                       // no progress line
  bool header = true;                       // the TSV files' column line (--no-header: none)
  unsigned shardIndex = 1, shardCount = 1;  // --shard I/N, 1-based

  // The hit list of a many-pairs run (hit_list.h): per query, sorted by the
  // headline E-value or in target order (unset: sorted for --query/--target,
  // pair order for --all-vs-all), cut by E-value and count.
  std::optional<bool> sortHits;
  double maxEvalue = std::numeric_limits<double>::infinity();
  std::size_t maxHits = 0;  // 0: every pair

  // Significance by shuffles (temperature mode): `shuffles` shuffles of the
  // second sequence, shuffle i made with the generator seeded with i, within
  // windows of `shuffleWindow` residues (0: the whole sequence). E-values,
  // the shuffles' and a search's without them, against a database of
  // `databaseSize` targets (0: the target records).
  unsigned shuffles = 0;
  unsigned shuffleWindow = 0;
  double databaseSize = 0;

  // Files beside a single-pair temperature report: the pair posteriors
  // (TSV), their summary (JSON), a picture (.svg, .png or .pdf).
  std::string posterior, posteriorSummary, plot;
  double posteriorMin = 0.01;  // the least posterior written to `posterior`

  // Positional files: one holding the pair, or two whose first records
  // are the pair (in place of -i).
  std::vector<std::string> files;
  // Options given that the chosen mode does not use, as warning lines.
  std::vector<std::string> warnings;

  // The input that holds the pair, or all records of --all-vs-all: the one
  // positional file, else the -i file, else "-" (standard input).
  std::string Input() const {
    if (!files.empty()) return files.front();
    return inputGiven ? input : "-";
  }

  bool Batch() const { return allVsAll || !query.empty(); }
};

// How messages name an input: "standard input" for "-", any other as given.
inline std::string ShownName(const std::string& input) { return input == "-" ? "standard input" : input; }

// A command-line error: TCLAP's parse error with its brief usage, or one line
// of ours ("vellicor: --kbest must not be negative (got -3)"). `Text()` is
// the whole text as it goes to standard error; the run ends with `status`.
class CommandLineError : public ExceptionBase {
 public:
  static constexpr int status = 1;
  explicit CommandLineError(std::string text);
  const std::string& Text() const { return text; }

 private:
  std::string text;
};

// Parses argv into `options`, every option as its row in option_table.h
// declares it. Returns 0 when the run ends here, after --help, --version or
// --list-matrices have written their text to `out`; nothing when the run
// goes on, with a warning line in `options.warnings` for each option the
// mode does not use. Throws CommandLineError for a parse error, an empty
// number or word, a value outside its row's limits, options that do not go
// together.
std::optional<int> ParseCommandLine(int argc, const char* const* argv, Options& options, std::ostream& out);

#endif
