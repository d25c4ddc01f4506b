#ifndef VELLICOR_PUBLIC_VELLICOR_H
#define VELLICOR_PUBLIC_VELLICOR_H

// libvellicor: the program's computations as calls. Every number is the one
// the command line prints for the same pair and settings (the calls run the
// program's own run model and modes; nothing is recomputed here).
//
//   #include <vellicor/vellicor.h>
//   vellicor::Settings settings;               // blosum62, open 11, ext 1, T = 1
//   vellicor::TemperatureResult r = vellicor::Temperature("HEAGAWGHEE", "PAWHEAE", settings);
//   r.points[0].vellicor, r.optScore
//
// Errors leave as vellicor::Error, whose message is the command line's text
// for the same mistake and whose kind tells bad input from a file that cannot
// be read from a value outside the program's range. Every call is re-entrant;
// a Settings, Matrix or Record may be shared by threads.
//
// Link with the CMake target vellicor::vellicor (find_package(vellicor)) or
// with `pkg-config --cflags --libs vellicor`.

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace vellicor {

// The library's version: the project's one version number ("0.1.0"), the
// one `vellicor --version` prints.
std::string Version();

// The program's number format: at most six significant digits, as every
// report and TSV column prints a double ("12.3457", "1e-05").
std::string FormatNumber(double value);

enum class ErrorKind {
  invalid,  // a letter outside the alphabet, an unknown matrix, an option value refused
  file,     // a file that cannot be read or written
  range,    // a value beyond the program's range (an extreme temperature, a score beyond int)
};

class Error : public std::runtime_error {
 public:
  Error(ErrorKind kind, const std::string& message) : std::runtime_error(message), errorKind(kind) {}
  ErrorKind Kind() const { return errorKind; }

 private:
  ErrorKind errorKind;
};

// A protein sequence: its id and its letters (ARNDCQEGHILKMFPSTWYVBZX and
// '-', either case; blanks are skipped, any other letter is refused when the
// sequence is used).
struct Record {
  std::string id;
  std::string residues;
};

// Every record of a FASTA file, plain or gzip ("-": standard input), as the
// many-pairs runs read them: a record with a letter outside the alphabet is
// an Error (kind invalid) naming its file, record and line; a file that
// cannot be read is kind file.
std::vector<Record> ReadFasta(const std::string& path);

// A substitution matrix: one of the catalogue's by name, a matrix file, or a
// table given as values. Resolved when made (an unknown name or a bad file
// is an Error then), cheap to copy.
class Matrix {
 public:
  Matrix();  // blosum62
  // A catalogue name ("blosum62", "pam250", ...) or, for any other name, the
  // matrix file of that path, as the command line's -s takes it.
  static Matrix Named(const std::string& nameOrPath);
  // A square table over `alphabet` (one letter each), row-major, read by the
  // matrix file reader with its rules (every amino acid letter but B, Z and
  // '-' must be there) and messages; `name` names it in messages and reports.
  static Matrix FromTable(const std::string& alphabet, const std::vector<int>& scores,
                          const std::string& name = "matrix");
  // The catalogue's names, as `vellicor --list-matrices` prints them.
  static std::vector<std::string> Catalogue();

  const std::string& Name() const;
  // The score of the pair of letters (either case); Error for a letter
  // outside the alphabet.
  int Score(char first, char second) const;

  struct Table;  // the resolved table, opaque

 private:
  explicit Matrix(std::shared_ptr<const Table> resolved) : table(std::move(resolved)) {}
  std::shared_ptr<const Table> table;
  friend struct Access;
};

// What the command line's options set: the same names, defaults and checks
// (a refused value is an Error with the command line's message).
struct Settings {
  Matrix matrix;
  int open = 11, ext = 1;
  // Temperature mode: the temperatures of a scan (one or more); shuffle
  // mode: the first one.
  std::vector<double> temperatures{1.0};
  std::optional<int> word;  // --word: the best word of at most this many letters
  int minw = 1;             // --minw, with `word`
  int kbest = 100;          // k-best mode: K
  bool align = false;       // the alignments behind the scores
  int shuffles = 0;         // temperature mode: significance from this many shuffles
  int shuffleWindow = 0;    // with shuffles: the window (0: the whole sequence)
  double databaseSize = 0;  // with shuffles: E-values against this many targets (0: none)
  unsigned threads = 0;     // batch and shuffles: threads (0: every core)
};

// One alignment as the reports show it: 1-based inclusive coordinates (all 0
// when empty), identity over all columns, the CIGAR (M pair, I letter of the
// query against a gap, D letter of the target against a gap), the aligned
// strings with '-' for gaps, and the columns as 0-based positions (-1: gap).
struct Alignment {
  long score = 0;
  long queryStart = 0, queryEnd = 0, targetStart = 0, targetEnd = 0;
  double identity = 0;
  std::string cigar, alignedQuery, alignedTarget;
  std::vector<std::pair<int, int>> columns;
};

// A statistic against its shuffled null sample: mean, standard deviation,
// z-score, the Gumbel fit (location, scale) and its p-value, the empirical
// p-value, and the E-value when the settings give a database size.
struct NullSummary {
  double mean = 0, sd = 0, z = 0, location = 0, scale = 0, p = 0, pEmpirical = 0;
  std::optional<double> evalue;
};

struct Significance {
  int shuffles = 0;
  NullSummary optScore;
  std::vector<NullSummary> vellicor;  // one per temperature
};

struct TemperaturePoint {
  double temperature = 0, vellicor = 0;
};

// Temperature and shuffle mode.
struct TemperatureResult {
  std::vector<TemperaturePoint> points;      // one per temperature
  int optScore = 0;                          // the optimal (or best word) score
  std::optional<unsigned> wordLength;        // with `word`
  std::optional<Alignment> alignment;        // with `align` (not with `word`)
  std::optional<Significance> significance;  // with `shuffles`
};

struct KBestResult {
  std::vector<int> scores;            // in the order found
  std::vector<Alignment> alignments;  // with `align`
  long sum() const;                   // the report's sum_of_kbest of all K
};

struct EntropyResult {
  double score = 0;  // 1/D of the compositions, 1e10 when alike
};

// One call per mode, for the pair (query, target).
TemperatureResult Temperature(const Record& query, const Record& target, const Settings& settings);
KBestResult KBest(const Record& query, const Record& target, const Settings& settings);
// Temperature mode against the fixed-seed shuffle of the target.
TemperatureResult Shuffle(const Record& query, const Record& target, const Settings& settings);
EntropyResult Entropy(const Record& query, const Record& target);
// The optimal local alignment (temperature mode's --align).
Alignment Align(const Record& query, const Record& target, const Settings& settings);

// The pair posteriors at settings.temperatures[0]: P(query letter i aligned
// with target letter j) at probability[i * columns + j], the numbers
// --posterior writes, with the per-letter sums and their total.
struct Posterior {
  std::size_t rows = 0, columns = 0;
  std::vector<double> probability;
  std::vector<double> queryAligned, targetAligned;
  double expectedPairs = 0;
  double vellicor = 0;
};
Posterior Posteriors(const Record& query, const Record& target, const Settings& settings);

// Many pairs: the run of --all-vs-all or --query/--target.
enum class Mode { temperature, kbest, shuffle, entropy };
struct BatchRequest {
  Mode mode = Mode::temperature;
  std::vector<Record> queries;
  std::vector<Record> targets;              // empty: all against all over `queries`
  bool self = false;                        // all against all: each record against itself too
  unsigned shardIndex = 1, shardCount = 1;  // only this slice of the pairs (1-based)
  // The hit list, as the program's --sort, --evalue and --max-hits: each
  // query's pairs sorted by E-value, then score (unset: sorted for a search,
  // in pair order all against all), those with an E-value above `maxEvalue`
  // dropped, at most `maxHits` (0: all) kept per query.
  std::optional<bool> sorted;
  std::optional<double> maxEvalue;
  std::size_t maxHits = 0;
};

// One pair's outcome, handed out in the order of the pairs. `result` holds
// the mode's result (the matching member), or `error` the one line its
// computation ended with. `tsv` holds the pair's rows exactly as the TSV
// writer prints them (cells without the tabs; none for a failed pair).
struct PairOutcome {
  std::size_t query = 0, target = 0;  // indices into queries and targets
  std::optional<TemperatureResult> temperature;
  std::optional<KBestResult> kbest;
  std::optional<EntropyResult> entropy;
  std::string error;
  std::vector<std::vector<std::string>> tsv;
};

// The TSV's column names for this batch, in order.
std::vector<std::string> TsvColumns(const BatchRequest& request, const Settings& settings);

// Runs the pairs on settings.threads threads and calls `visit` for each pair
// in order, on the calling thread; `idle` is called at least every 50 ms
// while the next pair is computed. An exception thrown by either stops the
// workers after their current pair and leaves RunBatch. Records are checked
// first (an Error before any pair); a failed pair does not stop the run.
void RunBatch(const BatchRequest& request, const Settings& settings,
              const std::function<void(PairOutcome&&)>& visit, const std::function<void()>& idle = {});

}  // namespace vellicor

#endif
