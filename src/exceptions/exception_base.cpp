/*
 * Stores one line of text as an error's message and writes it out; SetMessage overwrites whatever
 * the constructor stored.
 */
#include "exceptions/exception_base.h"

#include <ostream>
#include <utility>

namespace {
constexpr std::size_t maxMessageLength = 1023;  // one line, bounded whatever the input
}

ExceptionBase::ExceptionBase(std::string text) : message(std::move(text)) {}

void ExceptionBase::SetMessage(std::stringstream& stream) {
  // An empty or used-up stream leaves this empty, clearing the old message.
  std::string line;
  std::getline(stream, line);
  if (line.size() > maxMessageLength) line.resize(maxMessageLength);
  message = std::move(line);
}

std::ostream& operator<<(std::ostream& stream, const ExceptionBase& error) {
  return stream << error.Message() << std::endl;
}
