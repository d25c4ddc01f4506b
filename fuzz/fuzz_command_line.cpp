// Fuzz target: the whole program. The first line of the input is the
// command line (split at blanks, at most 16 words), the rest is standard
// input, cut so that the sequences stay short and each run is fast. Options
// that name files are dropped: the target exercises arguments and input, not
// the file system. A run must end with a status, or with one of the
// program's exceptions, which `main` reports.

#include <cstddef>
#include <cstdint>
#include <iostream>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "exceptions/exception_base.h"
#include "vellicor/run.h"

namespace {
constexpr std::size_t maxInput = 1200;  // letters of both sequences and headers together
constexpr std::size_t maxWords = 16;

bool NamesAFile(const std::string& word) {
  return word == "-i" || word == "--input" || word.rfind("-i", 0) == 0;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::size_t lineEnd = text.find('\n');
  const std::string commandLine = text.substr(0, lineEnd);
  std::string rest = lineEnd == std::string::npos ? std::string() : text.substr(lineEnd + 1);
  if (rest.size() > maxInput) rest.resize(maxInput);

  std::vector<std::string> words{"vellicor"};
  std::istringstream split(commandLine);
  for (std::string word; split >> word && words.size() <= maxWords;) {
    if (NamesAFile(word)) {
      split >> word;  // and its value
      continue;
    }
    words.push_back(word);
  }
  std::vector<const char*> argv;
  for (const std::string& word : words) argv.push_back(word.c_str());

  std::istringstream in(rest);
  std::ostringstream out, usage;
  // TCLAP writes its texts to the standard streams: keep them off the terminal.
  std::streambuf* const standardOut = std::cout.rdbuf(usage.rdbuf());
  std::streambuf* const standardError = std::cerr.rdbuf(usage.rdbuf());
  try {
    Run(static_cast<int>(argv.size()), argv.data(), in, out);
  } catch (const ExceptionBase&) {
  } catch (const std::bad_alloc&) {
    std::abort();  // bounded inputs must never exhaust memory
  }
  std::cout.rdbuf(standardOut);
  std::cerr.rdbuf(standardError);
  return 0;
}
