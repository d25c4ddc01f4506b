#ifndef VELLICOR_VELLICOR_OUTPUT_ERROR_H
#define VELLICOR_VELLICOR_OUTPUT_ERROR_H

// A report that could not be written is a failed run, not a success:
// "vellicor: cannot write output: REASON" (the system's text for the error,
// e.g. "No space left on device").

#include <ostream>

#include "exceptions/exception_base.h"

class OutputError : public ExceptionBase {
 public:
  explicit OutputError(int error);
};

// Flushes `out` and throws OutputError when it has failed; call right after
// writing, while errno still holds the reason of the failed write.
void CheckOutput(std::ostream& out);

#endif
