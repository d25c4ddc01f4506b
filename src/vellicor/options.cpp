#include "vellicor/options.h"

#include <tclap/CmdLine.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "proteinmatrix/protein_matrix.h"
#include "vellicor/mode_table.h"
#include "vellicor/option_table.h"

namespace {
// TCLAP takes an empty argument for nothing at all: an empty number keeps the
// option's declared default (`-k ""` would run with K = 100, `-t ""` at T = 1)
// and an empty word that is no option's value is skipped. Neither is
// meaningful, so each is a parse error, reported after TCLAP's own parse so
// that its usage names the program. An empty matrix name or file name is a
// value like any other and goes on to its own error ("protein matrix  not
// valid", the unreadable input file). After "--" TCLAP ignores every argument
// and so does this.
bool TakesValue(const std::string& word) {
  const OptionRow* row = FindOption(word);
  return row != nullptr && row->type != ValueType::none;
}
bool TakesNumber(const std::string& word) {
  const OptionRow* row = FindOption(word);
  return row != nullptr && (row->type == ValueType::integer || row->type == ValueType::number ||
                            row->type == ValueType::numbers);
}

// Calls visit(index, word, value) for each word of argv up to a "--" (or
// "--ignore_rest") that is no option's value, `value` the next word when
// `word` is an option that takes one (and that word is then passed over),
// else nullptr. Returns the index of that "--", or argc when there is none.
template <typename Visit>
int WalkArguments(int argc, const char* const* argv, Visit visit) {
  for (int i = 1; i < argc; ++i) {
    const std::string word = argv[i];
    if (word == "--" || word == "--ignore_rest") return i;
    const char* value = TakesValue(word) && i + 1 < argc ? argv[i + 1] : nullptr;
    visit(i, word, value);
    if (value != nullptr) ++i;
  }
  return argc;
}

void RefuseEmptyArguments(int argc, const char* const* argv) {
  WalkArguments(argc, argv, [](int i, const std::string& word, const char* value) {
    if (value != nullptr) {
      if (value[0] == '\0' && TakesNumber(word))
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

// One line, "vellicor 0.1.0", as GNU tools print theirs (TCLAP's own
// starts with a blank line and the path the program was run by).
constexpr char versionText[] = "vellicor " VELLICOR_VERSION "\n";

// Thrown instead of a usage text or a parse error by a parse that declared
// only some of the options to TCLAP (see Declared): the texts list every
// argument, so the parse starts again with all of them declared.
struct NeedsEveryArgument {};

// TCLAP's standard texts, caught instead of written to the process's
// streams: the usage and version texts go to the run's output, a parse error
// becomes a CommandLineError. With `everyArgument` false TCLAP was given only
// some of the options, and a usage text or a parse error (whose text holds
// the brief usage) throws NeedsEveryArgument instead.
class CapturingOutput : public TCLAP::StdOutput {
 public:
  explicit CapturingOutput(bool everyArgumentDeclared) : everyArgument(everyArgumentDeclared) {}
  void usage(TCLAP::CmdLineInterface& cmd) override {
    if (!everyArgument) throw NeedsEveryArgument{};
    Capture([&] { StdOutput::usage(cmd); });
  }
  void version(TCLAP::CmdLineInterface&) override { captured << versionText; }
  void failure(TCLAP::CmdLineInterface& cmd, TCLAP::ArgException& error) override {
    if (!everyArgument) throw NeedsEveryArgument{};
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

  bool everyArgument;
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

// TCLAP's ValuesConstraint for words, the same texts ("blocks|pair|blast" in
// the usage and in the refusal) and the same check, its list joined without
// the ostringstream per word that TCLAP's builds at every start.
class AllowedWords : public TCLAP::Constraint<std::string> {
 public:
  explicit AllowedWords(const std::vector<std::string>& words) : allowed(words) {
    for (std::size_t i = 0; i < allowed.size(); ++i) {
      if (i > 0) joined += '|';
      joined += allowed[i];
    }
  }
  std::string description() const override { return joined; }
  std::string shortID() const override { return joined; }
  bool check(const std::string& value) const override {
    return std::find(allowed.begin(), allowed.end(), value) != allowed.end();
  }

 private:
  std::vector<std::string> allowed;
  std::string joined;
};

// The TCLAP argument of `row`; the modes' are required (one of them, as an
// exclusive group).
std::unique_ptr<TCLAP::Arg> Declare(
    const OptionRow& row, bool required,
    std::vector<std::unique_ptr<TCLAP::Constraint<std::string>>>& constraints) {
  switch (row.type) {
    case ValueType::none:
      return std::make_unique<TCLAP::SwitchArg>(row.flag, row.name, row.help, false);
    case ValueType::integer:
      return std::make_unique<TCLAP::ValueArg<int>>(row.flag, row.name, row.help, required, 0, row.valueName);
    case ValueType::number:
      return std::make_unique<TCLAP::ValueArg<double>>(row.flag, row.name, row.help, required, 0.0,
                                                       row.valueName);
    case ValueType::text:
    case ValueType::numbers:
      break;
  }
  if (!row.allowed.empty()) {
    constraints.push_back(std::make_unique<AllowedWords>(row.allowed));
    return std::make_unique<TCLAP::ValueArg<std::string>>(row.flag, row.name, row.help, required, "",
                                                          constraints.back().get());
  }
  return std::make_unique<TCLAP::ValueArg<std::string>>(row.flag, row.name, row.help, required, "",
                                                        row.valueName);
}

OptionValue ValueOf(const OptionRow& row, TCLAP::Arg& arg) {
  OptionValue value;
  value.given = arg.isSet();
  switch (row.type) {
    case ValueType::none:
      value.on = static_cast<TCLAP::SwitchArg&>(arg).getValue();
      break;
    case ValueType::integer:
      value.integer = static_cast<TCLAP::ValueArg<int>&>(arg).getValue();
      value.number = static_cast<double>(value.integer);
      break;
    case ValueType::number:
      value.number = static_cast<TCLAP::ValueArg<double>&>(arg).getValue();
      break;
    case ValueType::text:
    case ValueType::numbers:
      value.text = static_cast<TCLAP::ValueArg<std::string>&>(arg).getValue();
      break;
  }
  return value;
}

[[noreturn]] void Refuse(const std::string& text) { throw CommandLineError("vellicor: " + text + "\n"); }

// The checks of one given option's row, the mode known: the options it
// needs, the modes it is used in, its value, the options it does not go
// with. A warning for an option the mode does not use goes to `warnings`.
void CheckRow(const OptionRow& row, const OptionValue& value, Mode mode,
              const std::vector<std::pair<const OptionRow*, OptionValue>>& given,
              std::vector<std::string>& warnings) {
  const std::string name = std::string("--") + row.name;
  const auto isGiven = [&](const char* option) {
    for (const auto& [other, otherValue] : given)
      if (std::string(other->name) == option) return otherValue.given ? other : nullptr;
    return static_cast<const OptionRow*>(nullptr);
  };
  if (row.needs && !isGiven(row.needs)) Refuse(name + " goes with --" + row.needs);
  const ModeDescriptor& descriptor = DescriptorOf(mode);
  if ((row.modes & ModeBit(mode)) == 0) {
    if (row.refusedOutside) Refuse(row.refusedOutside);
    warnings.push_back("vellicor: warning: " + name + " is not used in " + descriptor.text);
    return;
  }
  if (row.needsText && value.text.empty()) Refuse(name + " needs a file name");
  if (!row.limitText.empty() && !(value.number >= row.low && value.number <= row.high)) {
    std::string text = row.limitText;
    const std::size_t at = text.find("{}");
    if (at != std::string::npos) text.replace(at, 2, std::to_string(value.integer));
    if (row.belowLowNote && value.number < row.low) text += row.belowLowNote;
    Refuse(name + " " + text);
  }
  if (row.usedOnlyWith && !isGiven(row.usedOnlyWith)) {
    warnings.push_back("vellicor: warning: " + name + " is not used in " + descriptor.text + " without --" +
                       row.usedOnlyWith);
    return;
  }
  for (const Conflict& conflict : row.conflicts) {
    const OptionRow* other = isGiven(conflict.option);
    if (other && (other->modes & ModeBit(mode)) != 0) Refuse(conflict.message);
  }
}
}  // namespace

CommandLineError::CommandLineError(std::string fullText) : text(std::move(fullText)) {
  std::stringstream firstLine(text);
  SetMessage(firstLine);
}

namespace {
// Which options TCLAP is given. Declaring all of them (about 40 arguments,
// each compared with every one declared before it) costs more than the run
// of a short pair; a parse needs only the rows that can take a word of the
// command line: TCLAP gives a word to an argument whose "-f" or "--name" it
// starts with, or, for a switch, whose letter it holds after a single '-'.
// Every other argument would stay unset, as the rows left out are read
// (OptionValue{}), so such a parse reads the command line as the whole
// declaration does. The usage and the parse errors list every argument:
// those parses start again with all of them (NeedsEveryArgument).
enum class Declared { wordsGiven, all };

bool MayTake(const OptionRow& row, const char* word) {
  if (word[0] != '-') return false;
  if (word[1] == '-') return std::strncmp(word + 2, row.name, std::strlen(row.name)) == 0;
  return row.flag[0] != '\0' && std::strchr(word + 1, row.flag[0]) != nullptr;
}

bool Declares(Declared declared, const OptionRow& row, int argc, const char* const* argv) {
  if (declared == Declared::all) return true;
  for (int i = 1; i < argc; ++i)
    if (MayTake(row, argv[i])) return true;
  return false;
}

// A "--" (or "--ignore_rest") TCLAP may take: it sets a process-wide flag
// that no later parse clears, so a second parse would read the words after
// it otherwise. Such command lines declare every option at once.
bool MayIgnoreRest(int argc, const char* const* argv) {
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--") == 0 || std::strcmp(argv[i], "--ignore_rest") == 0) return true;
  return false;
}

std::optional<int> Parse(int argc, const char* const* argv, Options& options, std::ostream& out,
                         Declared declared) {
  CapturingOutput output(declared == Declared::all);
  try {
    TCLAP::CmdLine cmd("vellicor: compute the vellicor or sum of k-best scores given a pair of sequences",
                       ' ', VELLICOR_VERSION, true);
    // Parse errors and --help/--version come back to us as exceptions, so
    // the status leaves through Run rather than an exit() inside TCLAP.
    cmd.setExceptionHandling(false);
    cmd.setOutput(&output);

    std::vector<std::unique_ptr<TCLAP::Constraint<std::string>>> constraints;
    std::vector<std::unique_ptr<TCLAP::Arg>> modeArgs;
    std::vector<TCLAP::Arg*> exclusive;
    for (const ModeDescriptor& mode : ModeTable()) {
      modeArgs.push_back(Declare(mode.option, true, constraints));
      exclusive.push_back(modeArgs.back().get());
    }
    cmd.xorAdd(exclusive);
    std::vector<std::unique_ptr<TCLAP::Arg>> args(OptionTable().size());  // null: not declared
    for (std::size_t k = 0; k < OptionTable().size(); ++k) {
      if (!Declares(declared, OptionTable()[k], argc, argv)) continue;
      args[k] = Declare(OptionTable()[k], false, constraints);
      cmd.add(*args[k]);
    }
    TCLAP::UnlabeledMultiArg<std::string> files(
        "files", "the FASTA file holding the pair, or two files whose first records are the pair", false,
        "file", cmd);

    try {
      cmd.parse(argc, argv);
      RefuseEmptyArguments(argc, argv);
      options.files = PositionalFiles(argc, argv, files.getValue());
    } catch (TCLAP::ArgException& error) {
      output.failure(cmd, error);  // throws the parse error with its brief usage
    }

    // The mode first: every check below may depend on it. Each mode's row,
    // given or not (its value at its index), then the other rows given.
    std::vector<std::pair<const OptionRow*, OptionValue>> given;
    given.reserve(ModeTable().size() + OptionTable().size());
    for (std::size_t m = 0; m < ModeTable().size(); ++m) {
      const ModeDescriptor& mode = ModeTable()[m];
      const OptionValue value = ValueOf(mode.option, *modeArgs[m]);
      if (value.given) options.mode = mode.mode;
      given.emplace_back(&mode.option, value);
    }
    for (std::size_t k = 0; k < OptionTable().size(); ++k)
      if (args[k] && args[k]->isSet())
        given.emplace_back(&OptionTable()[k], ValueOf(OptionTable()[k], *args[k]));
    for (const auto& [row, value] : given) {
      if (!value.given) continue;
      CheckRow(*row, value, options.mode, given, options.warnings);
      row->store(value, options);
    }
    for (const auto& [row, value] : given)
      if (value.given && std::string(row->name) == "shard") ParseShard(value.text, options);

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
    for (std::size_t m = 0; m < ModeTable().size(); ++m)  // -t: one temperature, a list or a range
      if (ModeTable()[m].mode == options.mode && ModeTable()[m].option.type == ValueType::numbers)
        options.temperatures = ParseTemperatures(given[m].second.text, *modeArgs[m], output, cmd);
    CheckPairSources(options);
    // A search in temperature mode reads --verbose: the statistics' source.
    const bool verboseSearch = options.Batch() && options.mode == Mode::temperature;
    if (options.verbose && !verboseSearch &&
        (options.Batch() || options.format.value_or("text") != "text" || !options.output.empty()))
      options.warnings.insert(
          options.warnings.begin(),
          "vellicor: warning: --verbose heads the text report of one pair on standard output; it is not used "
          "here");
    return std::nullopt;
  } catch (TCLAP::ExitException& exit) {  // after --help, --version
    out << output.Text();
    return exit.getExitStatus();
  }
}
}  // namespace

std::optional<int> ParseCommandLine(int argc, const char* const* argv, Options& options, std::ostream& out) {
  // A command line of --version alone: the text TCLAP's parse would end with
  // (CapturingOutput::version writes it), without building the parser and unwinding its
  // exit, which cost a version query as much again as the rest of its start.
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    out << versionText;
    return 0;
  }
  if (ListsMatrices(argc, argv)) {
    for (const std::string& name : ProteinMatrixNames()) out << name << '\n';
    return 0;
  }
  if (!MayIgnoreRest(argc, argv)) {
    const Options initial = options;
    try {
      return Parse(argc, argv, options, out, Declared::wordsGiven);
    } catch (const NeedsEveryArgument&) {
      options = initial;
    }
  }
  return Parse(argc, argv, options, out, Declared::all);
}
