#ifndef VELLICOR_OUTPUT_OUTPUT_ERROR_H
#define VELLICOR_OUTPUT_OUTPUT_ERROR_H

// A report that could not be written is a failed run, not a success:
// "vellicor: cannot write output: REASON" (the system's text for the error,
// e.g. "No space left on device").

#include <ostream>
#include <string>

#include "exceptions/exception_base.h"

class OutputError : public ExceptionBase {
 public:
  explicit OutputError(int error);
};

// "vellicor: cannot write output file 'NAME': REASON", for a file named by
// an option (--output, --posterior, ...) that cannot be opened or written;
// `kind` names other files ("plot file").
class OutputFileError : public ExceptionBase {
 public:
  OutputFileError(const std::string& name, int error, const std::string& kind = "output file");
};

// Flushes `out` and throws OutputError when it has failed; call right after
// writing, while errno still holds the reason of the failed write.
void CheckOutput(std::ostream& out);

#endif
