#include "vellicor/options.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cfloat>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "exceptions/exception_base.h"
#include "vellicor/mode_table.h"
#include "vellicor/option_table.h"
#include "vellicor/run.h"

namespace {

std::optional<int> Parse(const std::vector<std::string>& words, Options& options, std::string& errors) {
  std::vector<const char*> argv{"vellicor"};
  for (const std::string& word : words) argv.push_back(word.c_str());
  std::ostringstream out;
  try {
    return ParseCommandLine(static_cast<int>(argv.size()), argv.data(), options, out);
  } catch (const CommandLineError& error) {
    errors = error.Text();
    return CommandLineError::status;
  }
}

// An empty argument once passed for no argument at all: `-k ""` ran with the
// declared K = 100, `-t ""` at T = 1 (found by fuzzing the command line).
struct EmptyCase {
  const char* name;
  std::vector<std::string> words;
  const char* message;  // in the parse error
};

void PrintTo(const EmptyCase& c, std::ostream* out) { *out << c.name; }

class EmptyArgument : public ::testing::TestWithParam<EmptyCase> {};

TEST_P(EmptyArgument, IsAParseError) {
  Options options;
  std::string errors;
  EXPECT_EQ(Parse(GetParam().words, options, errors), std::optional<int>(1));
  EXPECT_NE(errors.find(GetParam().message), std::string::npos) << errors;
}

INSTANTIATE_TEST_SUITE_P(
    Options, EmptyArgument,
    ::testing::Values(EmptyCase{"kbestValue", {"-k", ""}, "Empty argument after -k"},
                      EmptyCase{"temperatureValue", {"-t", ""}, "Empty argument after -t"},
                      EmptyCase{"wordValue", {"-t", "1", "--word", ""}, "Empty argument after --word"},
                      EmptyCase{"openValue", {"--open", "", "-t", "1"}, "Empty argument after --open"},
                      EmptyCase{"trailingWord", {"-t", "1", ""}, "Empty argument at position 3"},
                      EmptyCase{"firstWord", {"", "-t", "1"}, "Empty argument at position 1"}),
    [](const ::testing::TestParamInfo<EmptyCase>& test) { return std::string(test.param.name); });

// An empty matrix name or file name is a value: it reaches its own error.
TEST(Options, EmptyTextValuesAreValues) {
  Options options;
  std::string errors;
  EXPECT_EQ(Parse({"-t", "1", "-s", "", "--input", ""}, options, errors), std::nullopt) << errors;
  EXPECT_EQ(options.scoreMatrix, "");
  EXPECT_TRUE(options.inputGiven);
  EXPECT_EQ(options.input, "");
}

TEST(Options, AnEmptyMatrixNameIsAnUnknownMatrix) {
  const char* const argv[] = {"vellicor", "-t", "1", "-s", ""};
  std::istringstream in(">a\nA\n>b\nA\n");
  std::ostringstream out;
  try {
    ::Run(5, argv, in, out);
    FAIL() << "ran: " << out.str();
  } catch (const ExceptionBase& error) {
    EXPECT_EQ(error.Message(), "protein matrix  not  valid");
  }
  EXPECT_EQ(out.str(), "");
}

// TCLAP keeps "--" in a process-wide flag that no later parse clears, so this
// case parses in a child process of its own.
void ParseIgnoringAnEmptyArgumentAndExit() {
  const char* const argv[] = {"vellicor", "-k", "3", "--", ""};
  Options options;
  std::ostringstream out;
  const bool runs = ParseCommandLine(5, argv, options, out) == std::nullopt;
  std::exit(runs && options.mode == Mode::kbest && options.kbest == 3 ? 0 : 1);
}

TEST(OptionsDeathTest, AnEmptyArgumentAfterIgnoreRestIsIgnoredLikeAnyOther) {
  EXPECT_EXIT(ParseIgnoringAnEmptyArgumentAndExit(), ::testing::ExitedWithCode(0), "");
}

// The parser declares to TCLAP only the options a word of the command line
// may name; the usage and every parse error still list them all, whatever
// the command line gives.
bool NamesOption(const std::string& text, const std::string& option) {
  for (std::size_t at = text.find(option); at != std::string::npos; at = text.find(option, at + 1)) {
    const char next = at + option.size() < text.size() ? text[at + option.size()] : ' ';
    if (!std::isalnum(static_cast<unsigned char>(next)) && next != '-') return true;
  }
  return false;
}

TEST(Options, UsageAndParseErrorsListEveryOption) {
  const std::vector<std::vector<std::string>> lines{
      {"-h"},      {"-t", "1", "--help"}, {"-t", "1", "--bogus"},
      {"-t", "x"}, {"-t", "1", "-s"},     {"-t", "1", "-k", "3"},
      {"pair.fa"}, {"-t", "1", "-vx"}};
  for (const std::vector<std::string>& words : lines) {
    std::vector<const char*> argv{"vellicor"};
    for (const std::string& word : words) argv.push_back(word.c_str());
    Options options;
    std::ostringstream out;
    std::string text;
    try {
      ParseCommandLine(static_cast<int>(argv.size()), argv.data(), options, out);
      text = out.str();
    } catch (const CommandLineError& error) {
      text = error.Text();
    }
    for (const OptionRow* row : AllOptionRows())  // as the brief usage writes it: "-t", "--open"
      EXPECT_TRUE(
          NamesOption(text, row->flag[0] ? std::string("-") + row->flag : std::string("--") + row->name))
          << row->name << " missing after " << words.back() << ":\n"
          << text;
  }
}

// --version alone is answered before TCLAP's parse is built; any other
// command line that reaches it goes through TCLAP's. Both print the same line
// and end with status 0.
TEST(Options, VersionAloneAnswersAsTclapsParseDoes) {
  const std::vector<std::vector<std::string>> lines{
      {"--version"}, {"--version", "-t", "1"}, {"-t", "1", "--version"}, {"--version", "pair.fa"}};
  for (const std::vector<std::string>& words : lines) {
    std::vector<const char*> argv{"vellicor"};
    for (const std::string& word : words) argv.push_back(word.c_str());
    Options options;
    std::ostringstream out;
    EXPECT_EQ(ParseCommandLine(static_cast<int>(argv.size()), argv.data(), options, out),
              std::optional<int>(0))
        << words.size();
    EXPECT_EQ(out.str(), "vellicor " VELLICOR_VERSION "\n") << words.size();
  }
}

// Words TCLAP reads in more than one way: switches joined after one '-', a
// value that looks like an option, a long name that begins another's.
TEST(Options, JoinedSwitchesAndOptionLikeValuesReadAsTclapReadsThem) {
  Options options;
  std::string errors;
  ASSERT_EQ(Parse({"-t", "1", "-va", "-i", "-q", "--align-format", "pair"}, options, errors), std::nullopt)
      << errors;
  EXPECT_TRUE(options.verbose);
  EXPECT_TRUE(options.align);
  EXPECT_EQ(options.input, "-q");
  EXPECT_FALSE(options.quiet);
  EXPECT_EQ(options.alignFormat, "pair");
  EXPECT_EQ(Parse({"-t", "1", "-vv"}, options, errors), std::optional<int>(1));
  EXPECT_NE(errors.find("Argument already set!"), std::string::npos) << errors;
}

// Each option's limits, from the table: the value at a limit is taken, one
// step beyond it is refused with the option's own message.
std::string Written(const OptionRow& row, double value) {
  if (row.type == ValueType::integer) return std::to_string(static_cast<long long>(value));
  std::ostringstream text;
  text << value;
  return text.str();
}

// A command line that gives `row` the value `value`, in a mode it is used in
// and with the options it needs.
std::vector<std::string> Giving(const OptionRow& row, const std::string& value) {
  std::vector<std::string> words;
  if ((row.modes & ModeBit(Mode::temperature)) == 0 || std::string(row.name) == "kbest") {
    words = {"-k", "1"};
  } else {
    words = {"-t", "1"};
  }
  if (row.needs) {
    const OptionRow& needed = *FindOption(std::string("--") + row.needs);
    words.insert(words.end(), {std::string("--") + row.needs,
                               needed.limitText.empty() ? "1" : Written(needed, needed.low)});
  }
  if (std::string(row.name) == "kbest") words.clear();
  words.insert(words.end(), {std::string("--") + row.name, value});
  return words;
}

TEST(OptionTable, EveryLimitTakesItsBoundAndRefusesBeyond) {
  for (const OptionRow* row : AllOptionRows()) {
    if (row->limitText.empty()) continue;
    const double step = row->type == ValueType::integer ? 1.0 : 0.5;
    std::vector<std::pair<double, double>> bounds{{row->low, row->low - step}};
    if (row->high < DBL_MAX) bounds.emplace_back(row->high, row->high + step);
    for (const auto& [inside, outside] : bounds) {
      Options taken, refused;
      std::string errors;
      EXPECT_EQ(Parse(Giving(*row, Written(*row, inside)), taken, errors), std::nullopt)
          << row->name << " " << inside << ": " << errors;
      errors.clear();
      EXPECT_EQ(Parse(Giving(*row, Written(*row, outside)), refused, errors), std::optional<int>(1))
          << row->name << " " << outside;
      EXPECT_EQ(errors.rfind(std::string("vellicor: --") + row->name + " ", 0), 0u) << errors;
    }
  }
}

// An option the mode does not use warns, in table order; one that would
// change what is written is refused. The mode is known before any check:
// --align with --word is refused in temperature mode only, where both are used.
struct ModeCase {
  const char* name;
  std::vector<std::string> words;
  std::optional<int> status;
  std::vector<std::string> messages;  // the warnings, or the error
};

void PrintTo(const ModeCase& c, std::ostream* out) { *out << c.name; }

class ModeChecks : public ::testing::TestWithParam<ModeCase> {};

TEST_P(ModeChecks, WarnOrRefuse) {
  Options options;
  std::string errors;
  EXPECT_EQ(Parse(GetParam().words, options, errors), GetParam().status);
  if (GetParam().status) {
    ASSERT_EQ(GetParam().messages.size(), 1u);
    EXPECT_EQ(errors, GetParam().messages.front() + "\n");
  } else {
    EXPECT_EQ(options.warnings, GetParam().messages);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Options, ModeChecks,
    ::testing::Values(
        ModeCase{"alignWithWordInKBest",
                 {"-k", "3", "-a", "-w", "3"},
                 std::nullopt,
                 {"vellicor: warning: --word is not used in k-best mode"}},
        ModeCase{"alignWithWordInTemperature",
                 {"-t", "1", "-a", "-w", "3"},
                 1,
                 {"vellicor: --align shows gapped alignments; it does not go with --word"}},
        ModeCase{"entropyUsesNoMatrix",
                 {"--entropy", "-s", "pam250", "--open", "3", "-a"},
                 std::nullopt,
                 {"vellicor: warning: --scorematrix is not used in entropy mode",
                  "vellicor: warning: --open is not used in entropy mode",
                  "vellicor: warning: --align is not used in entropy mode"}},
        ModeCase{"minwWithoutWord",
                 {"-t", "1", "--minw", "2"},
                 std::nullopt,
                 {"vellicor: warning: --minw is not used in temperature mode without --word"}},
        ModeCase{"minwAndWordInShuffle",
                 {"--shuffle", "1", "--minw", "2", "-w", "3"},
                 std::nullopt,
                 {"vellicor: warning: --minw is not used in shuffle mode",
                  "vellicor: warning: --word is not used in shuffle mode"}},
        ModeCase{"shufflesOutsideTemperature",
                 {"-k", "1", "--shuffles", "3"},
                 1,
                 {"vellicor: --shuffles needs temperature mode (-t)"}},
        ModeCase{"windowWithoutShuffles",
                 {"-t", "1", "--shuffle-window", "3"},
                 1,
                 {"vellicor: --shuffle-window goes with --shuffles"}},
        ModeCase{
            "plotWithWord",
            {"-t", "1", "-w", "3", "--plot", "p.svg"},
            1,
            {"vellicor: --posterior, --posterior-summary and --plot take the gapped model: not with --word"}},
        ModeCase{"posteriorWithoutName",
                 {"-t", "1", "--posterior", ""},
                 1,
                 {"vellicor: --posterior needs a file name"}}),
    [](const ::testing::TestParamInfo<ModeCase>& test) { return std::string(test.param.name); });

// The command-line fuzz target's dictionary names every option of the table
// the target keeps (it drops those naming files), and no other option.
TEST(OptionTable, FuzzDictionaryNamesEveryOption) {
  std::ifstream dictionary(VELLICOR_FUZZ_DICTIONARY);
  ASSERT_TRUE(dictionary.is_open());
  std::set<std::string> words;
  for (std::string line; std::getline(dictionary, line);) {
    if (line.size() < 2 || line.front() != '"' || line.back() != '"') continue;
    std::string word = line.substr(1, line.size() - 2);
    while (!word.empty() && word.back() == ' ') word.pop_back();
    const bool option =
        word.rfind("--", 0) == 0 || (word.size() == 2 && word[0] == '-' && std::isalpha(word[1]));
    if (option) words.insert(word);
  }
  for (const OptionRow* row : AllOptionRows()) {
    if (row->namesFile) continue;
    EXPECT_EQ(words.count(std::string("--") + row->name), 1u) << row->name;
    words.erase(std::string("--") + row->name);
    words.erase(std::string("-") + row->flag);
  }
  for (const char* own : {"-h", "--help", "--version"}) words.erase(own);
  EXPECT_TRUE(words.empty()) << "not an option: " << *words.begin();
}

}  // namespace
