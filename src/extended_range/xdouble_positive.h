#ifndef VELLICOR_EXTENDED_RANGE_XDOUBLE_POSITIVE_H
#define VELLICOR_EXTENDED_RANGE_XDOUBLE_POSITIVE_H

// operator+, operator* and AddProduct of xdouble for operands that are zero or
// normal and positive, as every weight and sum of a partition function is:
// each returns exactly the value (and reaches exactly the fatal range errors)
// of the general operation, with less work. A positive sum is at least its
// larger term, so it can only grow past 2^36, once; a product of two normal
// mantissas lies in [2^-72, 2^72], so one scaling either way normalises it,
// and so does the sum of a raw product and a term scaled down by B. Only a
// changed exponent can leave the range.
//
// A negative or unnormalised operand gives a wrong result: use the general
// operations for those.

#include <cstdint>

#include "extended_range/xdouble.h"

namespace xdouble_positive_detail {

inline xdouble Made(double mantissa, std::int32_t exponent) {
  xdouble result;
  result.mantissa = mantissa;
  result.exponent = exponent;
  return result;
}

// `mantissa` at least 2^-36 and at most 2^73.
inline xdouble FromSum(double mantissa, std::int32_t exponent) {
  if (__builtin_expect(mantissa > xdouble::halfBound, 0)) {
    mantissa *= xdouble::inverseBase;
    ++exponent;
    xdouble::CheckExponent(exponent);
  }
  return Made(mantissa, exponent);
}

// `mantissa` positive, in [2^-72, 2^73]; `exponent` not yet checked.
inline xdouble FromProduct(double mantissa, std::int32_t exponent) {
  if (__builtin_expect(mantissa < xdouble::inverseHalfBound, 0)) {
    mantissa *= xdouble::base;
    --exponent;
  } else if (__builtin_expect(mantissa > xdouble::halfBound, 0)) {
    mantissa *= xdouble::inverseBase;
    ++exponent;
  }
  xdouble::CheckExponent(exponent);
  return Made(mantissa, exponent);
}

}  // namespace xdouble_positive_detail

// a + b, as operator+.
inline xdouble PositiveSum(const xdouble& a, const xdouble& b) {
  using xdouble_positive_detail::FromSum;
  if (a.mantissa == 0.0) return b;
  if (b.mantissa == 0.0) return a;
  if (a.exponent == b.exponent) return FromSum(a.mantissa + b.mantissa, a.exponent);
  if (a.exponent > b.exponent) {
    if (a.exponent > b.exponent + 1) return a;
    return FromSum(a.mantissa + b.mantissa * xdouble::inverseBase, a.exponent);
  }
  if (b.exponent > a.exponent + 1) return b;
  return FromSum(a.mantissa * xdouble::inverseBase + b.mantissa, b.exponent);
}

// a * b, as operator*.
inline xdouble PositiveProduct(const xdouble& a, const xdouble& b) {
  if (a.mantissa == 0.0 || b.mantissa == 0.0) return xdouble();
  return xdouble_positive_detail::FromProduct(a.mantissa * b.mantissa, a.exponent + b.exponent);
}

// z <- z + b*c, as AddProduct: the product stays raw until it is added.
inline void AddPositiveProduct(xdouble& z, const xdouble& b, const xdouble& c) {
  using xdouble_positive_detail::FromProduct;
  using xdouble_positive_detail::FromSum;
  const double p = b.mantissa * c.mantissa;
  const std::int32_t pe = b.exponent + c.exponent;
  if (p == 0.0) return;
  if (z.mantissa == 0.0) {
    z = FromProduct(p, pe);
  } else if (z.exponent == pe) {
    z = FromSum(z.mantissa + p, pe);
  } else if (z.exponent > pe) {
    if (z.exponent > pe + 1) return;
    z = FromSum(z.mantissa + p * xdouble::inverseBase, z.exponent);
  } else if (pe > z.exponent + 1) {
    z = FromProduct(p, pe);
  } else {
    // A raw product p may lie below 2^-36: the sum can need scaling up.
    z = FromProduct(z.mantissa * xdouble::inverseBase + p, pe);
  }
}

#endif
