// WordAlignZCertified: the word partition function summed in doubles (in
// xdouble beyond them) in time O(|s1|·|s2|), two windows sliding along each
// diagonal (the product of the minw weights ending at a cell, and the sum of
// the products of the longer words' extra weights, each joined from a suffix
// of the block before and a prefix of its own), and a proof that the value
// prints as WordAlignZExact's. The proof is
// doc/certified_word_partition_function.md; its bounds (W1) ... (W6) are
// cited below where the code uses them.

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <vector>

#include "align/word/internal/word_align_lanes.h"
#include "align/word/internal/word_windows.h"
#include "align/word/word_align.h"
#include "extended_range/xdouble_positive.h"

namespace {

// The weight as a double, exactly, or 0 when it is no normal double.
double NormalDouble(const xdouble& weight) {
  if (weight.mantissa <= 0.0) return 0.0;
  const long long bits = 72LL * weight.exponent + std::ilogb(weight.mantissa);
  if (bits < -1022 || bits > 1023) return 0.0;
  return std::ldexp(weight.mantissa, static_cast<int>(72LL * weight.exponent));
}

// The arithmetic of the two sums: plain doubles, and xdouble in its positive
// forms (every value here is positive).
inline double Times(double a, double b) { return a * b; }
inline double Plus(double a, double b) { return a + b; }
inline double LogOf(double a) { return std::log(a); }
inline xdouble Times(const xdouble& a, const xdouble& b) { return PositiveProduct(a, b); }
inline xdouble Plus(const xdouble& a, const xdouble& b) { return PositiveSum(a, b); }
inline double LogOf(const xdouble& a) { return log(a); }

// out[p] = sum over l = 1 .. min(width, p + 1) of the product of the l
// weights ending at p, width >= 1; `suffix` holds n values of scratch.
template <typename Number>
void WindowSuffixSums(const Number* w, std::size_t n, std::size_t width, Number* out, Number* suffix) {
  const Number one(1.0);
  for (std::size_t start = 0; start < n; start += width) {
    const std::size_t end = std::min(start + width, n);
    Number prefixSum(0.0), prefixProduct(1.0);
    if (start == 0) {
      for (std::size_t p = 0; p < end; ++p) out[p] = prefixSum = Times(w[p], Plus(one, prefixSum));
      continue;
    }
    // S and P of w[x .. start - 1], right to left.
    Number suffixProduct = w[start - 1];
    suffix[start - 1] = suffixProduct;
    for (std::size_t x = start - 1; x-- > start - width;) {
      suffix[x] = Plus(suffix[x + 1], Times(suffixProduct, w[x]));
      suffixProduct = Times(w[x], suffixProduct);
    }
    const std::size_t joined = std::min(end, start + width - 1);
    for (std::size_t p = start; p < joined; ++p) {
      prefixSum = Times(w[p], Plus(one, prefixSum));
      prefixProduct = Times(prefixProduct, w[p]);
      out[p] = Plus(prefixSum, Times(prefixProduct, suffix[p + 1 - width]));
    }
    if (joined < end) out[joined] = Times(w[joined], Plus(one, prefixSum));
  }
}

// c of (W2).
double Roundings(std::size_t extra, std::size_t minw, std::size_t longest, std::size_t diagonals) {
  return 2.0 * static_cast<double>(extra) + static_cast<double>(minw) + 3.0 + static_cast<double>(longest) +
         static_cast<double>(diagonals);
}

template <typename Number>
struct FastSum {
  Number z = Number(0.0);
  double roundings = 0.0;  // c of (W2)
};

// The sum over every diagonal; 1 <= minw <= widest <= longest.
template <typename Number>
FastSum<Number> SumWords(const Sequence& s1, const Sequence& s2, const std::vector<Number>& table,
                         std::size_t tableColumns, std::size_t minw, std::size_t widest) {
  const std::size_t rows = s1.Length(), columns = s2.Length();
  const std::size_t longest = std::min(rows, columns) - 1, extra = widest - minw;
  std::vector<Number> w(longest), products(longest), sums(longest), scratch(longest);  // the only allocations
  const Number one(1.0);
  FastSum<Number> sum;
  std::size_t diagonals = 0;
  auto diagonal = [&](std::size_t firstRow, std::size_t firstColumn, std::size_t n) {
    ++diagonals;
    if (n < minw) return;
    for (std::size_t t = 0; t < n; ++t)
      w[t] = table[static_cast<std::size_t>(s1.codes[firstRow + t]) * tableColumns +
                   static_cast<std::size_t>(s2.codes[firstColumn + t])];
    const Number* c = w.data();
    if (minw > 1) {
      SlidingFold(w.data(), n, minw, products.data(), scratch.data(),
                  [](const Number& x, const Number& y) { return Times(x, y); });
      c = products.data();
    }
    Number z = c[minw - 1];
    if (extra > 0) {
      WindowSuffixSums(w.data(), n, extra, sums.data(), scratch.data());
      for (std::size_t p = minw; p < n; ++p) z = Plus(z, Times(c[p], Plus(one, sums[p - minw])));
    } else {
      for (std::size_t p = minw; p < n; ++p) z = Plus(z, c[p]);
    }
    sum.z = Plus(sum.z, z);
  };
  for (std::size_t row = rows - 1; row >= 1; --row) diagonal(row, 1, std::min(rows - row, columns - 1));
  for (std::size_t column = 2; column < columns; ++column)
    diagonal(1, column, std::min(rows - 1, columns - column));
  sum.roundings = Roundings(extra, minw, longest, diagonals);
  return sum;
}

// The sum in doubles, or false when an operation overflowed or underflowed.
// From the lanes when given: they form each of the scalar sum's operations
// on the same operands, and more whose results they drop, so clear flags
// prove the scalar sum's as well; raised ones may come from the dropped
// operations alone, and the scalar sum settles it.
bool SumInDoubles(vellicor_word_align::WordZLaneKernel lanes, const Sequence& s1, const Sequence& s2,
                  const std::vector<double>& table, std::size_t tableColumns, std::size_t minw,
                  std::size_t widest, FastSum<double>& sum) {
  // The flags are the caller's: kept and put back.
  std::fexcept_t callerFlags;
  std::fegetexceptflag(&callerFlags, FE_OVERFLOW | FE_UNDERFLOW);
  bool inRange = false;
  if (lanes) {
    std::feclearexcept(FE_OVERFLOW | FE_UNDERFLOW);
    asm volatile("" ::: "memory");  // the sum is not moved before the flags are cleared
    const std::size_t rows = s1.Length(), columns = s2.Length(), longest = std::min(rows, columns) - 1;
    const std::size_t tableRows = tableColumns == 0 ? 0 : table.size() / tableColumns;
    sum.z = lanes(s1.codes.data(), rows, s2.codes.data(), columns, table.data(), tableRows, tableColumns,
                  minw, widest);
    asm volatile("" : "+m"(sum.z)::"memory");  // nor the test of the flags before the sum
    sum.roundings = Roundings(widest - minw, minw, longest, rows - 1 + columns - 2);
    inRange = !std::fetestexcept(FE_OVERFLOW | FE_UNDERFLOW) && std::isfinite(sum.z) && sum.z > 0.0;
  }
  if (!inRange) {
    std::feclearexcept(FE_OVERFLOW | FE_UNDERFLOW);
    asm volatile("" ::: "memory");
    sum = SumWords(s1, s2, table, tableColumns, minw, widest);
    asm volatile("" : "+m"(sum.z)::"memory");
    inRange = !std::fetestexcept(FE_OVERFLOW | FE_UNDERFLOW) && std::isfinite(sum.z) && sum.z > 0.0;
  }
  std::fesetexceptflag(&callerFlags, FE_OVERFLOW | FE_UNDERFLOW);
  return inRange;
}

// %.6g, as a stream prints a double by default (W5).
bool PrintSame(double a, double b) {
  char first[64], second[64];
  std::snprintf(first, sizeof first, "%.6g", a);
  std::snprintf(second, sizeof second, "%.6g", b);
  return std::strcmp(first, second) == 0;
}

// T·ln Z from the fast sum when the bound settles its printed digits; false
// otherwise. `logZ` is the computed ln Ẑf, within `logError` of the real one
// (W3).
bool Settle(double logZ, double logError, double fastRoundings, double exactRoundings, double temperature,
            double& value) {
  constexpr double u = 0x1p-53;
  // (W1) and (W2) hold while both counts of roundings stay below 0.01/u.
  if (!(exactRoundings * u < 0.01 && fastRoundings * u < 0.01) || !std::isfinite(logZ)) return false;
  // G of (W4).
  const double reach = 1.02 * u * (exactRoundings + fastRoundings) + 1e-13 + 2e-15 * (std::fabs(logZ) + 1.0) +
                       logError + 4.0 * u * std::fabs(logZ);
  double low = temperature * (logZ - reach), high = temperature * (logZ + reach);
  if (low > high) std::swap(low, high);
  if (!std::isfinite(low) || !std::isfinite(high) || low == 0.0 || high == 0.0 || !PrintSame(low, high))
    return false;
  value = temperature * logZ;
  return true;
}

}  // namespace

double vellicor_word_align::WordAlignZCertifiedUsing(WordZLaneKernel lanes, const Sequence& s1,
                                                     const Sequence& s2, const BoltzmannWeight& weights,
                                                     unsigned minw, unsigned maxw, WordZPaths* paths) {
  WordZPaths ignored;
  WordZPaths& path = paths ? *paths : ignored;
  const std::size_t rows = s1.Length(), columns = s2.Length();
  CheckWordWorkspace(rows, columns, maxw);
  const double temperature = weights.temperature;
  const std::size_t longest = std::min(rows, columns) < 2 ? 0 : std::min(rows, columns) - 1;
  const std::size_t depth = std::min<std::size_t>(maxw, longest);  // WordAlignZExact's longest product

  // Binary exponents of the weights: |log2 w| <= magnitude.
  const std::size_t tableRows = weights.rows.size();
  const std::size_t tableColumns = tableRows == 0 ? 0 : weights.rows[0].values.size();
  std::vector<xdouble> extended(tableRows * tableColumns);
  std::vector<double> table(extended.size());
  bool normal = true;
  long long magnitude = 0;
  for (std::size_t a = 0; a < tableRows; ++a) {
    for (std::size_t b = 0; b < tableColumns; ++b) {
      const xdouble& weight = weights.rows[a].values[b];
      extended[a * tableColumns + b] = weight;
      table[a * tableColumns + b] = NormalDouble(weight);
      normal = normal && table[a * tableColumns + b] > 0.0;
      const long long bits = weight.mantissa > 0.0 ? 72LL * weight.exponent + std::ilogb(weight.mantissa) : 0;
      magnitude = std::max(magnitude, std::abs(bits) + 1);
    }
  }
  // WordAlignZExact raises no range error when every product of up to `depth`
  // weights, and a sum of fewer than 2^128 of them, stays 200 bits inside
  // the range of xdouble (W6).
  const double rangeBits = 72.0 * (xdouble::exponentLimit - 2);
  const bool inXdoubleRange =
      std::isfinite(temperature) &&
      static_cast<double>(magnitude) * static_cast<double>(depth + 1) + 328.0 < rangeBits;
  if (!inXdoubleRange) {
    ++path.outOfRange;
    return WordAlignZExact(s1, s2, weights, minw, maxw);
  }
  if (minw == 0 || minw > maxw || minw > longest) {
    ++path.certified;
    return temperature *
           log(xdouble());  // no word counts: the logarithm's error, as WordAlignZExact raises it
  }
  const std::size_t widest = depth;

  const double cells = static_cast<double>(rows - 1) * static_cast<double>(columns - 1);
  const double words = cells * static_cast<double>(widest - minw + 1);
  const double exactRoundings = static_cast<double>(widest) + words;  // D + N (W1)
  double value = 0.0;
  FastSum<double> sum;
  if (normal && SumInDoubles(lanes, s1, s2, table, tableColumns, minw, widest, sum)) {
    const double logZ = std::log(sum.z);  // within 2 ulps
    if (Settle(logZ, 4.0 * 0x1p-53 * std::fabs(logZ), sum.roundings, exactRoundings, temperature, value)) {
      ++path.certified;
      return value;
    }
    ++path.uncertified;
    return WordAlignZExact(s1, s2, weights, minw, maxw);
  }
  // Beyond the doubles: the same sum in xdouble, whose range the condition
  // above leaves it no way to leave.
  const FastSum<xdouble> wide = SumWords(s1, s2, extended, tableColumns, minw, widest);
  const double logZ = LogOf(wide.z);
  if (Settle(logZ, 1e-13 + 2e-15 * (std::fabs(logZ) + 1.0), wide.roundings, exactRoundings, temperature,
             value)) {
    ++path.extended;
    return value;
  }
  ++path.uncertified;
  return WordAlignZExact(s1, s2, weights, minw, maxw);
}

double WordAlignZCertifiedScalar(const Sequence& s1, const Sequence& s2, const BoltzmannWeight& weights,
                                 unsigned minw, unsigned maxw, WordZPaths* paths) {
  return vellicor_word_align::WordAlignZCertifiedUsing(nullptr, s1, s2, weights, minw, maxw, paths);
}
