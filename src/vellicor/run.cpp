#include "vellicor/run.h"

#include <sys/stat.h>

#include <fstream>
#include <iostream>
#include <sstream>

#include "vellicor/batch.h"
#include "vellicor/modes.h"
#include "vellicor/output_error.h"
#include "vellicor/pair_reader.h"
#include "vellicor/run_model.h"
#include "vellicor/text_report.h"

namespace {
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
  ReadFastaPair(file, first, second);
  if (file.bad()) throw InputFileError(name, "read error");
}
}  // namespace

int Run(int argc, const char* const* argv, std::istream& in, std::ostream& out) {
  return Run(argc, argv, in, out, std::cerr);
}

int Run(int argc, const char* const* argv, std::istream& in, std::ostream& out, std::ostream& errors) {
  Options options;
  if (const auto status = ParseCommandLine(argc, argv, options, out)) {
    CheckOutput(out);
    return *status;
  }
  const RunModel model(options);
  if (options.Batch() || options.format.value_or(OutputFormat::text) != OutputFormat::text ||
      !options.output.empty()) {
    return RunBatch(options, model, std::vector<std::string>(argv, argv + argc), in, out, errors);
  }

  ProteinSequence first, second;
  if (options.inputGiven) {
    ReadInputFile(options.input, first, second);
  } else {
    ReadFastaPair(in, first, second);
  }

  TextReport report(out);
  if (options.verbose) {
    report.Header(first, second, model);
    report.Algorithms(model);
    CheckOutput(out);
  }
  PairWorkspace workspace;
  report.Result(ComputePair(model, first, second, workspace));
  CheckOutput(out);
  return 0;
}
