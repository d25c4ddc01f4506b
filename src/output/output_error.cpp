/*
 * Words a failed write as one line, with the system's text for an error number or "write error"
 * for 0.
 */
#include "output/output_error.h"

#include <cerrno>
#include <cstring>
#include <sstream>

OutputError::OutputError(int error) {
  std::stringstream text;
  text << "vellicor: cannot write output: " << (error != 0 ? std::strerror(error) : "write error");
  SetMessage(text);
}

OutputFileError::OutputFileError(const std::string& name, int error, const std::string& kind) {
  std::stringstream text;
  text << "vellicor: cannot write " << kind << " '" << name
       << "': " << (error != 0 ? std::strerror(error) : "write error");
  SetMessage(text);
}

void CheckOutput(std::ostream& out) {
  // Buffered text may first meet the failing device here, so the state is tested only after the
  // flush.
  out.flush();
  if (!out) throw OutputError(errno);
}
