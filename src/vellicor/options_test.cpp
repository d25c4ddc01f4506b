#include "vellicor/options.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "exceptions/exception_base.h"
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

}  // namespace
