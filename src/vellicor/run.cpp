#include "vellicor/run.h"

#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "proteinmatrix/protein_matrix.h"
#include "vellicor/fasta_reader.h"
#include "vellicor/modes.h"
#include "vellicor/report.h"

namespace {
// "protein matrix NAME not  valid" (two blanks: scripts match this text).
class UnknownMatrix : public ExceptionBase {
 public:
  explicit UnknownMatrix(const std::string& name) {
    std::stringstream text;
    text << "protein matrix " << name << " not  valid";
    SetMessage(text);
  }
};

// "vellicor: cannot read input file 'NAME': REASON"
class InputFileError : public ExceptionBase {
 public:
  InputFileError(const std::string& name, const char* reason) {
    std::stringstream text;
    text << "vellicor: cannot read input file '" << name << "': " << reason;
    SetMessage(text);
  }
};

void ReadInputFile(const std::string& name, ProteinSequence& first, ProteinSequence& second) {
  // A directory opens as a file stream that reads as empty: refuse it here,
  // so it is never taken for a pair of empty sequences.
  struct stat status {};
  if (::stat(name.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) {
    throw InputFileError(name, "is a directory");
  }
  std::ifstream file(name);
  if (!file.is_open()) throw InputFileError(name, "cannot be opened");
  ReadSequence(file, first, second);
  if (file.bad()) throw InputFileError(name, "read error");
}
}  // namespace

int Run(int argc, const char* const* argv, std::istream& in, std::ostream& out) {
  Options options;
  if (const auto status = ParseCommandLine(argc, argv, options)) return *status;

  ScoreMatrix matrix(proteinAlphabet, proteinAlphabet);
  if (!GetProteinMatrix(options.scoreMatrix, matrix)) throw UnknownMatrix(options.scoreMatrix);

  ProteinSequence first, second;
  if (options.inputGiven) {
    ReadInputFile(options.input, first, second);
  } else {
    ReadSequence(in, first, second);
  }

  if (options.verbose) WriteHeader(out, first, second, options.open, options.ext, options.scoreMatrix);

  const RunInput run{options, matrix, first, second};
  switch (options.mode) {
    case Mode::temperature:
      RunTemperatureMode(run, out);
      break;
    case Mode::kbest:
      RunKBestMode(run, out);
      break;
    case Mode::shuffle:
      RunShuffleMode(run, out);
      break;
    case Mode::entropy:
      RunEntropyMode(run, out);
      break;
  }
  return 0;
}
