// WordAlignZCertified: the word partition function summed in doubles in time
// O(|s1|·|s2|), and a proof that the value prints as WordAlignZ's.
//
// The sum. On one diagonal with weights w[0..n-1] (rows and columns from 1),
// the counted words ending at p are those of minw + l pairs, 0 <= l <= K =
// maxw' - minw (maxw' = min(maxw, longest diagonal)), that start at 0 or
// later: Z_p = C_p · (1 + S_{p-minw}), C_p the product of the minw weights
// ending at p, S_q the sum over l = 1 .. min(K, q+1) of the products of the
// l weights ending at q. Both are windows sliding along the diagonal, and
// both are found without subtraction by cutting the diagonal into blocks of
// the window's width: a window ends in one block and starts in the one
// before, so it is the product (or the suffix sum) of a suffix of the
// earlier block, formed right to left once per block, joined to a prefix of
// its own, formed left to right. For a segment X the pair P(X) (product) and
// S(X) (sum of the products of its nonempty suffixes) join as
// P(XY) = P(X)·P(Y), S(XY) = S(Y) + P(Y)·S(X). A handful of operations per
// cell, whatever the word sizes.
//
// The bound. Z* is the exact real sum, over the counted words, of the
// product of the stored xdouble weights. Every number below is positive.
//  - WordAlignZ: each word's weight takes at most D - 1 rounded products
//    (D = maxw', its longest word) and the running sum at most N rounded
//    additions (N the number of counted words); normalising scales by powers
//    of two and never rounds, a term dropped next to a sum more than one
//    power of 2^72 larger is below 2^-72 of it, and no mantissa operation
//    leaves the normal doubles (mantissas stay within [2^-108, 2^73]). So
//    every operation is a(1+d) with |d| <= u = 2^-53, and since all terms
//    are positive, Ẑ = Σ word·Π(1+d) with at most D - 1 + N factors:
//    |ln Ẑ - ln Z*| <= -ln(1 - (D + N)·u) <= 1.02·(D + N)·u while
//    (D + N)·u <= 0.01 (beyond, WordAlignZ runs).
//  - The fast sum: the weights are converted to doubles exactly (a weight
//    outside the normal doubles sends the call to WordAlignZ). Each term of
//    the final sum passes through at most 2K + 1 roundings in S, one for the
//    1 +, minw in C, one for the product, then one addition per cell of its
//    diagonal and one per diagonal: c = 2K + minw + 3 + longest + diagonals.
//    The floating-point flags prove that no operation overflowed or
//    underflowed (otherwise WordAlignZ runs), so each is a(1+d) with |d| <= u
//    again and |ln Ẑf - ln Z*| <= 1.02·c·u.
//  - The logarithms: std::log is within one ulp (we allow two). WordAlignZ's
//    log(xdouble) adds ln(m), |ln m| <= 25, and e·ln(2^72) with
//    |e| <= (|ln Ẑ| + 25) / 49.9, three roundings and the one of ln(2^72):
//    within 1e-14 + 4e-16·|ln Ẑ| of ln Ẑ; we allow 1e-13 + 2e-15·(|ln Ẑ| + 1).
//  - So WordAlignZ's logarithm L lies in [lf - G, lf + G], lf = log(Ẑf) as
//    computed, G the sum of the above plus 8u·|lf| for the rounding of lf and
//    of lf ± G. Its result is fl(T·L); fl is monotone, so it lies between
//    fl(T·(lf - G)) and fl(T·(lf + G)), and so does fl(T·lf), which is
//    returned. Rounding to 6 significant digits is monotone too: when both
//    ends print the same (and neither is zero, so that no signed zero can
//    slip between them), every double between them prints that way.
//
// The range errors. With every weight a normal double, a product of at most
// D weights has a binary exponent within ±1024·D, and a sum of N of them adds
// 64 bits at most; the workspace limit of WordAlignZ keeps D·|s2| under 2^28,
// so these stay far inside the range of xdouble (±2^28 powers of 2^72), and
// WordAlignZ can raise no range error but the one of the logarithm when no
// word counts. That case is answered by that same error; every other input
// that could raise one is sent to WordAlignZ itself.

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <vector>

#include "align/word_align.h"
#include "align/word_windows.h"

namespace {

// The weight as a double, exactly, or 0 when it is no normal double.
double NormalDouble(const xdouble& weight) {
  if (weight.mantissa <= 0.0) return 0.0;
  const long long bits = 72LL * weight.exponent + std::ilogb(weight.mantissa);
  if (bits < -1022 || bits > 1023) return 0.0;
  return std::ldexp(weight.mantissa, static_cast<int>(72LL * weight.exponent));
}

// out[p] = sum over l = 1 .. min(width, p + 1) of the product of the l
// weights ending at p, width >= 1; `suffix` holds n values of scratch.
void WindowSuffixSums(const double* w, std::size_t n, std::size_t width, double* out, double* suffix) {
  for (std::size_t start = 0; start < n; start += width) {
    const std::size_t end = std::min(start + width, n);
    double prefixSum = 0.0, prefixProduct = 1.0;
    if (start == 0) {
      for (std::size_t p = 0; p < end; ++p) out[p] = prefixSum = w[p] * (1.0 + prefixSum);
      continue;
    }
    // S and P of w[x .. start - 1], right to left.
    double suffixProduct = w[start - 1];
    suffix[start - 1] = suffixProduct;
    for (std::size_t x = start - 1; x-- > start - width;) {
      suffix[x] = suffix[x + 1] + suffixProduct * w[x];
      suffixProduct = w[x] * suffixProduct;
    }
    const std::size_t joined = std::min(end, start + width - 1);
    for (std::size_t p = start; p < joined; ++p) {
      prefixSum = w[p] * (1.0 + prefixSum);
      prefixProduct = prefixProduct * w[p];
      out[p] = prefixSum + prefixProduct * suffix[p + 1 - width];
    }
    if (joined < end) out[joined] = w[joined] * (1.0 + prefixSum);
  }
}

struct FastSum {
  double z = 0.0;
  double roundings = 0.0;  // c of the bound above
};

// The sum in doubles; 1 <= minw <= widest <= longest.
FastSum SumInDoubles(const Sequence& s1, const Sequence& s2, const std::vector<double>& table,
                     std::size_t tableColumns, std::size_t minw, std::size_t widest) {
  const std::size_t rows = s1.Length(), columns = s2.Length();
  const std::size_t longest = std::min(rows, columns) - 1, extra = widest - minw;
  std::vector<double> w(longest), products(longest), sums(longest), scratch(longest);  // the only allocations
  FastSum sum;
  std::size_t diagonals = 0;
  auto diagonal = [&](std::size_t firstRow, std::size_t firstColumn, std::size_t n) {
    ++diagonals;
    if (n < minw) return;
    for (std::size_t t = 0; t < n; ++t)
      w[t] = table[static_cast<std::size_t>(s1.codes[firstRow + t]) * tableColumns +
                   static_cast<std::size_t>(s2.codes[firstColumn + t])];
    const double* c = w.data();
    if (minw > 1) {
      SlidingFold(w.data(), n, minw, products.data(), scratch.data(),
                  [](double x, double y) { return x * y; });
      c = products.data();
    }
    double z = c[minw - 1];
    if (extra > 0) {
      WindowSuffixSums(w.data(), n, extra, sums.data(), scratch.data());
      for (std::size_t p = minw; p < n; ++p) z = z + c[p] * (1.0 + sums[p - minw]);
    } else {
      for (std::size_t p = minw; p < n; ++p) z = z + c[p];
    }
    sum.z = sum.z + z;
  };
  for (std::size_t row = rows - 1; row >= 1; --row) diagonal(row, 1, std::min(rows - row, columns - 1));
  for (std::size_t column = 2; column < columns; ++column)
    diagonal(1, column, std::min(rows - 1, columns - column));
  sum.roundings = 2.0 * static_cast<double>(extra) + static_cast<double>(minw) + 3.0 +
                  static_cast<double>(longest) + static_cast<double>(diagonals);
  return sum;
}

// %.6g, as a stream prints a double by default.
bool PrintSame(double a, double b) {
  char first[64], second[64];
  std::snprintf(first, sizeof first, "%.6g", a);
  std::snprintf(second, sizeof second, "%.6g", b);
  return std::strcmp(first, second) == 0;
}

}  // namespace

double WordAlignZCertified(const Sequence& s1, const Sequence& s2, const BoltzmannWeight& weights,
                           unsigned minw, unsigned maxw, WordZPaths* paths) {
  WordZPaths ignored;
  WordZPaths& path = paths ? *paths : ignored;
  const std::size_t rows = s1.Length(), columns = s2.Length();
  CheckWordWorkspace(rows, columns, maxw);
  const double temperature = weights.temperature;

  const std::size_t tableRows = weights.rows.size();
  const std::size_t tableColumns = tableRows == 0 ? 0 : weights.rows[0].values.size();
  std::vector<double> table(tableRows * tableColumns);
  bool normal = std::isfinite(temperature);
  for (std::size_t a = 0; a < tableRows; ++a) {
    for (std::size_t b = 0; b < tableColumns; ++b) {
      table[a * tableColumns + b] = NormalDouble(weights.rows[a].values[b]);
      normal = normal && table[a * tableColumns + b] > 0.0;
    }
  }
  if (!normal) {
    ++path.outOfRange;
    return WordAlignZ(s1, s2, weights, minw, maxw);
  }
  const std::size_t longest = std::min(rows, columns) < 2 ? 0 : std::min(rows, columns) - 1;
  if (minw == 0 || minw > maxw || minw > longest) {
    ++path.certified;
    return temperature * log(xdouble());  // no word counts: the logarithm's error, as WordAlignZ raises it
  }
  const std::size_t widest = std::min<std::size_t>(maxw, longest);

  // The flags are the caller's: kept and put back.
  std::fexcept_t callerFlags;
  std::fegetexceptflag(&callerFlags, FE_OVERFLOW | FE_UNDERFLOW);
  std::feclearexcept(FE_OVERFLOW | FE_UNDERFLOW);
  asm volatile("" ::: "memory");  // the sum is not moved before the flags are cleared
  const FastSum sum = SumInDoubles(s1, s2, table, tableColumns, minw, widest);
  double z = sum.z;
  asm volatile("" : "+m"(z)::"memory");  // nor the test of the flags before the sum
  const bool inRange = !std::fetestexcept(FE_OVERFLOW | FE_UNDERFLOW) && std::isfinite(z) && z > 0.0;
  std::fesetexceptflag(&callerFlags, FE_OVERFLOW | FE_UNDERFLOW);
  if (!inRange) {
    ++path.outOfRange;
    return WordAlignZ(s1, s2, weights, minw, maxw);
  }

  constexpr double u = 0x1p-53;
  const double cells = static_cast<double>(rows - 1) * static_cast<double>(columns - 1);
  const double words = cells * static_cast<double>(widest - minw + 1);
  const double exactRoundings = static_cast<double>(widest) + words;
  const double logZ = std::log(z);
  if (exactRoundings * u < 0.01 && sum.roundings * u < 0.01) {
    const double reach = 1.02 * u * (exactRoundings + sum.roundings) + 1e-13 +
                         2e-15 * (std::fabs(logZ) + 1.0) + 8.0 * u * std::fabs(logZ);
    double low = temperature * (logZ - reach), high = temperature * (logZ + reach);
    if (low > high) std::swap(low, high);
    if (std::isfinite(low) && std::isfinite(high) && low != 0.0 && high != 0.0 && PrintSame(low, high)) {
      ++path.certified;
      return temperature * logZ;
    }
  }
  ++path.uncertified;
  return WordAlignZ(s1, s2, weights, minw, maxw);
}
