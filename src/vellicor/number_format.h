#ifndef VELLICOR_VELLICOR_NUMBER_FORMAT_H
#define VELLICOR_VELLICOR_NUMBER_FORMAT_H

// The one home of number formatting, shared by every writer: the stream's
// default format (at most six significant digits, trailing zeros dropped,
// exponent notation only below 1e-4 or from 1e6 on), left-adjusted in a field.
// Not a number is "nan" whatever its sign bit (the stream writes "-nan" for
// the one 0/0 gives).

#include <cmath>
#include <iomanip>
#include <ostream>
#include <sstream>
#include <string>
#include <type_traits>

// Writes `value` left-adjusted in a field of `width` (0: no padding); a
// longer value is written whole.
template <typename Value>
void Field(std::ostream& out, const Value& value, int width = 0) {
  out << std::left << std::setw(width);
  if constexpr (std::is_floating_point_v<Value>) {
    if (std::isnan(value)) {
      out << "nan";
      return;
    }
  }
  out << value;
}

// `value` as Field writes it without padding.
template <typename Value>
std::string FormatNumber(const Value& value) {
  std::ostringstream text;
  Field(text, value);
  return text.str();
}

#endif
