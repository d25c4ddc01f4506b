#ifndef VELLICOR_VELLICOR_NUMBER_FORMAT_H
#define VELLICOR_VELLICOR_NUMBER_FORMAT_H

// The one home of number formatting, shared by every writer: the stream's
// default format (at most six significant digits, trailing zeros dropped,
// exponent notation only below 1e-4 or from 1e6 on), left-adjusted in a field.

#include <iomanip>
#include <ostream>

// Writes `value` left-adjusted in a field of `width` (0: no padding); a
// longer value is written whole.
template <typename Value>
void Field(std::ostream& out, const Value& value, int width = 0) {
  out << std::left << std::setw(width) << value;
}

#endif
