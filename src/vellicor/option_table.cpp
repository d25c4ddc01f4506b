/*
 * Declares the command-line options other than the mode options, one row each, and finds the row
 * that a word of the command line names. A row carries its help, limits, modes and conflicts
 * together with a function that stores the parsed value in Options. MakeTable builds the rows and
 * OptionTable keeps them for the whole run. AllOptionRows joins pointers to them with pointers to
 * the mode table's rows, and FindOption searches that joined list.
 */
#include "vellicor/option_table.h"

#include <string>
#include <utility>

#include "stats/shuffle_statistics.h"
#include "vellicor/mode_table.h"
#include "vellicor/result_writer.h"

namespace {
// Entropy mode is left out: ComputeEntropy receives only the two sequences, so a matrix or gap
// penalty would have nothing to act on.
constexpr ModeSet gappedModes = ModeBit(Mode::temperature) | ModeBit(Mode::kbest) | ModeBit(Mode::shuffle);
// Covers -t alone. Shuffle mode also runs at a temperature but is a mode of its own, so rows with
// this set do not belong to it.
constexpr ModeSet temperatureMode = ModeBit(Mode::temperature);

// The files beside a single-pair temperature report go together.
const char* const picturesNeedTemperature =
    "--posterior, --posterior-summary and --plot need temperature mode (-t)";
// Each entry names the other option by its long name without dashes, exactly as in that option's
// row. Renaming a row means changing the name here too.
const std::vector<Conflict> pictureConflicts{
    {"word", "--posterior, --posterior-summary and --plot take the gapped model: not with --word"},
    {"all-vs-all",
     "--posterior, --posterior-summary and --plot describe one pair: not with --all-vs-all or --query"},
    {"query",
     "--posterior, --posterior-summary and --plot describe one pair: not with --all-vs-all or --query"}};

// The three picture options differ only in name, help and store function; whatever else they share
// is set here once. None has a short flag. `store` is a plain function pointer, so a lambda passed
// for it must capture nothing.
OptionRow PictureFile(const char* name, const char* help, void (*store)(const OptionValue&, Options&)) {
  OptionRow row{"", name, ValueType::text, "filename", help, store};
  row.needsText = true;
  row.modes = temperatureMode;
  row.refusedOutside = picturesNeedTemperature;
  row.conflicts = pictureConflicts;
  row.namesFile = true;
  return row;
}

// Flags and long names must be unique across these rows and those of the mode table: FindOption
// returns the first match, so a second row of the same name would never be found.
std::vector<OptionRow> MakeTable() {
  std::vector<OptionRow> rows;
  rows.reserve(48);  // more than the rows below: no copies of them while they are added
  OptionRow row{"", "", ValueType::none, "", "", nullptr};
  // Moved, not copied (each row below is assigned whole before it is added):
  // its lists and texts are made once.
  const auto add = [&] { rows.push_back(std::move(row)); };

  // Assigning a whole new OptionRow also clears the limits, modes and conflicts of the row before,
  // and gives the moved-from object a known state again. A setting that a row does not mention
  // thus has its default, not its predecessor's value.
  row = OptionRow{"s",
                  "scorematrix",
                  ValueType::text,
                  "filename or matrix name",
                  "select score matrix (e.g. blosum62) or a filename where the matrix is stored",
                  [](const OptionValue& v, Options& o) { o.scoreMatrix = v.text; }};
  row.modes = gappedModes;
  add();
  row = OptionRow{"",
                  "open",
                  ValueType::integer,
                  "integer",
                  "gap open penalty (default: 11)",
                  [](const OptionValue& v, Options& o) { o.open = static_cast<int>(v.integer); }};
  row.modes = gappedModes;
  add();
  row = OptionRow{"",
                  "ext",
                  ValueType::integer,
                  "integer",
                  "gap extension penalty (default: 1)",
                  [](const OptionValue& v, Options& o) { o.ext = static_cast<int>(v.integer); }};
  row.modes = gappedModes;
  add();
  row = OptionRow{"",
                  "minw",
                  ValueType::integer,
                  "integer",
                  "minimale size of a word",
                  [](const OptionValue& v, Options& o) { o.minw = static_cast<int>(v.integer); }};
  row.low = 0;
  row.limitText = "must not be negative (got {})";
  row.modes = temperatureMode;
  row.usedOnlyWith = "word";
  add();
  row = OptionRow{
      "w", "word", ValueType::integer, "integer", "max size of a word", [](const OptionValue& v, Options& o) {
        // A size of 0 is within the limits, so the number alone could not show that the option was
        // given; the flag does. The temperature mode's algorithm line reads it.
        o.word = static_cast<int>(v.integer);
        o.wordGiven = true;
      }};
  row.low = 0;
  row.limitText = "must not be negative (got {})";
  row.modes = temperatureMode;
  add();
  row = OptionRow{"i",
                  "input",
                  ValueType::text,
                  "filename",
                  "two sequences in fasta-format if not provided, read from stdin",
                  [](const OptionValue& v, Options& o) {
                    // The flag records that the option was given, separately from the text it
                    // carried.
                    o.input = v.text;
                    o.inputGiven = true;
                  }};
  row.namesFile = true;
  add();
  row = OptionRow{"v", "verbose",         ValueType::none,
                  "",  "verbose output ", [](const OptionValue& v, Options& o) {
        o.verbose = v.on; }};
  add();
  row = OptionRow{"a",
                  "align",
                  ValueType::none,
                  "",
                  "show the optimal alignment (temperature mode) or the K alignments (k-best mode)",
                  [](const OptionValue& v, Options& o) { o.align = v.on; }};
  row.modes = ModeBit(Mode::temperature) | ModeBit(Mode::kbest);
  // ComputeTemperature makes an alignment only when the model has no word size, so with --word
  // there would be none to show.
  row.conflicts = {{"word", "--align shows gapped alignments; it does not go with --word"}};
  add();
  row = OptionRow{"",
                  "align-format",
                  ValueType::text,
                  "",
                  "the layout of --align in the text report: blocks (default), pair (EMBOSS pair-like) or "
                  "blast (BLAST pairwise-like)",
                  [](const OptionValue& v, Options& o) { o.alignFormat = v.text; }};
  row.allowed = {"blocks", "pair", "blast"};
  row.modes = ModeBit(Mode::temperature) | ModeBit(Mode::kbest);
  row.usedOnlyWith = "align";
  add();
  row = OptionRow{"",
                  "all-vs-all",
                  ValueType::none,
                  "",
                  "every record of the input against every other (pairs i < j)",
                  [](const OptionValue& v, Options& o) { o.allVsAll = v.on; }};
  add();
  // Four records give 4 * 3 / 2 = 6 pairs under --all-vs-all; with each record against itself as
  // well there are 10.
  row = OptionRow{"",
                  "self",
                  ValueType::none,
                  "",
                  "with --all-vs-all, also each record against itself",
                  [](const OptionValue& v, Options& o) { o.self = v.on; }};
  add();
  row = OptionRow{"",
                  "query",
                  ValueType::text,
                  "filename",
                  "every record of this FASTA file against every target",
                  [](const OptionValue& v, Options& o) { o.query = v.text; }};
  row.namesFile = true;
  add();
  row = OptionRow{"",
                  "target",
                  ValueType::text,
                  "filename",
                  "the targets of --query",
                  [](const OptionValue& v, Options& o) { o.target = v.text; }};
  row.namesFile = true;
  add();
  row = OptionRow{"",
                  "skip-bad-records",
                  ValueType::none,
                  "",
                  "report records with invalid letters and go on without them",
                  [](const OptionValue& v, Options& o) { o.skipBadRecords = v.on; }};
  add();
  row =
      OptionRow{"",
                "format",
                ValueType::text,
                "",
                "output format: text (one pair), tsv (default for many pairs), json, blast6 (BLAST's tabular "
                "layout, from the optimal alignment) or blast7 (the same with BLAST+'s comment lines)",
                [](const OptionValue& v, Options& o) { o.format = v.text; }};
  // The accepted names come from the list of output formats, so a format added there is accepted
  // here without a change. The help text above is written by hand and has to be extended
  // separately.
  for (const OutputFormat& format : OutputFormats()) row.allowed.emplace_back(format.name);
  add();
  row = OptionRow{"",
                  "columns",
                  ValueType::text,
                  "LIST",
                  "the columns of tsv, blast6 and blast7, in order, comma- or blank-separated: TSV names "
                  "and BLAST's (qseqid sseqid pident length mismatch gapopen qstart qend sstart send evalue "
                  "bitscore qlen slen score nident positive ppos gaps)",
                  [](const OptionValue& v, Options& o) { o.columns = v.text; }};
  row.needsText = true;
  add();
  // The switch is stored inverted: giving --no-header sets `header` to false.
  row = OptionRow{"",
                  "no-header",
                  ValueType::none,
                  "",
                  "TSV (the results and --posterior) without the line of column names, e.g. to sort or join",
                  [](const OptionValue& v, Options& o) { o.header = !v.on; }};
  add();
  row = OptionRow{"o",
                  "output",
                  ValueType::text,
                  "filename",
                  "write the results to this file",
                  [](const OptionValue& v, Options& o) { o.output = v.text; }};
  row.needsText = true;
  row.namesFile = true;
  add();
  row = OptionRow{"",
                  "threads",
                  ValueType::integer,
                  "integer",
                  "threads for many pairs (default: every core)",
                  [](const OptionValue& v, Options& o) { o.threads = static_cast<unsigned>(v.integer); }};
  // The value is cast to unsigned when stored, where -1 would turn into 4294967295 threads. The
  // limit rules out zero and negative numbers.
  row.low = 1;
  row.limitText = "must be at least 1 (got {})";
  row.fuzzCeiling = 8;
  add();
  // The text becomes a yes or no: "evalue" stores true and "none" false. A further word added to
  // the allowed list would also store false unless the store function is changed with it.
  row = OptionRow{"",
                  "sort",
                  ValueType::text,
                  "",
                  "each query's hits by E-value, then score (default with --query), or none: in target order "
                  "(default with --all-vs-all)",
                  [](const OptionValue& v, Options& o) { o.sortHits = v.text == "evalue"; }};
  row.allowed = {"evalue", "none"};
  add();
  row = OptionRow{"",
                  "evalue",
                  ValueType::number,
                  "number",
                  "many pairs: only hits whose E-value is at most this",
                  [](const OptionValue& v, Options& o) { o.maxEvalue = v.number; }};
  // Zero itself is allowed. Here, as in the other rows of type number, the limit text has no "(got
  // {})", unlike those of the integer rows.
  row.low = 0;
  row.limitText = "must not be negative";
  add();
  row = OptionRow{"",
                  "max-hits",
                  ValueType::integer,
                  "integer",
                  "many pairs: at most this many hits per query, the best ones",
                  [](const OptionValue& v, Options& o) { o.maxHits = static_cast<std::size_t>(v.integer); }};
  // As with --threads, the cast to an unsigned type would make a huge count of a negative number,
  // here the largest std::size_t for -1.
  row.low = 1;
  row.limitText = "must be at least 1 (got {})";
  add();
  row = OptionRow{"q",
                  "quiet",
                  ValueType::none,
                  "",
                  "no progress line on standard error",
                  [](const OptionValue& v, Options& o) { o.quiet = v.on; }};
  add();
  row = OptionRow{
      "",
      "shuffles",
      ValueType::integer,
      "integer",
      "temperature mode: how surprising the scores are, from this many shuffles of the second sequence",
      [](const OptionValue& v, Options& o) { o.shuffles = static_cast<unsigned>(v.integer); }};
  // Limits and message are made from the same two constants, so they cannot drift apart when a
  // constant changes. Only the {} is left open in the text, for the value that was given.
  row.low = minShuffles;
  row.high = maxShuffles;
  row.limitText = "takes " + std::to_string(minShuffles) + " to " + std::to_string(maxShuffles) + " (got {})";
  // Starts with a colon because it reads on from the limit text. It explains the lower limit only
  // and would make no sense for a count that is too high.
  row.belowLowNote = ": a Gumbel fit to fewer shuffles means nothing";
  row.modes = temperatureMode;
  row.refusedOutside = "--shuffles needs temperature mode (-t)";
  row.fuzzCeiling = minShuffles;  // the fewest a run accepts
  add();
  row =
      OptionRow{"",
                "shuffle-window",
                ValueType::integer,
                "integer",
                "with --shuffles, shuffle within windows of this many residues",
                [](const OptionValue& v, Options& o) { o.shuffleWindow = static_cast<unsigned>(v.integer); }};
  row.low = 1;
  row.limitText = "must be at least 1 (got {})";
  // The row sets no modes of its own: --shuffles, which it needs, belongs to temperature mode
  // alone and brings that restriction with it.
  row.needs = "shuffles";
  add();
  row = OptionRow{"",
                  "database-size",
                  ValueType::number,
                  "number",
                  "temperature mode: E-values for a database of this many targets (default: the targets)",
                  [](const OptionValue& v, Options& o) { o.databaseSize = v.number; }};
  row.low = 1;
  row.limitText = "must be at least 1";
  row.modes = temperatureMode;
  row.refusedOutside = "--database-size needs temperature mode (-t)";
  add();
  // PictureFile returns a finished row, so it goes straight into the list without passing through
  // `row` and `add`. It lands at this place in the order all the same.
  rows.push_back(PictureFile("posterior",
                             "write the posterior probability of every aligned pair to this TSV file",
                             [](const OptionValue& v, Options& o) { o.posterior = v.text; }));
  row = OptionRow{"",
                  "posterior-min",
                  ValueType::number,
                  "floating point number",
                  "the least posterior written by --posterior (default: 0.01)",
                  [](const OptionValue& v, Options& o) { o.posteriorMin = v.number; }};
  // A probability, hence limited on both sides; both ends belong to the range.
  row.low = 0;
  row.high = 1;
  row.limitText = "must lie in [0, 1]";
  add();
  rows.push_back(PictureFile(
      "posterior-summary",
      "write the expected number of aligned pairs and each residue's probability of being aligned (JSON)",
      [](const OptionValue& v, Options& o) { o.posteriorSummary = v.text; }));
  rows.push_back(PictureFile("plot",
                             "draw the posteriors (or a temperature scan) into this .svg, .png or .pdf file",
                             [](const OptionValue& v, Options& o) { o.plot = v.text; }));
  row =
      OptionRow{"",
                "plot-scale",
                ValueType::text,
                "",
                "the colours of the --plot posterior map: linear (default) in the probability, or log, from "
                "0.0001 to 1, for small posteriors",
                [](const OptionValue& v, Options& o) { o.plotScale = v.text; }};
  // Kept as text, unlike --sort, whose two words become a bool.
  row.allowed = {"linear", "log"};
  row.modes = temperatureMode;
  row.usedOnlyWith = "plot";
  add();
  // There is no value to keep, so the store function is empty. The row is still needed for
  // FindOption to know the name.
  row = OptionRow{"",
                  "list-matrices",
                  ValueType::none,
                  "",
                  "print the names of the built-in matrices and stop",
                  [](const OptionValue&, Options&) {}};
  add();
  row = OptionRow{"",
                  "shard",
                  ValueType::text,
                  "I/N",
                  "run only slice I of N of the pairs (e.g. 2/8)",
                  [](const OptionValue&, Options&) {}};  // read by the parser: I/N
  add();
  return rows;
}
}  // namespace

// Built at the first call and constant from then on. AllOptionRows keeps the addresses of these
// rows, so the list must never be changed or rebuilt.
const std::vector<OptionRow>& OptionTable() {
  static const std::vector<OptionRow> rows = MakeTable();
  return rows;
}

// The mode options come first, in the order of their table, then the rows of OptionTable. Both
// tables are built while this list is being made, and as they are static too, the pointers hold
// for the rest of the run.
const std::vector<const OptionRow*>& AllOptionRows() {
  static const std::vector<const OptionRow*> rows = [] {
    std::vector<const OptionRow*> all;
    for (const ModeDescriptor& mode : ModeTable()) all.push_back(&mode.option);
    for (const OptionRow& row : OptionTable()) all.push_back(&row);
    return all;
  }();
  return rows;
}

// The parser asks this of every word of the command line, several times:
// compared in place, without building "-x" and "--name" for each row.
const OptionRow* FindOption(const std::string& word) {
  // Turns away the empty word, a lone "-" and plain arguments; the length test also makes the
  // reads of word[0] and word[1] valid.
  if (word.size() < 2 || word[0] != '-') return nullptr;
  // "-s" is compared from position 1 with the flags, "--sort" from position 2 with the long names.
  // The rest of the word must match in full, so "--threads=4" finds nothing unless the caller cuts
  // it at the equals sign first.
  const bool longForm = word[1] == '-';
  for (const OptionRow* row : AllOptionRows())
    if ((row->flag[0] != '\0' && word.compare(1, std::string::npos, row->flag) == 0) ||
        (longForm && word.compare(2, std::string::npos, row->name) == 0))
      return row;
  // A negative number such as "-5" also ends here, since no row has a digit as its flag.
  return nullptr;
}
