#ifndef VELLICOR_VELLICOR_NUMBER_FORMAT_H
#define VELLICOR_VELLICOR_NUMBER_FORMAT_H

// The one home of number formatting, shared by every writer: the stream's
// default format (at most six significant digits, trailing zeros dropped,
// exponent notation only below 1e-4 or from 1e6 on), left-adjusted in a field.
// Not a number is "nan" whatever its sign bit (the stream writes "-nan" for
// the one 0/0 gives).

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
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

namespace number_format_detail {

// printf's %g of a finite nonzero double whose six significant digits plain
// double arithmetic settles, into `text` (room for 16): the value scaled by
// an exact power of ten (one rounding, at most 2^-53 of it, far below 1e-8)
// so that its six digits are the integer part, rounded to nearest; false
// where that scaled value lies within 1e-8 of halfway between two integers
// (the exact binary value decides those, ties to even) or the power of ten
// is not exact (beyond 10^22). Most values of a report are the first kind;
// the rest take std::to_chars.
inline bool SixDigitsFast(double value, char* text, char*& end) {
  static constexpr double powers[23] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                        1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                        1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  const double magnitude = std::fabs(value);
  if (!(magnitude >= 1e-17 && magnitude < 1e27)) return false;
  // The decimal exponent of the first digit from the binary one, maybe one
  // too low (log10(2) rounded down a little, and the mantissa's own part).
  std::uint64_t bits;
  std::memcpy(&bits, &magnitude, sizeof bits);
  const int binary = static_cast<int>(bits >> 52) - 1023;  // floor(log2 |value|): normal here
  int exponent = (binary * 78913) >> 18;                   // floor(binary * log10(2)) over this range
  double scaled = 0;
  for (int attempt = 0; attempt < 3; ++attempt) {
    const int shift = 5 - exponent;
    if (shift > 22 || shift < -22) return false;
    scaled = shift >= 0 ? magnitude * powers[shift] : magnitude / powers[-shift];
    if (scaled < 100000) {
      --exponent;
    } else if (scaled >= 1000000) {
      ++exponent;
    } else {
      break;
    }
  }
  // A value this close to a power of ten may take the exponent on either
  // side: both round to the same six digits, away from any tie.
  if (!(scaled >= 100000 && scaled < 1000000)) return false;
  const double below = std::floor(scaled);
  if (std::fabs(scaled - below - 0.5) < 1e-8) return false;
  long digits = static_cast<long>(below) + (scaled - below > 0.5 ? 1 : 0);
  if (digits == 1000000) {  // 999999.5 and above: 1.00000 at the next power
    digits = 100000;
    ++exponent;
  }
  char six[6];
  for (int k = 5; k >= 0; --k, digits /= 10) six[k] = static_cast<char>('0' + digits % 10);
  int last = 5;  // the last significant digit, trailing zeros dropped
  while (last > 0 && six[last] == '0') --last;
  char* at = text;
  if (value < 0) *at++ = '-';
  if (exponent >= -4 && exponent < 6) {
    if (exponent >= 0) {
      for (int k = 0; k <= exponent; ++k) *at++ = six[k];
      if (last > exponent) {
        *at++ = '.';
        for (int k = exponent + 1; k <= last; ++k) *at++ = six[k];
      }
    } else {
      *at++ = '0';
      *at++ = '.';
      for (int k = -1; k > exponent; --k) *at++ = '0';
      for (int k = 0; k <= last; ++k) *at++ = six[k];
    }
  } else {
    *at++ = six[0];
    if (last > 0) {
      *at++ = '.';
      for (int k = 1; k <= last; ++k) *at++ = six[k];
    }
    *at++ = 'e';
    *at++ = exponent < 0 ? '-' : '+';
    const int power = exponent < 0 ? -exponent : exponent;
    if (power >= 10)
      *at++ = static_cast<char>('0' + power / 10);
    else
      *at++ = '0';
    *at++ = static_cast<char>('0' + power % 10);
  }
  end = at;
  return true;
}

}  // namespace number_format_detail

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
    char* fastEnd = nullptr;
    if (number_format_detail::SixDigitsFast(value, text, fastEnd)) return std::string(text, fastEnd);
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
