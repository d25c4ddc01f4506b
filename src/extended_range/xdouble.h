#ifndef VELLICOR_EXTENDED_RANGE_XDOUBLE_H
#define VELLICOR_EXTENDED_RANGE_XDOUBLE_H

// An extended-range number: a double `mantissa` times B^`exponent`, B = 2^72,
// for partition functions whose sums leave the range of a double. Normal form:
// mantissa 0 with exponent 0, or 2^-36 <= |mantissa| <= 2^36 with
// |exponent| < 2^28. Every operation returns a normal value; scaling is by
// exact powers of two, so normalising never rounds. The printed results depend
// on the exact order of the operations below (which term is dropped, when a
// product is normalised): keep it.
//
// Leaving the range throws XdoubleRangeError with one line ("xdouble:
// overflow", "xdouble: underflow", ...); nothing is printed here.
// Values leave the type only through `log`.
//
// No shared state: safe to use from several threads.

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "exceptions/exception_base.h"

// The error every range fault of the type throws: one line, e.g.
// "xdouble: overflow", which `main` prints with status 8 and a batch run
// reports for the one pair it belongs to.
class XdoubleRangeError : public ExceptionBase {
 public:
  explicit XdoubleRangeError(const char* text) : ExceptionBase(text) {}
};

// Throws XdoubleRangeError{message}: the one failure path of the type, kept
// out of line so that the checks stay cheap in the kernels.
[[noreturn, gnu::cold, gnu::noinline]] inline void XdoubleFatal(const char* message) {
  throw XdoubleRangeError(message);
}

class xdouble {
 public:
  static constexpr double base = 0x1p72;
  static constexpr double inverseBase = 0x1p-72;
  static constexpr double halfBound = 0x1p36;
  static constexpr double inverseHalfBound = 0x1p-36;
  static constexpr std::int32_t exponentLimit = std::int32_t{1} << 28;  // |exponent| stays below

  xdouble() = default;
  // Fatal "double to xdouble conversion: non finite value" for an infinity or a NaN.
  xdouble(double d) : mantissa(d), exponent(0) {
    if (__builtin_expect(!IsFinite(&d), 0)) XdoubleFatal("double to xdouble conversion: non finite value");
    normalize();
  }

  // True exactly for finite values: d - d is NaN for an infinity or a NaN.
  static bool IsFinite(const double* value) { return *value - *value == 0.0; }

  // Fatal "xdouble: overflow" / "xdouble: underflow" for an exponent out of range.
  static void CheckExponent(std::int32_t exponent) {
    if (__builtin_expect(exponent >= exponentLimit, 0)) XdoubleFatal("xdouble: overflow");
    if (__builtin_expect(exponent <= -exponentLimit, 0)) XdoubleFatal("xdouble: underflow");
  }

  // Brings the value into normal form (a NaN mantissa passes unchanged), then
  // checks the exponent range.
  void normalize() {
    if (mantissa == 0.0) {
      exponent = 0;
      return;
    }
    if (mantissa > 0.0) {
      while (__builtin_expect(mantissa < inverseHalfBound, 0)) {
        mantissa *= base;
        --exponent;
      }
      while (__builtin_expect(mantissa > halfBound, 0)) {
        mantissa *= inverseBase;
        ++exponent;
      }
    } else {
      while (__builtin_expect(mantissa > -inverseHalfBound, 0)) {
        mantissa *= base;
        --exponent;
      }
      while (__builtin_expect(mantissa < -halfBound, 0)) {
        mantissa *= inverseBase;
        ++exponent;
      }
    }
    CheckExponent(exponent);
  }

  double mantissa = 0.0;
  std::int32_t exponent = 0;
};

namespace xdouble_detail {
// (mantissa, exponent) normalised; the exponents reaching here are at most
// 2^29 + 1 in magnitude, well inside int32.
inline xdouble Normalised(double mantissa, std::int32_t exponent) {
  xdouble result;
  result.mantissa = mantissa;
  result.exponent = exponent;
  result.normalize();
  return result;
}
}  // namespace xdouble_detail

// ln(2^72), evaluated once with the system logarithm.
inline double LogBound() {
  static const double logBound = std::log(xdouble::base);
  return logBound;
}

// A term smaller than the other by more than one power of B is dropped without
// arithmetic, one power apart it is scaled by 2^-72 and added.
inline xdouble operator+(const xdouble& a, const xdouble& b) {
  if (a.mantissa == 0.0) return b;
  if (b.mantissa == 0.0) return a;
  if (a.exponent == b.exponent) return xdouble_detail::Normalised(a.mantissa + b.mantissa, a.exponent);
  if (a.exponent > b.exponent) {
    if (a.exponent > b.exponent + 1) return a;
    return xdouble_detail::Normalised(a.mantissa + b.mantissa * xdouble::inverseBase, a.exponent);
  }
  if (b.exponent > a.exponent + 1) return b;
  return xdouble_detail::Normalised(a.mantissa * xdouble::inverseBase + b.mantissa, b.exponent);
}

// Two normal mantissas multiply to at most 2^72: the double product cannot overflow.
inline xdouble operator*(const xdouble& a, const xdouble& b) {
  return xdouble_detail::Normalised(a.mantissa * b.mantissa, a.exponent + b.exponent);
}

// z <- z + b*c with the product left unnormalised: whether a side is dropped is
// decided on the product's raw exponent, which can differ from z + (b*c).
inline void AddProduct(xdouble& z, const xdouble& b, const xdouble& c) {
  const double p = b.mantissa * c.mantissa;
  const std::int32_t pe = b.exponent + c.exponent;
  if (p == 0.0) return;
  if (z.mantissa == 0.0) {
    z = xdouble_detail::Normalised(p, pe);
  } else if (z.exponent == pe) {
    z = xdouble_detail::Normalised(z.mantissa + p, pe);
  } else if (z.exponent > pe) {
    if (z.exponent > pe + 1) return;
    z = xdouble_detail::Normalised(z.mantissa + p * xdouble::inverseBase, z.exponent);
  } else if (pe > z.exponent + 1) {
    z = xdouble_detail::Normalised(p, pe);
  } else {
    z = xdouble_detail::Normalised(z.mantissa * xdouble::inverseBase + p, pe);
  }
}

// The most AddProduct(z, b, c) leaves out, relative to the term it keeps,
// for z and c nonzero and normal: it drops a side whose exponent is two or
// more below the other's, and the raw product's mantissa lies within
// [mu * 2^-36, mu * 2^36], mu = |b.mantissa|, so the dropped side is at most
// 2^-72 * max(mu, 1/mu) of the kept one (rounded up here). That is 2^-36 at
// most (a normal b), and far less for a b near 1: the gap weights of a
// partition function at usual temperatures. 0 for b = 0, whose products add 0.
inline double AddProductDropBound(const xdouble& b) {
  const double mu = std::fabs(b.mantissa);
  if (mu == 0.0) return 0.0;
  if (mu >= 1.0) return mu * xdouble::inverseBase;
  return std::min(std::nextafter(xdouble::inverseBase / mu, 1.0), xdouble::inverseHalfBound);
}

// e^v: v is split into k powers of B (k the nearest integer to v / ln B, halves
// up) and a remainder whose exponential lies in [2^-36, 2^36] up to rounding.
// Fatal "xdouble: overflow" for k >= 2^28, "xdouble: underflow" for
// k <= -2^28 (so also for v = +-infinity), and "xdouble: exponential of NaN"
// for a NaN argument, which has no meaning here (a zero score at temperature 0).
inline xdouble ExpToXdouble(double v) {
  if (__builtin_expect(v != v, 0)) XdoubleFatal("xdouble: exponential of NaN");
  const double logBase = LogBound();
  const double y = v / logBase;
  const double k = std::floor(y + 0.5);
  // Compared as doubles, before the conversion to int, which would be
  // undefined out of range.
  if (__builtin_expect(k >= xdouble::exponentLimit, 0)) XdoubleFatal("xdouble: overflow");
  if (__builtin_expect(k <= -xdouble::exponentLimit, 0)) XdoubleFatal("xdouble: underflow");
  return xdouble_detail::Normalised(std::exp((y - k) * logBase), static_cast<std::int32_t>(k));
}

// Natural logarithm, ln(mantissa) + exponent * ln(2^72).
// Fatal "log(xdouble): argument must be positive" for zero or a negative value.
inline double log(const xdouble& a) {
  const double logBound = LogBound();
  if (__builtin_expect(a.mantissa <= 0.0, 0)) XdoubleFatal("log(xdouble): argument must be positive");
  return std::log(a.mantissa) + a.exponent * logBound;
}

#endif
