// Fuzz target: the whole program. The first line of the input is the
// command line (split at blanks, at most 16 words), the rest is standard
// input, cut so that the sequences stay short and each run is fast (shorter
// still in k-best mode: see InputLimit). Options and words that name files are dropped:
// the target exercises arguments and input, not the file system; so is "--"
// (see IgnoresTheRest). A run must end with a status, or with one of the
// program's exceptions (the xdouble range errors among them), which `main`
// reports. A completed
// report is checked (CheckReport) and must come out the same a second time.

#include <tclap/Arg.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "exceptions/exception_base.h"
#include "extended_range/xdouble.h"
#include "kbest/kbest_alignments.h"
#include "vellicor/option_table.h"
#include "vellicor/run.h"

namespace {
constexpr std::size_t maxInput = 1200;  // letters of both sequences and headers together
constexpr std::size_t maxWords = 16;

// The option rows say which options name files, take a value or multiply
// a run's work.
bool NamesAFile(const std::string& word) {
  for (const OptionRow* row : AllOptionRows()) {
    if (!row->namesFile) continue;
    // "-ifile" too: TCLAP reads a one-letter option's value joined to it.
    const std::string flag = std::string("-") + row->flag;
    if (word == std::string("--") + row->name || (row->flag[0] != '\0' && word.rfind(flag, 0) == 0))
      return true;
  }
  return false;
}

// The work a run may ask for beyond the input's size: a value that would make
// one run take many seconds (a million shuffles, ten thousand temperatures)
// is cut to a few, so that each run stays within the fuzzer's timeout.
std::string Tamed(const std::string& option, std::string value) {
  const OptionRow* row = FindOption(option);
  if (row == nullptr) return value;
  if (row->fuzzCeiling > 0) {
    const long long given = std::strtoll(value.c_str(), nullptr, 10);
    if (given > row->fuzzCeiling) value = std::to_string(row->fuzzCeiling);
  }
  if (row->type == ValueType::numbers) {
    const std::size_t colon = value.rfind(':');
    if (colon != std::string::npos && std::strtoll(value.c_str() + colon + 1, nullptr, 10) > 4)
      value = value.substr(0, colon + 1) + "4";
    if (std::count(value.begin(), value.end(), ',') > 4) value = value.substr(0, value.find(','));
  }
  return value;
}

// Options whose next word is their value, not a positional file.
bool TakesValue(const std::string& word) {
  const OptionRow* row = FindOption(word);
  return row != nullptr && row->type != ValueType::none;
}

// The k-best engine may reopen the whole matrix for every alignment on a
// repetitive pair, so a run costs up to about K * |first| * |second| cell
// steps, some 2 us each in this build: the input is cut so that
// K * (length / 2)^2 stays within kbestBudget (about half a second).
constexpr double kbestBudget = 2.5e5;
constexpr long long declaredKBest = 100;  // assumed for a value that does not read as a number

std::size_t InputLimit(const std::vector<std::string>& words) {
  long long count = 0;
  for (std::size_t i = 1; i + 1 < words.size(); ++i) {
    if (words[i] != "-k" && words[i] != "--kbest") continue;
    const char* value = words[i + 1].c_str();
    char* end = nullptr;
    const long long given = std::strtoll(value, &end, 10);
    count = std::max(count, end == value ? declaredKBest : given);
  }
  if (count <= 0) return maxInput;
  return std::min(maxInput,
                  static_cast<std::size_t>(2.0 * std::sqrt(kbestBudget / static_cast<double>(count))));
}

// TCLAP keeps "--" (ignore the rest) in a process-wide flag that nothing
// resets: the program parses once per process, but here every later input
// would have its arguments ignored. So the switch is dropped (the golden
// tests cover it), and a flag found set stops the fuzzer rather than let it
// run blind.
bool IgnoresTheRest(const std::string& word) { return word == "--" || word == "--ignore_rest"; }

struct TclapState : TCLAP::Arg {
  static bool Ignoring() { return ignoreRest(); }
};

// Whether the gaps of a completed run cost (the program's defaults 11 and 1):
// a value the program took is a whole int in decimal, which strtoll reads the
// same; anything else failed the run.
bool GapsCost(const std::vector<std::string>& words) {
  long long open = 11, ext = 1;
  for (std::size_t i = 1; i + 1 < words.size(); ++i) {
    if (words[i] == "--open") open = std::strtoll(words[i + 1].c_str(), nullptr, 10);
    if (words[i] == "--ext") ext = std::strtoll(words[i + 1].c_str(), nullptr, 10);
  }
  const auto asInt = [](long long value) {
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
  };
  return KBestAlignments::GapsCost(asInt(open), asInt(ext));
}

// One run on `input`; true when it returned status 0, its report in `report`.
bool RunOnce(const std::vector<const char*>& argv, const std::string& input, std::string& report) {
  std::istringstream in(input);
  std::ostringstream out;
  int status = -1;
  try {
    status = Run(static_cast<int>(argv.size()), argv.data(), in, out);
  } catch (const ExceptionBase&) {
  } catch (const std::bad_alloc&) {
    std::abort();  // bounded inputs must never exhaust memory
  }
  report = out.str();
  return status == 0;
}

// What every completed report must satisfy: whole lines; in temperature and
// shuffle mode at a positive temperature a vellicor not below the optimal
// score (Z holds the optimal alignment's weight exp(score/T), so
// T ln Z >= score), allowing for the six printed digits and for weights that
// round to 1 at huge T (T ln Z then loses its digits: that is the arithmetic,
// not a fault); with --word only a positive best word is sure to be summed.
// In k-best mode rows 1..K whose increments, the alignments' scores, are
// positive and, when every gap costs, never grow. Where gaps earn, long gap
// runs score, alignments may share them (they share no aligned pair), and the
// engine, which keeps only K candidates, can report a better alignment after
// a worse one: a 34-residue sequence against M with --ext -1 and K = 8 gives
// 27, 23, 13, 3, 2, 2, 7, 7, as the engine's arithmetic has it.
void CheckTemperatureRow(std::istream& row) {
  double temperature = 0.0, vellicor = 0.0;
  long long score = 0;
  if (!(row >> temperature >> vellicor >> score)) return;  // inf, nan: nothing to compare
  unsigned wordLength = 0;
  const bool word = static_cast<bool>(row >> wordLength);
  if (!(temperature > 0.0) || !std::isfinite(vellicor) || (word && score <= 0)) return;
  const double tolerance = 5e-6 * std::fabs(vellicor) + 1e-9 * temperature;
  if (vellicor + tolerance < static_cast<double>(score)) std::abort();
}

// The rows end at the report's end, or at the blank line before the
// alignments of --align.
void CheckKBestRows(std::istream& rows, bool gapsCost) {
  long long previousSum = 0, previousScore = 0;
  long long expectedIndex = 1;
  for (std::string line; std::getline(rows, line) && !line.empty(); ++expectedIndex) {
    std::istringstream fields(line);
    long long index = 0, sum = 0;
    std::string rest;
    if (!(fields >> index >> sum) || fields >> rest) std::abort();
    const long long score = sum - previousSum;
    const bool grew = expectedIndex > 1 && score > previousScore;
    if (index != expectedIndex || score <= 0 || (gapsCost && grew)) std::abort();
    previousSum = sum;
    previousScore = score;
  }
}

void CheckReport(const std::string& report, bool gapsCost) {
  if (!report.empty() && report.back() != '\n') std::abort();
  for (const std::string columns : {"#T          vellicor   opt_score\n", "#K          sum_of_kbest\n"}) {
    const std::size_t at = report.find(columns);
    if (at == std::string::npos) continue;
    std::istringstream rows(report.substr(at + columns.size()));
    if (columns[1] == 'T') {
      CheckTemperatureRow(rows);
    } else {
      CheckKBestRows(rows, gapsCost);
    }
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::size_t lineEnd = text.find('\n');
  const std::string commandLine = text.substr(0, lineEnd);
  std::string rest = lineEnd == std::string::npos ? std::string() : text.substr(lineEnd + 1);

  std::vector<std::string> words{"vellicor"};
  std::istringstream split(commandLine);
  bool valueNext = false;
  for (std::string word; split >> word && words.size() <= maxWords;) {
    word = word.c_str();  // what the program sees: an argument ends at a NUL
    if (NamesAFile(word)) {
      split >> word;  // and its value
      continue;
    }
    if (IgnoresTheRest(word)) continue;
    // A positional word names a file (the fuzzer reads only standard input).
    const bool positional = !valueNext && word != "-" && (word.empty() || word[0] != '-');
    if (valueNext) word = Tamed(words.back(), word);
    valueNext = TakesValue(word);
    if (positional) continue;
    words.push_back(word);
  }
  if (rest.size() > InputLimit(words)) rest.resize(InputLimit(words));
  std::vector<const char*> argv;
  for (const std::string& word : words) argv.push_back(word.c_str());

  std::ostringstream usage;
  // TCLAP writes its texts to the standard streams: keep them off the terminal.
  std::streambuf* const standardOut = std::cout.rdbuf(usage.rdbuf());
  std::streambuf* const standardError = std::cerr.rdbuf(usage.rdbuf());
  std::string report;
  const bool completed = RunOnce(argv, rest, report);
  if (TclapState::Ignoring()) std::abort();
  if (completed) {
    CheckReport(report, GapsCost(words));
    // No state survives a run: the same input gives the same bytes again.
    std::string again;
    if (!RunOnce(argv, rest, again) || again != report) std::abort();
  }
  std::cout.rdbuf(standardOut);
  std::cerr.rdbuf(standardError);
  return 0;
}
