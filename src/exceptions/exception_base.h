#ifndef VELLICOR_EXCEPTIONS_EXCEPTION_BASE_H
#define VELLICOR_EXCEPTIONS_EXCEPTION_BASE_H

// Root of every exception the program throws: a plain class holding one line
// of text. Thrown by value, caught by type; not derived from std::exception so
// that `main` can tell the program's own errors from the library's.

#include <iosfwd>
#include <sstream>
#include <string>

class ExceptionBase {
 public:
  ExceptionBase() = default;
  explicit ExceptionBase(std::string text);

  // Replaces the message with the stream's text from its read position up to,
  // not including, the first newline, and at most 1023 characters of it.
  void SetMessage(std::stringstream& stream);

  const std::string& Message() const { return message; }

 protected:
  std::string message;
};

// Writes the message, a line end, and flushes.
std::ostream& operator<<(std::ostream& stream, const ExceptionBase& error);

#endif
