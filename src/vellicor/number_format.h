#ifndef VELLICOR_VELLICOR_NUMBER_FORMAT_H
#define VELLICOR_VELLICOR_NUMBER_FORMAT_H

// The one home of number formatting, shared by every writer: the stream's
// default format (at most six significant digits, trailing zeros dropped,
// exponent notation only below 1e-4 or from 1e6 on), left-adjusted in a field.
// Not a number is "nan" whatever its sign bit (the stream writes "-nan" for
// the one 0/0 gives).

#include <charconv>
#include <cmath>
#include <iomanip>
#include <ostream>
#include <sstream>
#include <string>
#include <type_traits>
#include <utility>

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

// `value` as Field writes it without padding. A double is formatted as
// printf's %g, the conversion the stream's default format is defined by (six
// significant digits; "inf", "-inf" alike): by std::to_chars with general
// format and precision 6, which the standard defines as that conversion in
// the C locale, without a stream or stdio's locale and buffer (a search's
// writer formats several numbers per pair, on one thread). Other types
// through one stream per thread, emptied before each number.
template <typename Value>
std::string FormatNumber(const Value& value) {
  if constexpr (std::is_same_v<Value, double>) {
    if (std::isnan(value)) return "nan";
    char text[32];
    const std::to_chars_result end =
        std::to_chars(text, text + sizeof text, value, std::chars_format::general, 6);
    return std::string(text, end.ptr);
  } else {
    thread_local std::ostringstream text;
    text.str(std::string());
    text.clear();
    Field(text, value);
    return text.str();
  }
}

// Whether `a` and `b` print alike (FormatNumber(a) == FormatNumber(b)),
// mostly without formatting: two finite numbers of one sign whose scaled
// values a/10^(d-5), b/10^(d-5) (d the decimal exponent of the larger) round
// to one integer below 10^6 with a margin of 1e-6 (far beyond the scaling's
// rounding, some 1e-9) have the same six significant digits and exponent,
// hence the same text; anything else is settled by formatting both.
inline bool PrintsAlike(double a, double b) {
  if (a == b) return true;
  if (std::isfinite(a) && std::isfinite(b) && a != 0 && b != 0 && (a > 0) == (b > 0)) {
    double low = std::fabs(a), high = std::fabs(b);
    if (low > high) std::swap(low, high);
    const double scale = std::pow(10.0, std::floor(std::log10(high)) - 5);
    const double scaledLow = low / scale, scaledHigh = high / scale;
    if (scaledHigh >= 1e5 && scaledHigh < 1e6 - 1 && scaledLow >= 1e5 &&
        std::floor(scaledLow + 0.5 - 1e-6) == std::floor(scaledHigh + 0.5 + 1e-6))
      return true;
  }
  return FormatNumber(a) == FormatNumber(b);
}

#endif
