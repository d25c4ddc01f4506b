#include "vellicor/options.h"

#include <tclap/CmdLine.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "proteinmatrix/protein_matrix.h"
#include "stats/shuffle_statistics.h"

namespace {
// TCLAP takes an empty argument for nothing at all: an empty number keeps the
// option's declared default (`-k ""` would run with K = 100, `-t ""` at T = 1)
// and an empty word that is no option's value is skipped. Neither is
// meaningful, so each is a parse error, reported after TCLAP's own parse so
// that its usage names the program. An empty matrix name or file name is a
// value like any other and goes on to its own error ("protein matrix  not
// valid", the unreadable input file). After "--" TCLAP ignores every argument
// and so does this.
const std::set<std::string> textOptions{"--posterior",
                                        "--posterior-summary",
                                        "--plot",
                                        "-s",
                                        "--scorematrix",
                                        "-i",
                                        "--input",
                                        "--query",
                                        "--target",
                                        "--format",
                                        "-o",
                                        "--output",
                                        "--shard"};
const std::set<std::string> numberOptions{"-t",         "--temperature",    "-k",
                                          "--kbest",    "--shuffle",        "--open",
                                          "--ext",      "--minw",           "-w",
                                          "--word",     "--threads",        "--posterior-min",
                                          "--shuffles", "--shuffle-window", "--database-size"};

// Calls visit(index, word, value) for each word of argv up to a "--" (or
// "--ignore_rest") that is no option's value, `value` the next word when
// `word` is an option that takes one (and that word is then passed over),
// else nullptr. Returns the index of that "--", or argc when there is none.
template <typename Visit>
int WalkArguments(int argc, const char* const* argv, Visit visit) {
  for (int i = 1; i < argc; ++i) {
    const std::string word = argv[i];
    if (word == "--" || word == "--ignore_rest") return i;
    const bool takesValue = textOptions.count(word) != 0 || numberOptions.count(word) != 0;
    const char* value = takesValue && i + 1 < argc ? argv[i + 1] : nullptr;
    visit(i, word, value);
    if (value != nullptr) ++i;
  }
  return argc;
}

void RefuseEmptyArguments(int argc, const char* const* argv) {
  WalkArguments(argc, argv, [](int i, const std::string& word, const char* value) {
    if (value != nullptr) {
      if (value[0] == '\0' && numberOptions.count(word) != 0)
        throw TCLAP::CmdLineParseException("Empty argument after " + word);
    } else if (word.empty()) {
      throw TCLAP::CmdLineParseException("Empty argument at position " + std::to_string(i));
    }
  });
}

// The positional words TCLAP collected, less those after a "--" that is no
// option's value (TCLAP ignores every word there, and so does this). A word
// that starts with '-' is an option that matched nothing, not a file: the
// parse error TCLAP gives it.
std::vector<std::string> PositionalFiles(int argc, const char* const* argv, std::vector<std::string> words) {
  const int rest = WalkArguments(argc, argv, [](int, const std::string&, const char*) {});
  std::size_t ignored = 0;
  for (int j = rest + 1; j < argc; ++j)
    if (std::string(argv[j]).find_first_of(" \t") == std::string::npos) ++ignored;
  words.resize(words.size() - std::min(ignored, words.size()));
  for (const std::string& word : words)
    if (word.size() > 1 && word[0] == '-')
      throw TCLAP::CmdLineParseException("Couldn't find match for argument", word);
  return words;
}

// A number as TCLAP reads an option's value, with its parse error.
double ReadNumber(const std::string& text, const TCLAP::Arg& option) {
  double value = 0.0;
  try {
    TCLAP::ExtractValue(value, text, TCLAP::ValueLike());
  } catch (TCLAP::ArgParseException& error) {
    throw TCLAP::ArgParseException(error.error(), option.toString());
  }
  return value;
}

// The --temperature value: one number as TCLAP reads it (and with its parse
// errors), a list "0.5,1,2,5", or "LOW:HIGH:COUNT", COUNT temperatures from
// LOW to HIGH evenly spaced on a log scale (both ends exact). A scan's
// temperatures must be positive; at most 10000 of them.
template <typename Output>
std::vector<double> ParseTemperatures(const std::string& text, const TCLAP::Arg& option, Output& output,
                                      TCLAP::CmdLineInterface& cmd) {
  try {
    const auto refuse = [&](const std::string& why) {
      throw CommandLineError("vellicor: --temperature " + text + ": " + why + "\n");
    };
    if (text.find(':') != std::string::npos) {
      std::vector<std::string> parts;
      std::stringstream words(text);
      for (std::string part; std::getline(words, part, ':');) parts.push_back(part);
      if (parts.size() != 3) refuse("a range is LOW:HIGH:COUNT");
      const double low = ReadNumber(parts[0], option), high = ReadNumber(parts[1], option);
      const double count = ReadNumber(parts[2], option);
      if (!(low > 0) || !(high > low)) refuse("a range needs 0 < LOW < HIGH");
      if (!(count >= 2 && count <= 10000) || count != static_cast<double>(static_cast<int>(count)))
        refuse("a range needs a whole COUNT from 2 to 10000");
      const int steps = static_cast<int>(count) - 1;
      std::vector<double> temperatures;
      for (int k = 0; k <= steps; ++k)
        temperatures.push_back(k == 0       ? low
                               : k == steps ? high
                                            : low * std::pow(high / low, double(k) / steps));
      return temperatures;
    }
    if (text.find(',') == std::string::npos) return {ReadNumber(text, option)};
    std::vector<double> temperatures;
    std::stringstream words(text);
    for (std::string part; std::getline(words, part, ',');) {
      temperatures.push_back(ReadNumber(part, option));
      if (!(temperatures.back() > 0)) refuse("the temperatures of a list must be positive");
    }
    if (text.back() == ',' || temperatures.size() > 10000) refuse("a list is T1,T2,... of at most 10000");
    return temperatures;
  } catch (TCLAP::ArgException& error) {
    output.failure(cmd, error);  // throws the parse error with its brief usage
  }
  return {};
}

// --list-matrices anywhere before a "--" that is no option's value: the
// run only lists the catalogue, whatever else the command line holds.
bool ListsMatrices(int argc, const char* const* argv) {
  bool lists = false;
  WalkArguments(argc, argv,
                [&](int, const std::string& word, const char*) { lists |= word == "--list-matrices"; });
  return lists;
}

// A value that would size an allocation or wrap to a huge unsigned count.
void RefuseNegative(const char* option, int value) {
  if (value >= 0) return;
  std::ostringstream text;
  text << "vellicor: " << option << " must not be negative (got " << value << ")\n";
  throw CommandLineError(text.str());
}

// TCLAP's standard texts, caught instead of written to the process's
// streams: the usage and version texts go to the run's output, a parse error
// becomes a CommandLineError.
class CapturingOutput : public TCLAP::StdOutput {
 public:
  void usage(TCLAP::CmdLineInterface& cmd) override {
    Capture([&] { StdOutput::usage(cmd); });
  }
  void version(TCLAP::CmdLineInterface& cmd) override {
    Capture([&] { StdOutput::version(cmd); });
  }
  void failure(TCLAP::CmdLineInterface& cmd, TCLAP::ArgException& error) override {
    Capture([&] {
      try {
        StdOutput::failure(cmd, error);
      } catch (TCLAP::ExitException&) {  // its way of ending the process
      }
    });
    throw CommandLineError(captured.str());
  }
  std::string Text() const { return captured.str(); }

 private:
  // Runs `write` with both standard streams sent to `captured`.
  template <typename Write>
  void Capture(Write write) {
    std::streambuf* const standardOutput = std::cout.rdbuf(captured.rdbuf());
    std::streambuf* const standardError = std::cerr.rdbuf(captured.rdbuf());
    try {
      write();
    } catch (...) {
      std::cout.rdbuf(standardOutput);
      std::cerr.rdbuf(standardError);
      throw;
    }
    std::cout.rdbuf(standardOutput);
    std::cerr.rdbuf(standardError);
  }

  std::stringstream captured;
};
// "I/N" with 1 <= I <= N.
void ParseShard(const std::string& text, Options& options) {
  unsigned index = 0, count = 0;
  char slash = 0, rest = 0;
  std::istringstream words(text);
  if (!(words >> index >> slash >> count) || slash != '/' || words >> rest || index < 1 || index > count ||
      text.find_first_not_of("0123456789/") != std::string::npos) {
    throw CommandLineError("vellicor: --shard takes I/N with 1 <= I <= N (got '" + text + "')\n");
  }
  options.shardIndex = index;
  options.shardCount = count;
}

// The pair sources go together only in these ways.
void CheckPairSources(const Options& options) {
  const auto refuse = [](const std::string& text) { throw CommandLineError("vellicor: " + text + "\n"); };
  if (options.query.empty() != options.target.empty()) refuse("--query and --target go together");
  if (options.allVsAll && !options.query.empty()) refuse("--all-vs-all reads -i; it does not take --query");
  if (options.self && !options.allVsAll) refuse("--self adds the pairs i = i to --all-vs-all");
  if (!options.query.empty() && options.inputGiven) refuse("--query and --target replace -i");
  if (!options.Batch()) {
    if (options.skipBadRecords) refuse("--skip-bad-records applies to --all-vs-all or --query/--target");
    if (options.shardCount > 1) refuse("--shard applies to --all-vs-all or --query/--target");
  }
}
}  // namespace

CommandLineError::CommandLineError(std::string fullText) : text(std::move(fullText)) {
  std::stringstream firstLine(text);
  SetMessage(firstLine);
}

std::optional<int> ParseCommandLine(int argc, const char* const* argv, Options& options, std::ostream& out) {
  CapturingOutput output;
  if (ListsMatrices(argc, argv)) {
    for (const std::string& name : ProteinMatrixNames()) out << name << '\n';
    return 0;
  }
  try {
    TCLAP::CmdLine cmd("vellicor: compute the vellicor or sum of k-best scores given a pair of sequences",
                       ' ', VELLICOR_VERSION, true);
    // Parse errors and --help/--version come back to us as exceptions, so
    // the status leaves through Run rather than an exit() inside TCLAP.
    cmd.setExceptionHandling(false);
    cmd.setOutput(&output);

    TCLAP::ValueArg<std::string> scoreMatrix(
        "s", "scorematrix", "select score matrix (e.g. blosum62) or a filename where the matrix is stored",
        false, "blosum62", "filename or matrix name", cmd);
    TCLAP::ValueArg<int> open("", "open", "gap open penalty (default: 11)", false, 11, "integer", cmd);
    TCLAP::ValueArg<int> ext("", "ext", "gap extension penalty (default: 1)", false, 1, "integer", cmd);
    TCLAP::ValueArg<int> minw("", "minw", "minimale size of a word", false, 1, "integer", cmd);
    TCLAP::ValueArg<int> word("w", "word", "max size of a word", false, 4, "integer", cmd);
    TCLAP::ValueArg<std::string> temperature("t", "temperature", "Temperature", true, "1",
                                             "floating point number");
    TCLAP::ValueArg<int> kbest("k", "kbest", "sum of k-best", true, 100, "integer");
    TCLAP::ValueArg<double> shuffle("", "shuffle", "Temperature", true, 1.0, "floating point number");
    TCLAP::SwitchArg entropy("", "entropy", "shuffle input for entropy test", false);
    const std::vector<TCLAP::Arg*> modes{&temperature, &kbest, &shuffle, &entropy};
    cmd.xorAdd(modes);
    TCLAP::ValueArg<std::string> input("i", "input",
                                       "two sequences in fasta-format if not provided, read from stdin",
                                       false, "", "filename", cmd);
    TCLAP::SwitchArg verbose("v", "verbose", "verbose output ", cmd, false);
    TCLAP::SwitchArg align("a", "align",
                           "show the optimal alignment (temperature mode) or the K alignments (k-best mode)",
                           cmd, false);

    TCLAP::SwitchArg allVsAll("", "all-vs-all", "every record of the input against every other (pairs i < j)",
                              cmd, false);
    TCLAP::SwitchArg self("", "self", "with --all-vs-all, also each record against itself", cmd, false);
    TCLAP::ValueArg<std::string> query("", "query", "every record of this FASTA file against every target",
                                       false, "", "filename", cmd);
    TCLAP::ValueArg<std::string> target("", "target", "the targets of --query", false, "", "filename", cmd);
    TCLAP::SwitchArg skipBadRecords("", "skip-bad-records",
                                    "report records with invalid letters and go on without them", cmd, false);
    std::vector<std::string> formats{"text", "tsv", "json"};
    TCLAP::ValuesConstraint<std::string> formatNames(formats);
    TCLAP::ValueArg<std::string> format("", "format",
                                        "output format: text (one pair), tsv (default for many pairs), json",
                                        false, "text", &formatNames, cmd);
    TCLAP::ValueArg<std::string> outputFile("o", "output", "write the results to this file", false, "",
                                            "filename", cmd);
    TCLAP::ValueArg<int> threads("", "threads", "threads for many pairs (default: every core)", false, 0,
                                 "integer", cmd);
    TCLAP::SwitchArg quiet("q", "quiet", "no progress line on standard error", cmd, false);
    TCLAP::ValueArg<int> shuffles(
        "", "shuffles",
        "temperature mode: how surprising the scores are, from this many shuffles of the "
        "second sequence",
        false, 0, "integer", cmd);
    TCLAP::ValueArg<int> shuffleWindow("", "shuffle-window",
                                       "with --shuffles, shuffle within windows of this many residues", false,
                                       0, "integer", cmd);
    TCLAP::ValueArg<double> databaseSize(
        "", "database-size", "with --shuffles, E-values for this many targets (default: the targets)", false,
        0, "number", cmd);
    TCLAP::ValueArg<std::string> posterior(
        "", "posterior", "write the posterior probability of every aligned pair to this TSV file", false, "",
        "filename", cmd);
    TCLAP::ValueArg<double> posteriorMin("", "posterior-min",
                                         "the least posterior written by --posterior (default: 0.01)", false,
                                         0.01, "floating point number", cmd);
    TCLAP::ValueArg<std::string> posteriorSummary(
        "", "posterior-summary",
        "write the expected number of aligned pairs and each residue's probability of being aligned (JSON)",
        false, "", "filename", cmd);
    TCLAP::ValueArg<std::string> plot(
        "", "plot", "draw the posteriors (or a temperature scan) into this .svg, .png or .pdf file", false,
        "", "filename", cmd);
    TCLAP::SwitchArg listMatrices("", "list-matrices", "print the names of the built-in matrices and stop",
                                  cmd, false);
    TCLAP::UnlabeledMultiArg<std::string> files(
        "files", "the FASTA file holding the pair, or two files whose first records are the pair", false,
        "file", cmd);
    TCLAP::ValueArg<std::string> shard("", "shard", "run only slice I of N of the pairs (e.g. 2/8)", false,
                                       "", "I/N", cmd);

    try {
      cmd.parse(argc, argv);
      RefuseEmptyArguments(argc, argv);
      options.files = PositionalFiles(argc, argv, files.getValue());
    } catch (TCLAP::ArgException& error) {
      output.failure(cmd, error);  // throws the parse error with its brief usage
    }

    options.scoreMatrix = scoreMatrix.getValue();
    options.open = open.getValue();
    options.ext = ext.getValue();
    options.minw = minw.getValue();
    options.word = word.getValue();
    options.wordGiven = word.isSet();
    options.input = input.getValue();
    options.inputGiven = input.isSet();
    options.verbose = verbose.getValue();
    options.align = align.getValue();
    if (shuffles.isSet()) {
      if (!temperature.isSet()) throw CommandLineError("vellicor: --shuffles needs temperature mode (-t)\n");
      const bool tooFew = shuffles.getValue() < static_cast<int>(minShuffles);
      if (tooFew || shuffles.getValue() > static_cast<int>(maxShuffles))
        throw CommandLineError("vellicor: --shuffles takes " + std::to_string(minShuffles) + " to " +
                               std::to_string(maxShuffles) + " (got " + std::to_string(shuffles.getValue()) +
                               ")" + (tooFew ? ": a Gumbel fit to fewer shuffles means nothing" : "") + "\n");
      options.shuffles = static_cast<unsigned>(shuffles.getValue());
    }
    if (shuffleWindow.isSet()) {
      if (!shuffles.isSet()) throw CommandLineError("vellicor: --shuffle-window goes with --shuffles\n");
      if (shuffleWindow.getValue() < 1)
        throw CommandLineError("vellicor: --shuffle-window must be at least 1 (got " +
                               std::to_string(shuffleWindow.getValue()) + ")\n");
      options.shuffleWindow = static_cast<unsigned>(shuffleWindow.getValue());
    }
    if (databaseSize.isSet()) {
      if (!shuffles.isSet()) throw CommandLineError("vellicor: --database-size goes with --shuffles\n");
      if (!(databaseSize.getValue() >= 1) || !std::isfinite(databaseSize.getValue()))
        throw CommandLineError("vellicor: --database-size must be at least 1\n");
      options.databaseSize = databaseSize.getValue();
    }
    options.posterior = posterior.getValue();
    options.posteriorSummary = posteriorSummary.getValue();
    options.plot = plot.getValue();
    options.posteriorMin = posteriorMin.getValue();
    for (const TCLAP::ValueArg<std::string>* file : {&posterior, &posteriorSummary, &plot})
      if (file->isSet() && file->getValue().empty())
        throw CommandLineError("vellicor: --" + file->getName() + " needs a file name\n");
    if (!(options.posteriorMin >= 0.0 && options.posteriorMin <= 1.0))
      throw CommandLineError("vellicor: --posterior-min must lie in [0, 1]\n");
    if (posterior.isSet() || posteriorSummary.isSet() || plot.isSet()) {
      const auto refuse = [](const char* why) {
        throw CommandLineError(std::string("vellicor: ") + why + "\n");
      };
      if (!temperature.isSet())
        refuse("--posterior, --posterior-summary and --plot need temperature mode (-t)");
      if (word.isSet())
        refuse("--posterior, --posterior-summary and --plot take the gapped model: not with --word");
      if (allVsAll.getValue() || query.isSet())
        refuse(
            "--posterior, --posterior-summary and --plot describe one pair: not with --all-vs-all or "
            "--query");
    }
    if (options.align && options.mode == Mode::temperature && options.wordGiven)
      throw CommandLineError("vellicor: --align shows gapped alignments; it does not go with --word\n");
    options.allVsAll = allVsAll.getValue();
    options.self = self.getValue();
    options.query = query.getValue();
    options.target = target.getValue();
    options.skipBadRecords = skipBadRecords.getValue();
    if (format.isSet()) {
      const std::string& name = format.getValue();
      options.format = name == "tsv"    ? OutputFormat::tsv
                       : name == "json" ? OutputFormat::json
                                        : OutputFormat::text;
    }
    options.output = outputFile.getValue();
    if (outputFile.isSet() && options.output.empty())
      throw CommandLineError("vellicor: --output needs a file name\n");
    if (threads.isSet() && threads.getValue() < 1)
      throw CommandLineError("vellicor: --threads must be at least 1 (got " +
                             std::to_string(threads.getValue()) + ")\n");
    options.threads = static_cast<unsigned>(threads.getValue());
    options.quiet = quiet.getValue();
    if (shard.isSet()) ParseShard(shard.getValue(), options);
    if (options.files.size() > 2)
      throw CommandLineError("vellicor: at most two files may be named (got " +
                             std::to_string(options.files.size()) + ")\n");
    if (!options.files.empty() && (options.inputGiven || !options.query.empty()))
      throw CommandLineError("vellicor: name the input either with -i, --query/--target or as files\n");
    if (options.allVsAll && options.files.size() == 1) {
      options.input = options.files.front();
      options.inputGiven = true;
      options.files.clear();
    }
    if (options.Batch() && !options.files.empty())
      throw CommandLineError("vellicor: --all-vs-all reads one file\n");
    if (temperature.isSet()) {
      options.mode = Mode::temperature;
      options.temperatures = ParseTemperatures(temperature.getValue(), temperature, output, cmd);
    } else if (kbest.isSet()) {
      options.mode = Mode::kbest;
      options.kbest = kbest.getValue();
    } else if (shuffle.isSet()) {
      options.mode = Mode::shuffle;
      options.temperatures = {shuffle.getValue()};
    } else {
      options.mode = Mode::entropy;
    }
    if (options.mode == Mode::kbest) RefuseNegative("--kbest", options.kbest);
    RefuseNegative("--minw", options.minw);
    RefuseNegative("--word", options.word);
    CheckPairSources(options);
    if (options.verbose &&
        (options.Batch() || options.format.value_or(OutputFormat::text) != OutputFormat::text ||
         !options.output.empty()))
      options.warnings.push_back(
          "vellicor: warning: --verbose heads the text report of one pair on standard output; it is not used "
          "here");
    const auto unused = [&](const TCLAP::Arg& option, const char* modeName) {
      if (option.isSet())
        options.warnings.push_back("vellicor: warning: --" + option.getName() + " is not used in " +
                                   modeName);
    };
    switch (options.mode) {
      case Mode::temperature:
        if (!options.wordGiven) unused(minw, "temperature mode without --word");
        break;
      case Mode::kbest:
        unused(word, "k-best mode");
        unused(minw, "k-best mode");
        break;
      case Mode::shuffle:
        unused(word, "shuffle mode");
        unused(minw, "shuffle mode");
        unused(align, "shuffle mode");
        break;
      case Mode::entropy:
        for (const TCLAP::Arg* option :
             std::vector<const TCLAP::Arg*>{&scoreMatrix, &open, &ext, &word, &minw, &align})
          unused(*option, "entropy mode");
        break;
    }
    return std::nullopt;
  } catch (TCLAP::ExitException& exit) {  // after --help, --version
    out << output.Text();
    return exit.getExitStatus();
  }
}
