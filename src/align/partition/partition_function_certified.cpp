// The vellicor T*ln Z certified to print as the exact kernel's value.
//
// The fast sweep: the recurrence of partition_recurrence.h over plain
// doubles, each row in units of its own power of two, striped over `lanes`
// lanes, a carry per segment added to the segment's cells only while it
// still matters; then a proven bound on its distance to the exact value, and
// the value only when both ends of that interval print alike. The proof is
// doc/certified_partition_function.md; its bounds (B1) ... (B10) are cited
// below where the code uses them.

#include <algorithm>
#include <cfenv>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include "align/internal/simd_targets.h"
#include "align/partition/internal/target_lanes_testing.h"
#include "align/partition/internal/upper_sweep_testing.h"
#include "align/partition/partition_function.h"
#include "align/partition/partition_recurrence.h"

namespace {

typedef double Quad __attribute__((vector_size(32)));
typedef double Oct __attribute__((vector_size(64)));
// One lane: the sweep that the target-lane sweep repeats in each of its
// lanes, built as the reference that sweep is tested against.
typedef double Single __attribute__((vector_size(8)));

// `count` lanes as vectors of `Vector`: eight as two of four (one AVX2
// register each where the target has it), sixteen as two of eight (AVX-512).
template <typename Vector, int count>
struct Lanes {
  static constexpr int lanes = count;
  static constexpr int width = sizeof(Vector) / sizeof(double);
  static constexpr int parts = count / width;
  Vector part[parts];
  double operator[](int k) const { return part[k / width][k % width]; }
};
// Each operation part by part; the loops unroll.
template <typename V, int N>
__attribute__((always_inline)) inline Lanes<V, N> operator+(const Lanes<V, N>& a, const Lanes<V, N>& b) {
  Lanes<V, N> result;
  for (int q = 0; q < Lanes<V, N>::parts; ++q) result.part[q] = a.part[q] + b.part[q];
  return result;
}
template <typename V, int N>
__attribute__((always_inline)) inline Lanes<V, N> operator*(const Lanes<V, N>& a, const Lanes<V, N>& b) {
  Lanes<V, N> result;
  for (int q = 0; q < Lanes<V, N>::parts; ++q) result.part[q] = a.part[q] * b.part[q];
  return result;
}
template <typename V, int N>
__attribute__((always_inline)) inline Lanes<V, N> operator+(double a, const Lanes<V, N>& b) {
  Lanes<V, N> result;
  for (int q = 0; q < Lanes<V, N>::parts; ++q) result.part[q] = a + b.part[q];
  return result;
}
template <typename V, int N>
__attribute__((always_inline)) inline Lanes<V, N> operator*(double a, const Lanes<V, N>& b) {
  Lanes<V, N> result;
  for (int q = 0; q < Lanes<V, N>::parts; ++q) result.part[q] = a * b.part[q];
  return result;
}
template <typename V, int N>
__attribute__((always_inline)) inline Lanes<V, N> operator*(const Lanes<V, N>& a, double b) {
  return b * a;
}
// One vector for every part: the constants of the row pass, one register
// each however many parts (the AVX2 build has sixteen registers only).
template <typename V, int N>
__attribute__((always_inline)) inline Lanes<V, N> operator+(const V& a, const Lanes<V, N>& b) {
  Lanes<V, N> result;
  for (int q = 0; q < Lanes<V, N>::parts; ++q) result.part[q] = a + b.part[q];
  return result;
}
template <typename V, int N>
__attribute__((always_inline)) inline Lanes<V, N> operator*(const V& a, const Lanes<V, N>& b) {
  Lanes<V, N> result;
  for (int q = 0; q < Lanes<V, N>::parts; ++q) result.part[q] = a * b.part[q];
  return result;
}
// True when some lane of `a` exceeds the same lane of `b`; `vector` where
// the build has AVX2 (and AVX-512 for vectors of eight), whose mask tests
// take one instruction where the plain form takes one per lane.
template <bool vector, typename V, int N>
__attribute__((always_inline)) inline bool AnyGreater(const Lanes<V, N>& a, const Lanes<V, N>& b) {
#if !defined(__clang__)
  if constexpr (vector && sizeof(V) == 64) {
    // Without AVX-512DQ a compare has no vector result: into mask registers.
    static_assert(Lanes<V, N>::parts <= 2);
    bool any;
    if constexpr (Lanes<V, N>::parts == 1) {
      asm("vcmppd $0x1e, %2, %1, %%k1\n\t"
          "kortestw %%k1, %%k1\n\t"
          "setnz %0"
          : "=r"(any)
          : "v"(a.part[0]), "v"(b.part[0])
          : "k1", "cc");
      return any;
    }
    asm("vcmppd $0x1e, %2, %1, %%k1\n\t"  // k1 = a > b, lane by lane (false for NaN)
        "vcmppd $0x1e, %4, %3, %%k2\n\t"
        "kortestw %%k1, %%k2\n\t"
        "setnz %0"
        : "=r"(any)
        : "v"(a.part[0]), "v"(b.part[0]), "v"(a.part[1]), "v"(b.part[1])
        : "k1", "k2", "cc");
    return any;
  }
#endif
  auto greater = a.part[0] > b.part[0];
  for (int q = 1; q < Lanes<V, N>::parts; ++q) greater |= a.part[q] > b.part[q];
#if !defined(__clang__)
  if constexpr (vector && sizeof(V) >= 32) {
    int bits;
    asm("vmovmskpd %1, %0" : "=r"(bits) : "x"(greater));
    return bits != 0;
  }
#endif
  long long any = 0;
  for (int k = 0; k < Lanes<V, N>::width; ++k) any |= greater[k];
  return any != 0;
}

// a*b + c: one rounding in the fused builds (FMA), two in the portable one;
// the bound counts two, so it covers both.
template <bool fused, typename V, int N>
__attribute__((always_inline)) inline Lanes<V, N> MulAdd(const Lanes<V, N>& a, const Lanes<V, N>& b,
                                                         const Lanes<V, N>& c) {
  if constexpr (fused && sizeof(V) == sizeof(double)) {
    // One lane: the library's fma, one rounding wherever it runs.
    Lanes<V, N> result;
    result.part[0][0] = std::fma(a.part[0][0], b.part[0][0], c.part[0][0]);
    return result;
  } else if constexpr (fused) {
#if defined(__clang__)
    // clang fuses the contracted form where the function it is inlined into
    // has FMA (the fuzz builds).
#pragma clang fp contract(on)
    Lanes<V, N> result;
    for (int q = 0; q < Lanes<V, N>::parts; ++q) result.part[q] = a.part[q] * b.part[q] + c.part[q];
    return result;
#else
    // Spelled as the instruction: the intrinsics would need the FMA target
    // on every function that inlines this one, the portable build's too.
    // With AVX-512's 32 registers each part through a plain vector: an asm
    // operand inside the aggregate keeps GCC from holding the result in
    // registers (it stores it aside, which with AVX2's 16 is the better
    // spill).
    Lanes<V, N> result = c;
    for (int q = 0; q < Lanes<V, N>::parts; ++q) {
      if constexpr (sizeof(V) == 64) {
        V part = c.part[q];
        asm("vfmadd231pd %1, %2, %0" : "+v"(part) : "v"(b.part[q]), "v"(a.part[q]));
        result.part[q] = part;
      } else {
        asm("vfmadd231pd %1, %2, %0" : "+v"(result.part[q]) : "v"(b.part[q]), "v"(a.part[q]));
      }
    }
    return result;
#endif
  } else {
    return a * b + c;
  }
}
// The same with one vector for every part of a.
template <bool fused, typename V, int N>
__attribute__((always_inline)) inline Lanes<V, N> MulAdd(const V& a, const Lanes<V, N>& b,
                                                         const Lanes<V, N>& c) {
  Lanes<V, N> all;
  for (int q = 0; q < Lanes<V, N>::parts; ++q) all.part[q] = a;
  return MulAdd<fused>(all, b, c);
}
// Every lane `value`: the constants of the loops, set once before them
// (the portable build would set them through memory at every use).
template <typename L>
__attribute__((always_inline)) inline L Splat(double value) {
  L result;
  for (int q = 0; q < L::parts; ++q)
    for (int k = 0; k < L::width; ++k) result.part[q][k] = value;
  return result;
}
template <bool fused>
__attribute__((always_inline)) inline double MulAdd(double a, double b, double c) {
  if constexpr (fused) {
    return std::fma(a, b, c);  // one instruction in the FMA builds
  } else {
    return a * b + c;
  }
}

constexpr double unitRoundoff = 0x1p-53;
constexpr double negligible = 0x1p-60;  // a correction this far below its cell is dropped
constexpr int weightLimit = 1000;       // weights and units within 2^+-1000
// A row's match sum from 2^(target - 16) to 2^(target + 300) units keeps the
// unit, and a new unit puts the sum at 2^target: few rows pay the scaling,
// and the unit stands far below the row's values, whose flushed values are
// then small against them (B4) (B5). The target is as high as the next
// row's growth allows (RowTarget), at most 2^600.
constexpr int quietMin = 16, quietMax = 300, targetMax = 600;
constexpr long long unitLimit = 1 << 20;  // units far inside the exact kernel's range

struct SweepResult {
  bool valid = false;
  double lnZ = 0;             // ln Z_f
  long long topUnit = 0;      // the largest row unit (exponent) of the sweep, at least 0
  long long tinyCarries = 0;  // carries below 2^-1000 of their row's unit (possibly flushed)
  long long lostOnes = 0;     // rows whose 1 lies below 2^-1000 units
};

// `in` moved up one lane, lane 0 zero: the values of the column before each
// segment's first.
__attribute__((always_inline)) inline Lanes<Quad, 8> ShiftLanes(const Lanes<Quad, 8>& in) {
  const Quad zero = {0, 0, 0, 0};
  const Quad& low = in.part[0];
  const Quad& high = in.part[1];
#if defined(__clang__)  // the same shuffles, in clang's spelling (the fuzz builds)
  return {{__builtin_shufflevector(low, zero, 4, 0, 1, 2), __builtin_shufflevector(low, high, 3, 4, 5, 6)}};
#else
  typedef long long QuadIndex __attribute__((vector_size(32)));
  const QuadIndex lowIndex = {4, 0, 1, 2}, highIndex = {3, 4, 5, 6};
  return {{__builtin_shuffle(low, zero, lowIndex), __builtin_shuffle(low, high, highIndex)}};
#endif
}
__attribute__((always_inline)) inline Lanes<Oct, 16> ShiftLanes(const Lanes<Oct, 16>& in) {
  const Oct zero = {0, 0, 0, 0, 0, 0, 0, 0};
  const Oct& low = in.part[0];
  const Oct& high = in.part[1];
#if defined(__clang__)
  return {{__builtin_shufflevector(low, zero, 8, 0, 1, 2, 3, 4, 5, 6),
           __builtin_shufflevector(low, high, 7, 8, 9, 10, 11, 12, 13, 14)}};
#else
  typedef long long OctIndex __attribute__((vector_size(64)));
  const OctIndex lowIndex = {8, 0, 1, 2, 3, 4, 5, 6}, highIndex = {7, 8, 9, 10, 11, 12, 13, 14};
  return {{__builtin_shuffle(low, zero, lowIndex), __builtin_shuffle(low, high, highIndex)}};
#endif
}

__attribute__((always_inline)) inline Lanes<Single, 1> ShiftLanes(const Lanes<Single, 1>&) { return {}; }

// `in` moved up `by` lanes, the lowest `by` lanes zero (GCC's shuffles; the
// index vectors are constants once the template is instantiated).
typedef long long QuadIndex __attribute__((vector_size(32)));
typedef long long OctIndex __attribute__((vector_size(64)));
template <int by, typename V, int N>
__attribute__((always_inline)) inline Lanes<V, N> ShiftBy(const Lanes<V, N>& in) {
  using Index = std::conditional_t<sizeof(V) == 32, QuadIndex, OctIndex>;
  constexpr int width = Lanes<V, N>::width;
  Lanes<V, N> result;
  const V zero = {};
  for (int q = Lanes<V, N>::parts - 1; q >= 0; --q) {
    const int whole = by / width, rest = by % width;  // whole parts, then lanes within one
    const int from = q - whole;
    if (from < 0) {
      result.part[q] = zero;
      continue;
    }
    Index index;
    for (int k = 0; k < width; ++k) index[k] = width + k - rest;  // from `from - 1` below width
    const V& below = from > 0 ? in.part[from - 1] : zero;
    result.part[q] = __builtin_shuffle(below, in.part[from], index);
  }
  return result;
}

// Room for at least `count` doubles in `buffer`, which only grows: its
// contents are dead between calls, and a vector cut to each call's size and
// grown again zeroes the difference every time (a search's groups come in
// rising lengths, run after run).
inline void EnsureRoom(std::vector<double>& buffer, std::size_t count) {
  if (buffer.size() < count) buffer.resize(count);
}

// The binary exponent of a positive double, floor(log2 x) for a normal one;
// -1023 for zero and subnormals (an upper bound of floor(log2 x) there).
inline int ExponentOf(double x) {
  std::uint64_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  return static_cast<int>(bits >> 52) - 1023;
}

// 2^e, exactly, for -1022 <= e <= 1023.
inline double PowerOfTwo(int e) {
  const std::uint64_t bits = static_cast<std::uint64_t>(e + 1023) << 52;
  double d;
  std::memcpy(&d, &bits, sizeof d);
  return d;
}

// frexp without the library call for normal values.
inline double Fraction(double x, int& e) {
  const int top = ExponentOf(x);
  if (top < -1000 || top > 1000) return std::frexp(x, &e);
  e = top + 1;
  return x * PowerOfTwo(-e);
}

// An xdouble weight as a double, exactly, or false when it lies outside
// [2^-weightLimit, 2^weightLimit] (or is not positive): (B10).
bool ToDouble(const xdouble& x, double& out) {
  if (!(x.mantissa > 0)) return false;
  if (x.exponent == 0) {  // the usual case: the mantissa itself, when normal
    const int top = ExponentOf(x.mantissa);
    if (top >= -1000 && top < weightLimit) {
      out = x.mantissa;
      return true;
    }
  }
  int e2 = 0;
  std::frexp(x.mantissa, &e2);
  const long long exponent = static_cast<long long>(x.exponent) * 72 + e2;
  if (exponent > weightLimit || exponent < -weightLimit) return false;
  out = std::ldexp(x.mantissa, static_cast<int>(x.exponent) * 72);
  return true;
}

// Z as mantissa * 2^exponent. While the rows keep their unit the exponent is
// that unit, so that a row adds its sum with one addition (one rounding, as
// (B3) counts it); across a change of unit, and at the end, the mantissa is
// brought into [0.5, 1) first (exact scalings).
struct WideSum {
  double mantissa = 1;
  long long exponent = 0;  // 1

  // Adds value * 2^unit, value > 0 and finite (at most 2^1001).
  void Add(double value, long long unit) {
    if (unit == exponent && mantissa < 0x1p900) {
      mantissa = mantissa + value;
      return;
    }
    Normalize();
    int e = 0;
    const double vm = Fraction(value, e);
    const long long ve = unit + e;
    const long long d = ve - exponent;
    if (d > 200) {  // the sum so far below 2^-200 of the term: dropped (B2)
      mantissa = vm;
      exponent = ve;
    } else if (d < -200) {  // the term dropped
    } else if (d >= 0) {
      mantissa = mantissa * PowerOfTwo(static_cast<int>(-d)) + vm;  // exact scaling: both in [0.5, 1)
      exponent = ve;
    } else {
      mantissa = mantissa + vm * PowerOfTwo(static_cast<int>(d));
    }
    Normalize();
    // In the row's unit again where the mantissa stays far inside the range.
    const long long over = exponent - unit;
    if (over >= -900 && over <= 900) {
      mantissa = mantissa * PowerOfTwo(static_cast<int>(over));
      exponent = unit;
    }
  }
  void Normalize() {
    int e = 0;
    mantissa = Fraction(mantissa, e);
    exponent += e;
  }
};

// One cell of a row pass, in the order of operations the bound counts
// (B1)-(B3), whichever pass runs it: the match m from the cell above left
// (`diag`) and the pair weight, the row's horizontal value h from the
// left's leftSum, leftSum = m + v, the cell's values d (to the row below's
// diagonal) and p (its vertical), and the row's sum s. `scaled` moves the
// row into its own unit first, by the exact power of two `scale`, before
// the pair weight multiplies it (a row may grow by the largest weight
// without overflow: RowTarget). `extHere` is ext, or 0 past a target's end.
template <bool fused, bool scaled, typename L, typename One, typename Open, typename Ext, typename ExtHere>
__attribute__((always_inline)) inline void CellOfRow(const L& pairWeight, const One& one, const One& scale,
                                                     const L& diag, L v, const Open& open, const Ext& ext,
                                                     const ExtHere& extHere, L& h, L& leftSum, L& s, L& d,
                                                     L& p) {
  L m;
  if (scaled) {
    m = pairWeight * (scale * (one + diag));
    v = scale * v;
  } else {
    m = pairWeight * (one + diag);
  }
  h = MulAdd<fused>(extHere, h, open * leftSum);
  leftSum = m + v;
  d = leftSum + h;
  p = MulAdd<fused>(open, m, ext * v);
  s = s + m;
}

// Row pass: match, vertical and the horizontal sums within each segment, from
// the row above, in place: each column's cells are read as the row above's
// before they are written as this row's (the diagonal kept in a register),
// so that the row stays in the nearest cache on long sequences. `scale` is
// the exact power of two moving the row into its own unit (skipped when 1).
// The row above is read with its corrections (B2) added as it is read,
// carryAbove * ext^t in its first `correctedEnd` columns (all within the
// table of powers): the values the corrected row would hold.
template <bool fused, bool scaled, typename L, typename V>
__attribute__((always_inline)) inline void RowPass(const L* __restrict pair, L* __restrict cellD,
                                                   L* __restrict cellP, std::size_t seg, const V& one,
                                                   const V& scale, const V& open, const V& ext,
                                                   const L& carryAbove, const double* __restrict extPowers,
                                                   std::size_t correctedEnd, L& sum, L& lastSum, L& lastH) {
  L lastAbove = cellD[seg - 1];
  if (seg - 1 < correctedEnd) lastAbove = lastAbove + carryAbove * extPowers[seg - 1];
  L diagD = ShiftLanes(lastAbove);
  L h = L{};
  L leftSum = h;
  L s = sum;
  // At t = 0 leftSum and h are zero: the segment's own sum starts at 0.
  const auto column = [&](std::size_t t, const L& aboveD) __attribute__((always_inline)) {
    CellOfRow<fused, scaled>(pair[t], one, scale, diagD, cellP[t], open, ext, ext, h, leftSum, s, cellD[t],
                             cellP[t]);
    diagD = aboveD;
  };
  std::size_t t = 0;
  // aboveD is a copy: the column overwrites its cell.
  for (; t < correctedEnd; ++t) column(t, cellD[t] + carryAbove * extPowers[t]);
  for (; t < seg; ++t) {
    const L aboveD = cellD[t];
    column(t, aboveD);
  }
  sum = s;
  lastSum = leftSum;
  lastH = h;
}

// ext^power as mantissa * 2^exponent, by repeated squaring (2*log2(power)+1
// roundings at most, as (B3) counts them); never under- or overflows.
void PowerOf(double base, std::size_t power, double& mantissa, long long& exponent) {
  int e = 0;
  double bm = std::frexp(base, &e);
  long long be = e;
  mantissa = 0.5;
  exponent = 1;
  while (power != 0) {
    if (power & 1) {
      mantissa = std::frexp(mantissa * bm, &e);
      exponent += be + e;
    }
    power >>= 1;
    if (power != 0) {
      bm = std::frexp(bm * bm, &e);
      be = 2 * be + e;
    }
  }
}

// The sequences of one sweep as codes, and where it records each row's unit
// and its match sum (either may be null). An `upper` sweep runs rounding
// upward and keeps every value it would otherwise flush, so that each value
// it computes bounds the true one from above, up to the relative drops of
// (B2) (B5).
struct SweepInput {
  const int* rowCodes;
  std::size_t m;
  int rowLetters;
  const int* columnCodes;
  std::size_t n;
  int columnLetters;
  const char* rowLettersPresent;  // the profile is built for these row letters only
  long long* units;
  double* rowMantissa;  // row i's match sum is rowMantissa[i] * 2^rowExponent[i]
  long long* rowExponent;
  // When not null, the sweep gives up once the exponent of row i's match sum
  // passes rowCaps[i].
  const long long* rowCaps;
  bool upper;
  int rowTarget;  // log2 of where a unit puts its row's match sum
};

template <bool fused, typename V, int lanes>
__attribute__((always_inline)) inline SweepResult Sweep(const SweepInput& input, const double* pairWeights,
                                                        double open, double ext,
                                                        std::vector<double>& buffer) {
  using L = Lanes<V, lanes>;
  SweepResult result;
  const std::size_t m = input.m, n = input.n;
  const std::size_t seg = (n + lanes - 1) / lanes;
  const int alphabetSize = input.columnLetters;
  const int rowLetters = input.rowLetters;
  // A row of two values (d and p) and a profile per row letter.
  const std::size_t vectors = seg * (2 + static_cast<std::size_t>(rowLetters));
  EnsureRoom(buffer, vectors * lanes + lanes + seg);
  double* base = buffer.data();
  while (reinterpret_cast<std::uintptr_t>(base) % sizeof(L) != 0) ++base;
  // The lanes live in the workspace's doubles: each object begun in place,
  // the rows as zeros, the profiles of the letters present as they are filled
  // (those of absent letters are never read).
  L* store = reinterpret_cast<L*>(base);
  for (std::size_t q = 0; q < 2 * seg; ++q) new (store + q) L{};
  L* const cellD = store;
  L* const cellP = store + seg;
  L* profile = store + 2 * seg;
  // Column by column: the lanes' letters found once for all row letters;
  // past the sequence's end the weight 0.
  const int* column = input.columnCodes;
  int present[256];
  int presentCount = 0;
  for (int a = 0; a < rowLetters && presentCount < 256; ++a)
    if (input.rowLettersPresent[a]) present[presentCount++] = a;
  for (std::size_t t = 0; t < seg; ++t) {
    int letters[lanes] = {};
    int lanesIn = 0;  // the lanes whose column t lies within the sequence (the first ones)
    for (; lanesIn < lanes && static_cast<std::size_t>(lanesIn) * seg + t < n; ++lanesIn)
      letters[lanesIn] = column[static_cast<std::size_t>(lanesIn) * seg + t];
    for (int q = 0; q < presentCount; ++q) {
      const double* weightsOfA = pairWeights + present[q] * alphabetSize;
      double values[lanes];
      for (int k = 0; k < lanes; ++k) values[k] = k < lanesIn ? weightsOfA[letters[k]] : 0.0;
      L* vector = new (profile + static_cast<std::size_t>(present[q]) * seg + t) L;
      std::memcpy(vector, values, sizeof values);
    }
  }

  // ext^t for the corrections, t = 0, 1, ... while at least 2^-1000 (each
  // from the one before, as a chain of multiplications would give it; the
  // corrections past the table go on by multiplication).
  double* extPowers = reinterpret_cast<double*>(store + vectors);
  std::size_t tableEnd = 1;
  extPowers[0] = 1;
  while (tableEnd < seg && ExponentOf(extPowers[tableEnd - 1]) + ExponentOf(ext) >= -998) {
    extPowers[tableEnd] = extPowers[tableEnd - 1] * ext;
    ++tableEnd;
  }

  double powerMantissa;
  long long powerExponent;
  PowerOf(ext, seg - 1, powerMantissa, powerExponent);
  // ext^seg = ext * ext^(seg-1) as one double where it is at least 2^-1000
  // (one more rounding of the power): each carry then takes one multiply-add
  // on the one before, no test.
  const double segmentPower = powerExponent >= -999 && powerExponent + ExponentOf(ext) <= 998
                                  ? ext * (powerMantissa * PowerOfTwo(static_cast<int>(powerExponent)))
                                  : 0.0;
  const bool plainCarries = ExponentOf(segmentPower) >= -1000;  // else carries are judged (B2)
  // The carries as a scan over the lanes where every power ext^(seg*2^b) the
  // scan multiplies by stays at least 2^-1000 (each the square of the one
  // before): log2(lanes) multiply-adds deep instead of lanes - 1.
  L scanPowers[4];
  bool scanCarries = plainCarries;
  {
    double power = segmentPower;
    for (int b = 0; (1 << b) < lanes; ++b) {
      scanPowers[b] = Splat<L>(power);
      if (2 * ExponentOf(power) + 2 < -1000) {
        if ((2 << b) < lanes) scanCarries = false;
        break;
      }
      power = power * power;
    }
  }

  // 2^-60 * min(open, ext), rounded low enough to stay a lower bound (B2).
  const double horizontalFloor = negligible * ((open < ext ? open : ext) * (1 - 8 * unitRoundoff));
  const L openLanes = Splat<L>(open), extLanes = Splat<L>(ext), floorLanes = Splat<L>(horizontalFloor);
  WideSum z;
  long long unitAbove = 0;       // the unit of the row above
  int shift = 0;                 // unit of this row minus unitAbove
  L carryAbove = L{};            // the row above's carries, whose corrections RowPass adds
  std::size_t correctedEnd = 0;  // the columns of the row above those corrections reach
  for (std::size_t i = 0; i < m; ++i) {
    if (unitAbove > unitLimit || unitAbove < -weightLimit) return result;
    // A raised flag already dooms the sweep: give up early.
    if (i % 64 == 63 && std::fetestexcept(FE_OVERFLOW | FE_INVALID | FE_DIVBYZERO) != 0) return result;
    // Above 2^1000 units the 1 is subnormal or, above 2^1074, zero: an
    // absolute error below 2^-1022 units, counted as a flushed value.
    // The upper sweep keeps the smallest subnormal in its place (B5).
    double one = input.upper ? 0x1p-1074 : 0.0;
    if (unitAbove <= weightLimit)
      one = PowerOfTwo(static_cast<int>(-unitAbove));
    else if (unitAbove <= 1074)
      one = std::ldexp(1.0, static_cast<int>(-unitAbove));
    if (unitAbove > weightLimit) ++result.lostOnes;
    const L* pair = profile + static_cast<std::size_t>(input.rowCodes[i]) * seg;
    L sum = L{}, lastSum = L{}, lastH = L{};
    if (shift == 0)
      RowPass<fused, false>(pair, cellD, cellP, seg, Splat<L>(one).part[0], Splat<L>(1.0).part[0],
                            openLanes.part[0], extLanes.part[0], carryAbove, extPowers, correctedEnd, sum,
                            lastSum, lastH);
    else
      RowPass<fused, true>(pair, cellD, cellP, seg, Splat<L>(one).part[0],
                           Splat<L>(PowerOfTwo(-shift)).part[0], openLanes.part[0], extLanes.part[0],
                           carryAbove, extPowers, correctedEnd, sum, lastSum, lastH);
    const long long unit = unitAbove + shift;
    if (unit > result.topUnit) result.topUnit = unit;
    if (input.units) input.units[i] = unit;

    // Carries: the true horizontal value at each segment's first column,
    // c(k) = open*lastSum(k-1) + ext*(lastH(k-1) + ext^(seg-1)*c(k-1)).
    double carries[lanes];
    carries[0] = 0;
    L carry;
    bool scanned = false;
    (void)scanCarries;
#if !defined(__clang__)  // clang's shuffles take literal indices only: there the carries in turn
    if (scanCarries) {
      // c(k) = sum over j < k of a(j)*ext^(seg*(k-1-j)), by doubling
      // strides: c += E^s * (c moved up s lanes), s = 1, 2, 4, ...
      carry = ShiftLanes(MulAdd<fused>(extLanes, lastH, openLanes * lastSum));
      if constexpr (lanes > 1) carry = MulAdd<fused>(scanPowers[0], ShiftBy<1>(carry), carry);
      if constexpr (lanes > 2) carry = MulAdd<fused>(scanPowers[1], ShiftBy<2>(carry), carry);
      if constexpr (lanes > 4) carry = MulAdd<fused>(scanPowers[2], ShiftBy<4>(carry), carry);
      if constexpr (lanes > 8) carry = MulAdd<fused>(scanPowers[3], ShiftBy<8>(carry), carry);
      scanned = true;
    }
#endif
    if (scanned) {
    } else if (plainCarries) {
      // Every carry added, as c(k) = a(k-1) + segmentPower*c(k-1): one
      // multiply-add per lane in turn. A product below the normal range
      // raises the underflow flag (its error is then one of the flushed
      // values); fused it is not rounded on its own at all.
      const L entering = MulAdd<fused>(extLanes, lastH, openLanes * lastSum);
      double a[lanes];
      std::memcpy(a, &entering, sizeof a);
      for (int k = 1; k < lanes; ++k) carries[k] = MulAdd<fused>(segmentPower, carries[k - 1], a[k - 1]);
      std::memcpy(&carry, carries, sizeof carries);
    } else {
      for (int k = 1; k < lanes; ++k) {
        const double previous = carries[k - 1];
        double trueLast = lastH[k - 1];
        if (previous != 0) {
          const double product = previous * powerMantissa;
          // Above 2^topBit, and kept unless below 2^-60 of the cell.
          const long long topBit = ExponentOf(product) + 1 + powerExponent;
          const int cellBit = ExponentOf(trueLast);
          if (cellBit < -1000 || topBit > cellBit - 60) {
            // Below 2^-1000 the carry may round to a subnormal or, below
            // 2^-1022, is dropped: an absolute error under 2^-1022 units.
            if (topBit < -1000) ++result.tinyCarries;
            if (topBit >= -1022)
              trueLast = trueLast + (powerExponent >= -1000 && powerExponent <= 1000
                                         ? product * PowerOfTwo(static_cast<int>(powerExponent))
                                         : std::ldexp(product, static_cast<int>(powerExponent)));
            else if (input.upper)  // 2^topBit, at least the smallest subnormal, is above the carry (B5)
              trueLast = trueLast + std::ldexp(1.0, static_cast<int>(std::max(topBit, -1074LL)));
          }
        }
        carries[k] = open * lastSum[k - 1] + ext * trueLast;
      }
      std::memcpy(&carry, carries, sizeof carries);
    }
    // Corrections (B2): d(t) += carry * ext^t until, at a column t = 32, 64,
    // 128, ... (tested there only: corrections beyond the first that stops
    // counting are merely exact enough, never wrong, and cost less than
    // the tests and the unforeseeable ends of loops they would spare), no
    // lane's counts against the segment's own horizontal sum h(t), which is
    // at least min(open, ext) * d(t-1) (uncorrected) up to three roundings.
    // Within the table each correction is carry * ext^t, independent of the
    // one before (the same t roundings as the chain), and the next row adds
    // it as it reads the cell; here only where the corrections stop. Past
    // the table (cold rows only) the chain goes on by multiplication, added
    // in place. The last row's cells are read by no row.
    if (i + 1 < m) {
      const L* d = cellD;
      std::size_t t = 32;
      bool counts = true;
      for (; t < tableEnd; t *= 2)
        if (!AnyGreater<fused>(carry * extPowers[t], floorLanes * d[t - 1])) {
          counts = false;
          break;
        }
      correctedEnd = counts ? tableEnd : t + 1;
      if (counts && tableEnd < seg) {
        L* cells = cellD;
        L correction = carry * extPowers[tableEnd - 1];
        L before = cells[tableEnd - 1];
        for (t = tableEnd; t < seg; ++t) {
          correction = correction * extLanes;
          const L cell = cells[t];
          cells[t] = cell + correction;
          if (t % 4 == 0 && !AnyGreater<fused>(correction, floorLanes * before)) break;
          before = cell;
        }
      }
      carryAbove = carry;
    }

    // Pairwise over the lanes: ((s0 + s1) + (s2 + s3)) + ... , log2(lanes) roundings.
    double partial[lanes];
    std::memcpy(partial, &sum, sizeof partial);
#pragma GCC unroll 4
    for (int half = lanes / 2; half >= 1; half /= 2)
#pragma GCC unroll 8
      for (int k = 0; k < half; ++k) partial[k] = partial[2 * k] + partial[2 * k + 1];
    const double rowSum = partial[0];
    if (!(rowSum > 0) || !(rowSum < HUGE_VAL)) return result;
    z.Add(rowSum, unit);
    if (input.rowMantissa || input.rowCaps) {
      int e = 0;
      const double mantissa = Fraction(rowSum, e);
      const long long exponent = unit + e;
      if (input.rowCaps && exponent > input.rowCaps[i]) return result;
      if (input.rowMantissa) {
        input.rowMantissa[i] = mantissa;
        input.rowExponent[i] = exponent;
      }
    }
    // The row's match sum sets the next unit: only its magnitude matters (a
    // vertical or horizontal value far above it, should one overflow, raises
    // the flag that sends the call to the exact kernel).
    const int top = ExponentOf(rowSum);
    if (top > weightLimit || top < -weightLimit) return result;
    const int offTarget = top - input.rowTarget;
    shift = offTarget > quietMax || offTarget < -quietMin ? offTarget : 0;
    unitAbove = unit;
  }
  z.Normalize();
  volatile double keep = z.mantissa;  // all of Z computed before the flags are read
  (void)keep;
  result.lnZ = std::log(z.mantissa) + static_cast<double>(z.exponent) * 0.69314718055994530942;
  result.valid = true;
  return result;
}

// Three builds of the sweep, chosen at run time; out of line, so that every
// operation of the sweep is done when the caller reads the flags.
__attribute__((noinline)) SweepResult SweepPortable(const SweepInput& input, const double* pairWeights,
                                                    double open, double ext, std::vector<double>& buffer) {
  return Sweep<false, Quad, 8>(input, pairWeights, open, ext, buffer);
}

#if HWY_ARCH_X86
__attribute__((noinline, target("avx2,fma"))) SweepResult SweepAvx2(const SweepInput& input,
                                                                    const double* pairWeights, double open,
                                                                    double ext, std::vector<double>& buffer) {
  return Sweep<true, Quad, 8>(input, pairWeights, open, ext, buffer);
}

__attribute__((noinline, target("avx512f"))) SweepResult SweepAvx512(const SweepInput& input,
                                                                     const double* pairWeights, double open,
                                                                     double ext,
                                                                     std::vector<double>& buffer) {
  return Sweep<true, Oct, 16>(input, pairWeights, open, ext, buffer);
}
#endif

using SweepKernel = SweepResult (*)(const SweepInput&, const double*, double, double, std::vector<double>&);

// The builds, widest first, in the table every SIMD kernel family has
// (simd_targets.h): Highway's AVX3 feature group includes AVX-512F, its AVX2
// group AVX2 and FMA.
const SimdEntry<SweepKernel> sweepBuilds[] = {
#if HWY_ARCH_X86
    {HWY_AVX3, &SweepAvx512},
    {HWY_AVX2, &SweepAvx2},
#endif
    {HWY_EMU128, &SweepPortable},
};

// The build `target` asks for (0: the best this processor runs).
const SimdEntry<SweepKernel>& SweepBuildOf(std::int64_t target) {
  static const SimdEntry<SweepKernel>& best = SimdBestEntry(sweepBuilds);
  return target == 0 ? best : SimdEntryOn(sweepBuilds, target, "partition sweep");
}

// The lanes of each build: sixteen where the registers hold eight, so that
// two vectors carry the horizontal sums' multiply-add chain.
int LanesOf(const SimdEntry<SweepKernel>& build) { return build.target == HWY_AVX3 ? 16 : 8; }

// The sweep over many targets at once: one query as the rows, a target in
// each lane as its columns, so that lane k does exactly what the sweep above
// does with one lane over the pair (query, target k): no segments, hence no
// carries, each row summed in its own lane, each lane with its own unit.
// Lanes past a shorter target's end hold weight 0 (their match values stay
// 0); there the horizontal value is cut after one column, so that it does not
// decay into the subnormals and raise a flag the pair itself never would.
struct TargetLanesInput {
  const int* rowCodes;
  std::size_t m;
  int rowLetters;
  const char* rowLettersPresent;
  const int* const* columnCodes;    // per lane in use
  const std::size_t* columnLength;  // per lane in use, each at least 1
  int lanesInUse;                   // the lanes past these hold no target
  int columnLetters;
  int rowTarget;
  long long* rowUnits;  // lanes x m: each lane's unit of each row
};

// The targets of a run, eight in every build: one vector two rows of cells
// at a time with AVX-512; two vectors a row at a time with AVX2, whose
// sixteen registers two rows at a time of them would spill (one vector two
// rows at a time, measured, is slower), and in the portable build.
constexpr int targetLanes = 8;

// lnZ of each lane in use, or !valid when some lane met what the one-lane
// sweep would give up at or bound in its second sweep (a unit out of range,
// a row sum not positive and finite, a 1 below 2^-1000 units): the caller
// then takes each pair alone.
struct TargetLanesResult {
  bool valid = false;
  double lnZ[targetLanes] = {};
  long long topUnit[targetLanes] = {};  // each lane's largest row unit, at least 0, as SweepResult's
  int rowTarget = 0;                    // the run's (TargetLanesInput's)
};

template <bool fused, bool scaled, typename L, typename V>
__attribute__((always_inline)) inline void TargetLanesRowPass(const L* __restrict pair, L* __restrict cellD,
                                                              L* __restrict cellP, std::size_t full,
                                                              std::size_t columns, const L& one,
                                                              const L& scale, const V& open, const V& ext,
                                                              const L* __restrict extInTail, L& sum) {
  L diagD = L{}, h = L{}, leftSum = L{}, s = L{};
  // RowPass's operations in RowPass's order, on a one-lane row.
  const auto column = [&](std::size_t t, const auto& extHere) __attribute__((always_inline)) {
    L d;
    CellOfRow<fused, scaled>(pair[t], one, scale, diagD, cellP[t], open, ext, extHere, h, leftSum, s, d,
                             cellP[t]);
    diagD = cellD[t];  // the row above's, read before this row's takes its place
    cellD[t] = d;
  };
  std::size_t t = 0;
  for (; t < full; ++t) column(t, ext);
  for (; t < columns; ++t) column(t, extInTail[t - full]);
  sum = s;
}

// Two rows at once, the second a column behind the first: two horizontal
// chains in flight over one row of cells. The second row reads the first's
// values from registers and is computed in the first row's unit (`oneB`,
// the first row's own unit, and no scale); should its sums ask for a new
// unit, the caller scales it there afterwards, exactly.
template <bool fused, bool scaledA, typename L, typename V>
__attribute__((always_inline)) inline void TargetLanesRowPairPass(
    const L* __restrict pairA, const L* __restrict pairB, L* __restrict cellD, L* __restrict cellP,
    std::size_t full, std::size_t columns, const L& oneA, const L& scaleA, const L& oneB, const V& open,
    const V& ext, const L* __restrict extInTail, L& sumA, L& sumB) {
  L diagA = L{}, hA = L{}, leftA = L{}, sA = L{};
  L diagB = L{}, hB = L{}, leftB = L{}, sB = L{};
  L dA = L{}, pA = L{};  // the first row's values in the column the second row is at
  // TargetLanesRowPass's column, for each row.
  const auto columnA = [&](std::size_t t, const auto& extHere, L& d, L& p) __attribute__((always_inline)) {
    CellOfRow<fused, scaledA>(pairA[t], oneA, scaleA, diagA, cellP[t], open, ext, extHere, hA, leftA, sA, d,
                              p);
    diagA = cellD[t];  // the second row writes this cell a column later
  };
  const auto columnB = [&](std::size_t t, const auto& extHere) __attribute__((always_inline)) {
    CellOfRow<fused, false>(pairB[t], oneB, oneB, diagB, pA, open, ext, extHere, hB, leftB, sB, cellD[t],
                            cellP[t]);
    diagB = dA;
  };
  columnA(0, ext, dA, pA);  // full >= 1: every target has a letter
  std::size_t t = 1;
  // Two columns a turn: the compiler renames the values carried from one
  // column to the next in place of a register copy each (a few percent of a
  // loop bound by how many instructions it issues).
#pragma GCC unroll 2
  for (; t < full; ++t) {
    L d, p;
    columnA(t, ext, d, p);
    columnB(t - 1, ext);
    dA = d;
    pA = p;
  }
  for (; t < columns; ++t) {
    L d, p;
    columnA(t, extInTail[t - full], d, p);
    if (t - 1 < full)
      columnB(t - 1, ext);
    else
      columnB(t - 1, extInTail[t - 1 - full]);
    dA = d;
    pA = p;
  }
  if (columns - 1 < full)
    columnB(columns - 1, ext);
  else
    columnB(columns - 1, extInTail[columns - 1 - full]);
  sumA = sA;
  sumB = sB;
}

#if HWY_ARCH_X86
// The profile rows of eight lanes with AVX2, all letters at once: for each
// column and each four lanes, four letters' weights by one 4 x 4 transpose
// of four rows of `byColumnLetter` (row b: the weights of column letter b
// against the letters of `slots`, four at a time; row `letters`, past a
// target's end, all 0). Slot s's weights go to rows[s] (8 doubles a
// column): the same doubles as one by one, in place of AVX2's gathers,
// which took a quarter of the build's time at 100 letters on Zen 5.
__attribute__((noinline, target("avx2"))) void TransposedProfile(const double* byColumnLetter,
                                                                 std::size_t slots, double* const* rows,
                                                                 const int* codes, std::size_t columns) {
  for (std::size_t t = 0; t < columns; ++t) {
    for (std::size_t half = 0; half < 8; half += 4) {
      const int* const lane = codes + 8 * t + half;
      const double* const r0 = byColumnLetter + static_cast<std::size_t>(lane[0]) * slots;
      const double* const r1 = byColumnLetter + static_cast<std::size_t>(lane[1]) * slots;
      const double* const r2 = byColumnLetter + static_cast<std::size_t>(lane[2]) * slots;
      const double* const r3 = byColumnLetter + static_cast<std::size_t>(lane[3]) * slots;
      const std::size_t at = 8 * t + half;
      for (std::size_t s = 0; s < slots; s += 4) {
        const __m256d a0 = _mm256_loadu_pd(r0 + s), a1 = _mm256_loadu_pd(r1 + s);
        const __m256d a2 = _mm256_loadu_pd(r2 + s), a3 = _mm256_loadu_pd(r3 + s);
        const __m256d lo01 = _mm256_unpacklo_pd(a0, a1), hi01 = _mm256_unpackhi_pd(a0, a1);
        const __m256d lo23 = _mm256_unpacklo_pd(a2, a3), hi23 = _mm256_unpackhi_pd(a2, a3);
        _mm256_storeu_pd(rows[s] + at, _mm256_permute2f128_pd(lo01, lo23, 0x20));
        _mm256_storeu_pd(rows[s + 1] + at, _mm256_permute2f128_pd(hi01, hi23, 0x20));
        _mm256_storeu_pd(rows[s + 2] + at, _mm256_permute2f128_pd(lo01, lo23, 0x31));
        _mm256_storeu_pd(rows[s + 3] + at, _mm256_permute2f128_pd(hi01, hi23, 0x31));
      }
    }
  }
}
#endif

// `transposes`: the build writes its profile with AVX2's shuffles (eight lanes).
template <bool fused, typename V, int lanes, bool rowPairs, bool transposes = false>
__attribute__((always_inline)) inline TargetLanesResult TargetLanesSweep(const TargetLanesInput& input,
                                                                         const double* pairWeights,
                                                                         double open, double ext,
                                                                         std::vector<double>& buffer) {
  static_assert(lanes == targetLanes);
  using L = Lanes<V, lanes>;
  TargetLanesResult result;
  result.rowTarget = input.rowTarget;
  const std::size_t m = input.m;
  const int inUse = input.lanesInUse;
  std::size_t columns = 0, full = static_cast<std::size_t>(-1);
  for (int k = 0; k < inUse; ++k) {
    columns = std::max(columns, input.columnLength[k]);
    full = std::min(full, input.columnLength[k]);
  }
  const int rowLetters = input.rowLetters;
  const int letters = input.columnLetters;
  const std::size_t stride = static_cast<std::size_t>(letters) + 1;
  // The letters the query holds, four at a time (TransposedProfile): the
  // slots past them write to a spare profile row. An alphabet's letters are
  // distinct chars: at most 256.
  int present[256 + 3];
  std::size_t slots = 0;
  if constexpr (transposes) {
    if (rowLetters > 256) return result;
    for (int a = 0; a < rowLetters; ++a)
      if (input.rowLettersPresent[a]) present[slots++] = a;
    while (slots % 4 != 0) present[slots++] = rowLetters;
  }
  const std::size_t profileRows = static_cast<std::size_t>(rowLetters) + (transposes ? 1 : 0);
  const std::size_t tableDoubles = stride * std::max(static_cast<std::size_t>(rowLetters), slots);
  const std::size_t vectors = columns * (2 + profileRows) + (columns - full);
  // The vectors, the lanes' letters column by column (as ints or 64-bit
  // indices, at most as large as doubles) and the weight rows with their
  // column of 0 (or, with `transposes`, the weights by column letter of the
  // letters present).
  EnsureRoom(buffer, vectors * lanes + lanes + columns * lanes + tableDoubles);
  double* base = buffer.data();
  while (reinterpret_cast<std::uintptr_t>(base) % sizeof(L) != 0) ++base;
  L* store = reinterpret_cast<L*>(base);
  for (std::size_t q = 0; q < 2 * columns; ++q) new (store + q) L{};
  L* const cellD = store;
  L* const cellP = store + columns;
  L* const profile = store + 2 * columns;
  L* const extInTail = profile + columns * profileRows;
  // Letter by letter, each profile row written in order: a lane past its
  // target's end reads the weight 0 that the weight table's extra column
  // holds.
  double* const table = buffer.data() + buffer.size() - tableDoubles;
  // With AVX-512 as the 64-bit indices its shuffles take, converted once
  // rather than once a letter.
  using Code = std::conditional_t<sizeof(V) == 64, long long, int>;
  Code* const columnCodes = reinterpret_cast<Code*>(extInTail + (columns - full));
  for (std::size_t t = 0; t < columns; ++t)
    for (int k = 0; k < lanes; ++k)
      columnCodes[t * lanes + k] = k < inUse && t < input.columnLength[k] ? input.columnCodes[k][t] : letters;
#if HWY_ARCH_X86
  if constexpr (transposes) {
    static_assert(lanes == 8 && sizeof(L) == 8 * sizeof(double));
    double* rows[sizeof present / sizeof present[0]] = {};
    for (std::size_t q = 0; q < slots; ++q) {
      rows[q] = reinterpret_cast<double*>(profile + static_cast<std::size_t>(present[q]) * columns);
      for (int b = 0; b < letters; ++b)
        table[static_cast<std::size_t>(b) * slots + q] =
            present[q] < rowLetters ? pairWeights[present[q] * letters + b] : 0.0;
      table[static_cast<std::size_t>(letters) * slots + q] = 0;
    }
    for (std::size_t t = 0; t < columns * profileRows; ++t) new (profile + t) L;
    TransposedProfile(table, slots, rows, columnCodes, columns);
  }
#endif
  for (int a = 0; a < rowLetters && !transposes; ++a) {
    if (!input.rowLettersPresent[a]) continue;
    double* const row = table + static_cast<std::size_t>(a) * stride;
    std::memcpy(row, pairWeights + a * letters, sizeof(double) * static_cast<std::size_t>(letters));
    row[letters] = 0;
    L* const to = profile + static_cast<std::size_t>(a) * columns;
#if !defined(__clang__)
    if constexpr (sizeof(V) == 64 && lanes == 8) {
      if (stride <= 32) {
        // A vector of eight lanes' weights at once from the letter's table
        // of 32: two shuffles over two vectors of it each, and a choice of
        // one of them by the code (the same doubles as one by one).
        alignas(64) double entries[32] = {};
        std::memcpy(entries, row, sizeof(double) * stride);
        Oct quarter[4];
        std::memcpy(quarter, entries, sizeof entries);
        for (std::size_t t = 0; t < columns; ++t) {
          OctIndex index;
          std::memcpy(&index, columnCodes + t * lanes, sizeof index);
          const OctIndex within = index & 15;
          const Oct low = __builtin_shuffle(quarter[0], quarter[1], within);
          const Oct high = __builtin_shuffle(quarter[2], quarter[3], within);
          const Oct values = index < 16 ? low : high;
          std::memcpy(new (to + t) L, &values, sizeof values);
        }
        continue;
      }
    }
#endif
    for (std::size_t t = 0; t < columns; ++t) {
      double values[lanes];
      const Code* const codes = columnCodes + t * lanes;
      for (int k = 0; k < lanes; ++k) values[k] = row[codes[k]];
      std::memcpy(new (to + t) L, values, sizeof values);
    }
  }
  for (std::size_t t = full; t < columns; ++t) {
    double values[lanes];
    const Code* const codes = columnCodes + t * lanes;
    for (int k = 0; k < lanes; ++k) values[k] = codes[k] != letters ? ext : 0.0;
    std::memcpy(new (extInTail + (t - full)) L, values, sizeof values);
  }

  const V openPart = Splat<L>(open).part[0], extPart = Splat<L>(ext).part[0];
  // Each lane's Z as WideSum holds it: the mantissas as lanes, so that a
  // quiet row adds its sums with one vector addition.
  L zMantissa = Splat<L>(1.0);
  long long zExponent[lanes] = {};
  long long unitAbove[lanes] = {};
  int shift[lanes] = {};
  bool anyShift = false;  // some lane of this row takes a new unit
  bool zInUnit = true;    // every lane's Z is in its row's unit
  L one = Splat<L>(1.0), scale = Splat<L>(1.0);
  // A quiet row: each sum from 2^(target - 16) to below 2^(target + 301)
  // (so the next row keeps the unit) and each Z below 2^900 in the row's
  // unit, where WideSum::Add adds the sum as it is. Lanes without a target
  // sum to 0 and stay quiet.
  L bandLow, bandHigh = Splat<L>(PowerOfTwo(input.rowTarget + quietMax + 1) * (1 - unitRoundoff));
  const L zLimit = Splat<L>(0x1p900 * (1 - unitRoundoff));
  {
    double low[lanes];
    for (int k = 0; k < lanes; ++k) low[k] = k < inUse ? PowerOfTwo(input.rowTarget - quietMin) : 0.0;
    std::memcpy(&bandLow, low, sizeof low);
  }
  // The end of a row, in `sum`: its lanes' Z, and each lane's next unit.
  // False where the one-lane sweep would give up or need its second sweep.
  const auto finishRow = [&](const L& sum) __attribute__((always_inline)) {
    if (!anyShift && zInUnit && !AnyGreater<fused>(bandLow, sum) && !AnyGreater<fused>(sum, bandHigh) &&
        !AnyGreater<fused>(zMantissa, zLimit)) {
      zMantissa = zMantissa + sum;
      return true;
    }
    // Lane by lane, as the one-lane sweep does at the end of every row.
    double sums[lanes], mantissas[lanes];
    std::memcpy(sums, &sum, sizeof sums);
    std::memcpy(mantissas, &zMantissa, sizeof mantissas);
    anyShift = false;
    zInUnit = true;
    for (int k = 0; k < inUse; ++k) {
      const long long unit = unitAbove[k] + shift[k];
      const double rowSum = sums[k];
      if (!(rowSum > 0) || !(rowSum < HUGE_VAL)) return false;
      WideSum z{mantissas[k], zExponent[k]};
      z.Add(rowSum, unit);
      mantissas[k] = z.mantissa;
      zExponent[k] = z.exponent;
      const int top = ExponentOf(rowSum);
      if (top > weightLimit || top < -weightLimit) return false;
      const int offTarget = top - input.rowTarget;
      shift[k] = offTarget > quietMax || offTarget < -quietMin ? offTarget : 0;
      // Past 2^1000 units the one-lane sweep counts a lost 1 (its second
      // sweep's case), and a scale beyond 2^+-1000 is not a double: the
      // pair alone.
      if (shift[k] > weightLimit || shift[k] < -weightLimit) return false;
      if (unit > weightLimit || unit < -weightLimit) return false;
      anyShift = anyShift || shift[k] != 0;
      zInUnit = zInUnit && z.exponent == unit + shift[k];
      unitAbove[k] = unit;
      result.topUnit[k] = std::max(result.topUnit[k], unit);
    }
    std::memcpy(&zMantissa, mantissas, sizeof mantissas);
    double ones[lanes], scales[lanes];
    for (int k = 0; k < lanes; ++k) {
      ones[k] = PowerOfTwo(static_cast<int>(-unitAbove[k]));
      scales[k] = PowerOfTwo(-shift[k]);
    }
    std::memcpy(&one, ones, sizeof ones);
    std::memcpy(&scale, scales, sizeof scales);
    return true;
  };
  const auto keepUnits = [&](std::size_t row) {
    for (int k = 0; k < lanes; ++k) input.rowUnits[static_cast<std::size_t>(k) * m + row] = unitAbove[k];
  };
  std::size_t i = 0;
  if constexpr (rowPairs) {
    for (; i + 1 < m; i += 2) {
      if (i % 64 == 62 && std::fetestexcept(FE_OVERFLOW | FE_INVALID | FE_DIVBYZERO) != 0) return result;
      const L* pairA = profile + static_cast<std::size_t>(input.rowCodes[i]) * columns;
      const L* pairB = profile + static_cast<std::size_t>(input.rowCodes[i + 1]) * columns;
      L sumA, sumB;
      if (anyShift) {
        // Row i + 1 in row i's unit.
        double nextOnes[lanes];
        for (int k = 0; k < lanes; ++k) {
          const long long unit = unitAbove[k] + shift[k];
          if (unit > weightLimit || unit < -weightLimit) return result;
          nextOnes[k] = PowerOfTwo(static_cast<int>(-unit));
        }
        L oneNext;
        std::memcpy(&oneNext, nextOnes, sizeof nextOnes);
        TargetLanesRowPairPass<fused, true>(pairA, pairB, cellD, cellP, full, columns, one, scale, oneNext,
                                            openPart, extPart, extInTail, sumA, sumB);
      } else {
        // No lane takes a new unit at row i, so row i's unit is the one
        // above, already checked, and its 1 row i + 1's: one register for
        // both (the AVX2 build has sixteen).
        TargetLanesRowPairPass<fused, false>(pairA, pairB, cellD, cellP, full, columns, one, scale, one,
                                             openPart, extPart, extInTail, sumA, sumB);
      }
      if (!finishRow(sumA)) return result;
      keepUnits(i);
      if (anyShift) {
        // Row i + 1 takes a new unit: its values moved there by the exact
        // scale the one-lane sweep applies as it computes them (without
        // flushed values, the same values; a flushed one raises the flag).
        for (std::size_t t = 0; t < columns; ++t) {
          cellD[t] = scale * cellD[t];
          cellP[t] = scale * cellP[t];
        }
        sumB = scale * sumB;
      }
      if (!finishRow(sumB)) return result;
      keepUnits(i + 1);
    }
  }
  for (; i < m; ++i) {
    if (i % 64 == 63 && std::fetestexcept(FE_OVERFLOW | FE_INVALID | FE_DIVBYZERO) != 0) return result;
    const L* pair = profile + static_cast<std::size_t>(input.rowCodes[i]) * columns;
    L sum;
    // A lane whose unit stays is scaled by 1: exactly the values unscaled.
    if (anyShift)
      TargetLanesRowPass<fused, true>(pair, cellD, cellP, full, columns, one, scale, openPart, extPart,
                                      extInTail, sum);
    else
      TargetLanesRowPass<fused, false>(pair, cellD, cellP, full, columns, one, scale, openPart, extPart,
                                       extInTail, sum);
    if (!finishRow(sum)) return result;
    keepUnits(i);
  }
  for (int k = 0; k < inUse; ++k) {
    WideSum z{zMantissa[k], zExponent[k]};
    z.Normalize();
    volatile double keep = z.mantissa;
    (void)keep;
    result.lnZ[k] = std::log(z.mantissa) + static_cast<double>(z.exponent) * 0.69314718055994530942;
  }
  result.valid = true;
  return result;
}

__attribute__((noinline)) TargetLanesResult TargetLanesPortable(const TargetLanesInput& input,
                                                                const double* pairWeights, double open,
                                                                double ext, std::vector<double>& buffer) {
  return TargetLanesSweep<false, Quad, 8, false>(input, pairWeights, open, ext, buffer);
}

#if HWY_ARCH_X86
__attribute__((noinline, target("avx2,fma"))) TargetLanesResult TargetLanesAvx2(const TargetLanesInput& input,
                                                                                const double* pairWeights,
                                                                                double open, double ext,
                                                                                std::vector<double>& buffer) {
  return TargetLanesSweep<true, Quad, 8, false, true>(input, pairWeights, open, ext, buffer);
}

__attribute__((noinline, target("avx512f"))) TargetLanesResult TargetLanesAvx512(
    const TargetLanesInput& input, const double* pairWeights, double open, double ext,
    std::vector<double>& buffer) {
  return TargetLanesSweep<true, Oct, 8, true>(input, pairWeights, open, ext, buffer);
}
#endif

using TargetLanesKernel = TargetLanesResult (*)(const TargetLanesInput&, const double*, double, double,
                                                std::vector<double>&);

// The same builds as the sweep's, target for target, each of targetLanes lanes.
const SimdEntry<TargetLanesKernel> targetLanesBuilds[] = {
#if HWY_ARCH_X86
    {HWY_AVX3, &TargetLanesAvx512},
    {HWY_AVX2, &TargetLanesAvx2},
#endif
    {HWY_EMU128, &TargetLanesPortable},
};

const SimdEntry<TargetLanesKernel>& TargetLanesBuildOf(std::int64_t target) {
  static const SimdEntry<TargetLanesKernel>& best = SimdBestEntry(targetLanesBuilds);
  return target == 0 ? best : SimdEntryOn(targetLanesBuilds, target, "partition sweep");
}

// The one-lane sweep, fused as the builds with FMA are and as the portable
// one is not: the reference of the target lanes.
__attribute__((noinline)) SweepResult SweepOneLaneFused(const SweepInput& input, const double* pairWeights,
                                                        double open, double ext,
                                                        std::vector<double>& buffer) {
  return Sweep<true, Single, 1>(input, pairWeights, open, ext, buffer);
}
__attribute__((noinline)) SweepResult SweepOneLane(const SweepInput& input, const double* pairWeights,
                                                   double open, double ext, std::vector<double>& buffer) {
  return Sweep<false, Single, 1>(input, pairWeights, open, ext, buffer);
}

// `sweep()` with the flags held: `clean` when no overflow, invalid operation
// or division by zero was raised, `underflowed` when the underflow flag was.
// An `upper` sweep rounds upward, with subnormals neither flushed nor read as
// zero (x86's FTZ and DAZ, which a library built for speed may have set); the
// caller's environment is restored either way.
template <typename Result, typename Run>
Result WithFlagsHeld(bool upper, Run sweep, bool& clean, bool& underflowed) {
#if defined(__x86_64__) || defined(__i386__)
  constexpr unsigned flushModes = 0x8040;  // FTZ and DAZ
  const unsigned callerModes = _mm_getcsr() & flushModes;
#endif
  fenv_t saved;
  std::feholdexcept(&saved);
#if defined(__x86_64__) || defined(__i386__)
  if (upper) _mm_setcsr(_mm_getcsr() & ~flushModes);
#endif
  Result result;
  if (!upper || std::fesetround(FE_UPWARD) == 0) result = sweep();
  clean = std::fetestexcept(FE_OVERFLOW | FE_INVALID | FE_DIVBYZERO) == 0;
  underflowed = std::fetestexcept(FE_UNDERFLOW) != 0;
  std::fesetenv(&saved);
#if defined(__x86_64__) || defined(__i386__)
  _mm_setcsr((_mm_getcsr() & ~flushModes) | callerModes);
#endif
  return result;
}

// One sweep in the build `runs`, its flags held.
SweepResult FlaggedSweep(const SweepInput& input, const double* pairWeights, double open, double ext,
                         std::vector<double>& buffer, const SimdEntry<SweepKernel>& runs, bool& clean,
                         bool& underflowed) {
  return WithFlagsHeld<SweepResult>(
      input.upper, [&] { return runs.kernel(input, pairWeights, open, ext, buffer); }, clean, underflowed);
}

// log2(2^a + 2^b), within a few ulps.
double Log2Sum(double a, double b) {
  if (a < b) std::swap(a, b);
  if (b == -HUGE_VAL) return a;
  return a + std::log2(1 + std::exp2(b - a));
}

// mantissa[i] * 2^exponent[i] replaced by its log2, in place.
void ToLog2(std::vector<double>& mantissa, const std::vector<long long>& exponent) {
  for (std::size_t i = 0; i < mantissa.size(); ++i)
    mantissa[i] = std::log2(mantissa[i]) + static_cast<double>(exponent[i]);
}

// Whether %g prints `a` and `b` alike: std::to_chars with general format and
// precision 6 is that conversion in the C locale, without stdio (B9).
bool PrintsAlike(double a, double b) {
  char ta[32], tb[32];
  const std::to_chars_result endA = std::to_chars(ta, ta + sizeof ta, a, std::chars_format::general, 6);
  const std::to_chars_result endB = std::to_chars(tb, tb + sizeof tb, b, std::chars_format::general, 6);
  return endA.ptr - ta == endB.ptr - tb && std::memcmp(ta, tb, static_cast<std::size_t>(endA.ptr - ta)) == 0;
}

// The gap weights of a sweep as doubles, false where the proof does not
// cover the temperature, the rounding mode or the gaps (as SweepWeights).
bool GapSweepWeights(double temperature, const PartitionGapWeights& gaps, double& open, double& ext) {
  if (!(temperature > 0) || !(temperature < 1e300)) return false;
  if (std::fegetround() != FE_TONEAREST) return false;
  return ToDouble(gaps.open, open) && ToDouble(gaps.ext, ext);
}

// The weights of a sweep as doubles: the gaps', and in workspace.pairWeights
// the pairs' of the letters present in `first` and in `second` (marked in
// workspace.rowLettersPresent and columnLettersPresent; the others never
// read). False for what the proof does not cover: a temperature not
// positive and finite, a rounding mode other than to nearest (B1), a weight
// out of range (B10).
bool SweepWeights(const Sequence& first, const Sequence& second, const BoltzmannWeight& weights,
                  const PartitionGapWeights& gaps, PartitionWorkspace& workspace, double& open, double& ext) {
  if (!GapSweepWeights(weights.temperature, gaps, open, ext)) return false;
  const int rows = first.GetAlphabet().Size(), columns = second.GetAlphabet().Size();
  // The weights of the letters present, converted; the others never read.
  std::vector<char>& inRows = workspace.rowLettersPresent;
  std::vector<char>& inColumns = workspace.columnLettersPresent;
  inRows.assign(rows, 0);
  inColumns.assign(columns, 0);
  // Through plain pointers: a store through the vectors' own char data may
  // alias their pointers, which the compiler would then reload per letter.
  char* const rowPresent = inRows.data();
  char* const columnPresent = inColumns.data();
  for (const int code : first.codes) rowPresent[code] = 1;
  for (const int code : second.codes) columnPresent[code] = 1;
  std::vector<double>& pairWeights = workspace.pairWeights;
  pairWeights.assign(static_cast<std::size_t>(rows) * columns, 0.0);
  int presentColumns[256];  // the column letters present, in order
  int present = 0;
  for (int b = 0; b < columns && present < 256; ++b)
    if (inColumns[b]) presentColumns[present++] = b;
  if (present == 256) return false;  // an alphabet this large is not certified here
  for (int a = 0; a < rows; ++a) {
    if (!inRows[a]) continue;
    const xdouble* from = weights[a].values.data();
    double* to = pairWeights.data() + static_cast<std::size_t>(a) * columns;
    for (int q = 0; q < present; ++q)
      if (!ToDouble(from[presentColumns[q]], to[presentColumns[q]])) return false;
  }
  return true;
}

// Where a new unit puts its row's match sum, as log2: a sum up to
// 2^(target + 300) units times the largest pair weight, the letters of a row
// and a margin (the gap values beside the matches) stays below 2^1000 units,
// within (B10) and far from overflow.
int RowTargetOf(double largest, std::size_t n) {
  const int widest = largest > 0 ? ExponentOf(largest) + 1 : 0;
  const int rowBits = n == 0 ? 0 : 64 - __builtin_clzll(n);  // ceil(log2(n + 1))
  return std::clamp(1000 - quietMax - widest - rowBits - 40, 0, targetMax);
}
int RowTarget(const std::vector<double>& pairWeights, std::size_t n) {
  double largest = 0;  // the weights of absent letters are 0
  for (const double w : pairWeights) largest = std::max(largest, w);
  return RowTargetOf(largest, n);
}

// The sweep over both sequences reversed that rounds upward (B5): row
// m - 1 - k's match sum bounds R_k, the Z of the alignments whose first match
// lies in row k, from above, as mantissa (workspace.tailRowLog2) and exponent
// (workspace.rowExponents); it gives up past `rowCaps` (when not null).
SweepResult UpperReversedSweep(const Sequence& first, const Sequence& second, double open, double ext,
                               PartitionWorkspace& workspace, const SimdEntry<SweepKernel>& runs,
                               const long long* rowCaps, bool& clean) {
  const std::size_t m = first.Length(), n = second.Length();
  workspace.reversedRows.assign(first.codes.rbegin(), first.codes.rend());
  workspace.reversedColumns.assign(second.codes.rbegin(), second.codes.rend());
  workspace.tailRowLog2.resize(m);
  workspace.rowExponents.resize(m);
  const SweepInput backward = {workspace.reversedRows.data(),      m,       first.GetAlphabet().Size(),
                               workspace.reversedColumns.data(),   n,       second.GetAlphabet().Size(),
                               workspace.rowLettersPresent.data(), nullptr, workspace.tailRowLog2.data(),
                               workspace.rowExponents.data(),      rowCaps, true,
                               RowTarget(workspace.pairWeights, n)};
  bool underflowed = false;
  return FlaggedSweep(backward, workspace.pairWeights.data(), open, ext, workspace.striped, runs, clean,
                      underflowed);
}

// D_f (B3) of a sweep of m rows of n columns in segments of `seg` columns,
// and D_x (B6).
double FastDrift(std::size_t m, std::size_t n, std::size_t seg) {
  const double mn = static_cast<double>(m) + static_cast<double>(n), segment = static_cast<double>(seg);
  return unitRoundoff * (mn * (14 + 2 * std::log2(segment)) + segment + static_cast<double>(m) + 33);
}
double ExactDrift(std::size_t m, std::size_t n, const PartitionGapWeights& gaps) {
  const double mn = static_cast<double>(m) + static_cast<double>(n);
  const double drop = std::max(AddProductDropBound(gaps.open), AddProductDropBound(gaps.ext));
  return mn * (4 * unitRoundoff + 2 * drop) + static_cast<double>(m) * static_cast<double>(n) * unitRoundoff;
}

// The smallest pair weight of the letters present (1 if all are larger).
double LowestPairWeight(const PartitionWorkspace& workspace, int rows, int columns) {
  double lowest = 1;
  for (int a = 0; a < rows; ++a)
    for (int b = 0; b < columns; ++b)
      if (workspace.rowLettersPresent[a] && workspace.columnLettersPresent[b])
        lowest = std::min(lowest, workspace.pairWeights[static_cast<std::size_t>(a) * columns + b]);
  return lowest;
}

// N (B4): the operations of a sweep of m rows in `lanes` segments of `seg`.
double SweepOperations(std::size_t m, int lanes, std::size_t seg) {
  return 20 * static_cast<double>(m) * (lanes * static_cast<double>(seg)) +
         (8 * lanes + 64) * static_cast<double>(m);
}

// D_0 (B4) of `operations` flushed values below 2^-1022 units of a unit at
// most 2^topUnit, L from the smallest pair weight present and the gap
// weights; infinite where the unit is too large for a double.
double FlushDrift(double operations, long long topUnit, double lowestPair, double open, double ext) {
  const double gapRatio = open / ext;
  const double floorWeight = lowestPair * (gapRatio < 1 ? gapRatio : 1.0) * (1 - 8 * unitRoundoff);
  return topUnit < 2000 ? 1.02 * operations * std::ldexp(1.0, static_cast<int>(topUnit) - 1022) / floorWeight
                        : HUGE_VAL;
}

// T * lnZ when the interval (B8) around it, with the drifts given, prints
// alike at both ends (B9): the value and that interval, else false.
bool Settle(double lnZ, double temperature, double fastDrift, double flushDrift, double exactDrift,
            double& value, double& low, double& high) {
  if (!(fastDrift + flushDrift < 1e-4) || !(exactDrift < 1e-4)) return false;  // (B7)
  const double u = unitRoundoff;
  const double fast = temperature * lnZ;
  const double radius =  // R (B8)
      1.05 * (temperature * (1.01 * (fastDrift + flushDrift + exactDrift) + 16 * u * (std::fabs(lnZ) + 32)) +
              4 * u * std::fabs(fast));
  const double lowEnd = fast - radius, highEnd = fast + radius;
  if (!std::isfinite(lowEnd) || !std::isfinite(highEnd) || !PrintsAlike(lowEnd, highEnd)) return false;
  value = fast;
  low = lowEnd;
  high = highEnd;
  return true;
}

// (B5) The drift of the values a forward sweep of `first` against `second`
// flushed below the normal range, lnZ its result, `fastDrift` its D_f,
// `operations` its operations (B4) and units[k] the unit of its row k: the
// same sweep over both sequences reversed, rounding upward, bounds R_k, the
// Z of the alignments whose first match lies in row k, which bounds the
// continuations of row k's cells. False where that bound cannot keep the
// flushed values' reach F below 2^-10 Z, or the reversed sweep fails.
bool ReversedFlushDrift(const Sequence& first, const Sequence& second, double open, double ext, double lnZ,
                        double fastDrift, double operations, double lowestPair, const long long* units,
                        PartitionWorkspace& workspace, const SimdEntry<SweepKernel>& runs,
                        double& flushDrift) {
  const std::size_t m = first.Length();
  const double log2Z = lnZ / 0.69314718055994530942;
  const double delta = 1.01 * fastDrift;  // (B7)
  if (!(delta < 1e-3)) return false;
  // log2 f_k: (K / w') * operations per row * 2^(U_k - 1022), U_k the
  // larger unit of row k and the one above, K = max(1, ext/open); with
  // 0.03 for the roundings of these logarithms.
  const double gapFactor = ext > open ? std::log2(ext) - std::log2(open) : 0.0;
  const double lowest = lowestPair < 1 ? std::log2(lowestPair) : 0.0;
  const double perUnit = gapFactor - lowest + std::log2(operations / static_cast<double>(m)) - 1022 + 0.03;
  // Row k's errors land in its cells and in the vertical values entering
  // row k + 1: g_k = log2(f_k + f_(k-1)) is what R_k, the Z of the
  // alignments whose first match lies in row k, weighs in F.
  std::vector<double>& flushLog2 = workspace.flushLog2;
  flushLog2.resize(m);
  double before = -HUGE_VAL;  // f_(k-1)
  for (std::size_t k = 0; k < m; ++k) {
    const long long up = k > 0 ? units[k - 1] : 0;
    const double own = perUnit + static_cast<double>(std::max(up, units[k]));
    flushLog2[k] = Log2Sum(own, before);
    before = own;
  }
  // R_k <= r_k * exp(D_f) (the drops), and the roundings of log2.
  const double spread = 1.45 * fastDrift + 0.01;
  // F >= g_k * r_k for every k, and r_k >= 2^(its exponent - 1): the
  // reversed sweep stops once F can no longer stay below 2^-10 Z_f.
  const double capLimit = 0x1p62;
  workspace.tailCaps.resize(m);
  for (std::size_t r = 0; r < m; ++r) {
    const double cap = std::ceil(log2Z - 9 - flushLog2[m - 1 - r]) + 1;
    workspace.tailCaps[r] = static_cast<long long>(std::min(std::max(cap, -capLimit), capLimit));
  }
  bool clean = false;
  const SweepResult reversed =
      UpperReversedSweep(first, second, open, ext, workspace, runs, workspace.tailCaps.data(), clean);
  if (!reversed.valid || !clean) return false;
  ToLog2(workspace.tailRowLog2, workspace.rowExponents);
  double log2F = -HUGE_VAL;  // the forward sweep's flushed values reach Z_f by at most F
  for (std::size_t k = 0; k < m; ++k)
    log2F = Log2Sum(log2F, flushLog2[k] + workspace.tailRowLog2[m - 1 - k] + spread);
  // Z_f is within delta*Z + F of Z.
  if (!(log2F < log2Z - 10)) return false;
  flushDrift = 1.04 * std::exp2(log2F - log2Z);
  return true;
}

// The certified value, or false when the fast sweep cannot vouch for it.
bool CertifiedValue(const Sequence& first, const Sequence& second, const BoltzmannWeight& weights,
                    const PartitionGapWeights& gaps, PartitionWorkspace& workspace, double& value,
                    double& bracketLow, double& bracketHigh) {
  double open = 0, ext = 0;
  if (!SweepWeights(first, second, weights, gaps, workspace, open, ext)) return false;
  const double temperature = weights.temperature;
  const int rows = first.GetAlphabet().Size(), columns = second.GetAlphabet().Size();
  const std::vector<char>& inRows = workspace.rowLettersPresent;
  const std::vector<double>& pairWeights = workspace.pairWeights;
  const std::size_t m = first.Length(), n = second.Length();
  const SimdEntry<SweepKernel>& runs = SweepBuildOf(workspace.sweepTarget);
  const int lanes = LanesOf(runs);
  workspace.rowUnits.resize(m);
  const SweepInput forward = {first.codes.data(),
                              m,
                              rows,
                              second.codes.data(),
                              n,
                              columns,
                              inRows.data(),
                              workspace.rowUnits.data(),
                              nullptr,
                              nullptr,
                              nullptr,
                              false,
                              RowTarget(pairWeights, n)};
  bool clean = false, underflowed = false;
  const SweepResult sweep =
      FlaggedSweep(forward, pairWeights.data(), open, ext, workspace.striped, runs, clean, underflowed);
  if (!sweep.valid || !clean) return false;

  const double fastDrift = FastDrift(m, n, (n + lanes - 1) / lanes);
  const double exactDrift = ExactDrift(m, n, gaps);
  // Values flushed below the normal range: at most `operations` absolute
  // errors of 2^-1022 units each, each moving Z by at most its size times
  // Z / floorWeight (B4), or by the alignments that start in each row (B5).
  double flushDrift = 0;
  if (underflowed || sweep.tinyCarries != 0 || sweep.lostOnes != 0) {
    const double lowestPair = LowestPairWeight(workspace, rows, columns);
    const std::size_t seg = (n + lanes - 1) / lanes;
    const double operations = SweepOperations(m, lanes, seg);
    flushDrift = FlushDrift(operations, sweep.topUnit, lowestPair, open, ext);
    if (!(fastDrift + flushDrift < 1e-4)) {
      if (!ReversedFlushDrift(first, second, open, ext, sweep.lnZ, fastDrift, operations, lowestPair,
                              workspace.rowUnits.data(), workspace, runs, flushDrift))
        return false;
    }
  }
  return Settle(sweep.lnZ, temperature, fastDrift, flushDrift, exactDrift, value, bracketLow, bracketHigh);
}

}  // namespace

std::vector<SimdTarget> PartitionSweepTargets() { return SimdTargetsOf(sweepBuilds); }

std::vector<long double> UpperRowStartSums(const Sequence& first, const Sequence& second,
                                           const BoltzmannWeight& weights, int open, int ext,
                                           std::int64_t target) {
  PartitionWorkspace workspace;
  double openWeight = 0, extWeight = 0;
  if (first.Length() == 0 || second.Length() == 0 ||
      !SweepWeights(first, second, weights, GapWeightsAt(weights.temperature, open, ext), workspace,
                    openWeight, extWeight))
    return {};
  bool clean = false;
  const SweepResult reversed = UpperReversedSweep(first, second, openWeight, extWeight, workspace,
                                                  SweepBuildOf(target), nullptr, clean);
  if (!reversed.valid || !clean) return {};
  std::vector<long double> sums;
  for (std::size_t r = first.Length(); r-- > 0;)
    sums.push_back(std::ldexp(static_cast<long double>(workspace.tailRowLog2[r]),
                              static_cast<int>(std::clamp(workspace.rowExponents[r], -20000LL, 20000LL))));
  return sums;
}

VellicorInterval SwPartitionFunctionInterval(const Sequence& first, const Sequence& second,
                                             const BoltzmannWeight& weights, int open, int ext,
                                             PartitionWorkspace& workspace, PartitionStats* stats) {
  weights.CheckAxes(first.GetAlphabet(), second.GetAlphabet());
  if (first.Length() == 0 || second.Length() == 0) return {0.0, 0.0, 0.0};  // T*ln 1, as the exact kernel
  const PartitionGapWeights gaps =
      GapWeightsAt(weights.temperature, open, ext);  // throws as the exact kernel
  VellicorInterval result = {0, 0, 0};
  if (CertifiedValue(first, second, weights, gaps, workspace, result.value, result.low, result.high)) {
    if (stats) ++stats->certified;
    return result;
  }
  if (stats) ++stats->exact;
  result.value = SwPartitionFunctionExact(first, second, weights, open, ext, workspace);
  result.low = result.high = result.value;
  return result;
}

double SwPartitionFunctionCertified(const Sequence& first, const Sequence& second,
                                    const BoltzmannWeight& weights, int open, int ext,
                                    PartitionWorkspace& workspace, PartitionStats* stats) {
  return SwPartitionFunctionInterval(first, second, weights, open, ext, workspace, stats).value;
}

double SwPartitionFunctionCertified(const Sequence& first, const Sequence& second,
                                    const BoltzmannWeight& weights, int open, int ext) {
  PartitionWorkspace workspace;
  return SwPartitionFunctionCertified(first, second, weights, open, ext, workspace);
}

namespace {
// The weights of SwPartitionFunctionIntervals' runs, converted once a query
// rather than once a run: as SweepWeights leaves them for `first` against
// every letter of the column alphabet (`columns` letters), and in
// workspace.columnLargest each column letter's largest weight against the
// letters of `first`, -1 where one of them is out of range. False as
// SweepWeights.
bool QueryWeights(const Sequence& first, int columns, const BoltzmannWeight& weights,
                  const PartitionGapWeights& gaps, PartitionWorkspace& workspace, double& open, double& ext) {
  if (!GapSweepWeights(weights.temperature, gaps, open, ext)) return false;
  if (columns >= 256) return false;  // an alphabet this large is not certified here
  const int rows = first.GetAlphabet().Size();
  workspace.rowLettersPresent.assign(rows, 0);
  char* const rowPresent = workspace.rowLettersPresent.data();
  for (const int code : first.codes) rowPresent[code] = 1;
  workspace.pairWeights.assign(static_cast<std::size_t>(rows) * columns, 0.0);
  workspace.columnLargest.assign(columns, 0.0);
  double* const largest = workspace.columnLargest.data();
  for (int a = 0; a < rows; ++a) {
    if (!rowPresent[a]) continue;
    const xdouble* from = weights[a].values.data();
    double* to = workspace.pairWeights.data() + static_cast<std::size_t>(a) * columns;
    for (int b = 0; b < columns; ++b) {
      if (largest[b] < 0) continue;
      if (ToDouble(from[b], to[b]))
        largest[b] = std::max(largest[b], to[b]);
      else
        largest[b] = -1;
    }
  }
  return true;
}

// The column letters of a run of `count` targets (marked in
// workspace.columnLettersPresent, as SweepWeights marks them) and, in
// `largest`, the largest weight among them and the query's letters, after
// QueryWeights; false where one of them is out of range.
bool RunLetters(const Sequence* const* seconds, int count, PartitionWorkspace& workspace, double& largest) {
  const std::size_t columns = workspace.columnLargest.size();
  workspace.columnLettersPresent.assign(columns, 0);
  char* const present = workspace.columnLettersPresent.data();
  for (int k = 0; k < count; ++k)
    for (const int code : seconds[k]->codes) present[code] = 1;
  largest = 0;
  for (std::size_t b = 0; b < columns; ++b) {
    if (!present[b]) continue;
    if (workspace.columnLargest[b] < 0) return false;
    largest = std::max(largest, workspace.columnLargest[b]);
  }
  return true;
}

// Lane `lane`'s unit of each of the query's m rows after a run
// (TargetLanesRun).
const long long* LaneRowUnits(const PartitionWorkspace& workspace, int lane, std::size_t m) {
  return workspace.laneRowUnits.data() + static_cast<std::size_t>(lane) * m;
}

// The longest target the target lanes take: beyond it their row of cells
// (three vectors of eight lanes a column, 192 bytes) outgrows the L2 cache
// and the striped sweep of a pair alone is as fast, with AVX-512 and with
// AVX2 alike (bench_partition's BM_PartitionFastTargets, lanes and pairs
// alone interleaved: at 600 letters 1.3 times the pairs alone with AVX2,
// about even from 2000 on).
constexpr std::size_t targetLanesLongest = 2000;

// The lnZ of each of `seconds` from one run of the target-lanes build
// `runs`, as lnZ[k], or false when the run cannot vouch for any (as
// TargetLanesResult, or overflow, invalid or division by zero raised: the
// flags are the whole run's), after QueryWeights; `underflowed` when some
// value went below the normal range (the run's weights, as the workspace
// holds them, then bound what that moved).
bool TargetLanesRun(const Sequence& first, const Sequence* const* seconds, int count,
                    PartitionWorkspace& workspace, const SimdEntry<TargetLanesKernel>& runs, double open,
                    double ext, TargetLanesResult& result, bool& underflowed) {
  double largest = 0;
  if (!RunLetters(seconds, count, workspace, largest)) return false;
  workspace.laneRowUnits.resize(first.Length() * targetLanes);
  const int* codes[targetLanes];
  std::size_t lengths[targetLanes];
  std::size_t longest = 0;
  for (int k = 0; k < count; ++k) {
    codes[k] = seconds[k]->codes.data();
    lengths[k] = seconds[k]->Length();
    longest = std::max(longest, lengths[k]);
  }
  const TargetLanesInput input = {first.codes.data(),
                                  first.Length(),
                                  first.GetAlphabet().Size(),
                                  workspace.rowLettersPresent.data(),
                                  codes,
                                  lengths,
                                  count,
                                  seconds[0]->GetAlphabet().Size(),
                                  RowTargetOf(largest, longest),
                                  workspace.laneRowUnits.data()};
  bool clean = false;
  result = WithFlagsHeld<TargetLanesResult>(
      false, [&] { return runs.kernel(input, workspace.pairWeights.data(), open, ext, workspace.striped); },
      clean, underflowed);
  return result.valid && clean;
}
}  // namespace

void SwPartitionFunctionIntervals(const Sequence& first, const std::vector<const Sequence*>& seconds,
                                  const BoltzmannWeight& weights, int open, int ext,
                                  PartitionWorkspace& workspace, std::vector<VellicorInterval>& intervals,
                                  PartitionStats* stats) {
  for (const Sequence* second : seconds) weights.CheckAxes(first.GetAlphabet(), second->GetAlphabet());
  intervals.assign(seconds.size(), VellicorInterval{0, 0, 0});
  if (first.Length() == 0 || seconds.empty()) return;
  const PartitionGapWeights gaps = GapWeightsAt(weights.temperature, open, ext);
  const SimdEntry<TargetLanesKernel>& runs = TargetLanesBuildOf(workspace.sweepTarget);
  constexpr int lanes = targetLanes;
  // Alike lengths share a run, so that few lanes idle past a shorter target.
  std::vector<std::size_t>& order = workspace.targetOrder;
  order.clear();
  for (std::size_t k = 0; k < seconds.size(); ++k)
    if (seconds[k]->Length() > 0 && seconds[k]->Length() <= targetLanesLongest) order.push_back(k);
  // Ties in the order given (std::stable_sort's order, without its buffer).
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return seconds[a]->Length() < seconds[b]->Length() ||
           (seconds[a]->Length() == seconds[b]->Length() && a < b);
  });
  std::vector<char>& settled = workspace.targetSettled;
  settled.assign(seconds.size(), 0);
  const double temperature = weights.temperature;
  const std::size_t m = first.Length();
  double openWeight = 0, extWeight = 0;
  if (!QueryWeights(first, seconds[0]->GetAlphabet().Size(), weights, gaps, workspace, openWeight, extWeight))
    order.clear();  // each pair alone
  // A run with fewer than half its lanes in use is slower than the pairs alone.
  for (std::size_t start = 0; start + static_cast<std::size_t>(lanes / 2) <= order.size(); start += lanes) {
    const int count = static_cast<int>(std::min<std::size_t>(lanes, order.size() - start));
    const Sequence* group[targetLanes];
    for (int k = 0; k < count; ++k) group[k] = seconds[order[start + k]];
    TargetLanesResult run;
    bool underflowed = false;
    if (!TargetLanesRun(first, group, count, workspace, runs, openWeight, extWeight, run, underflowed))
      continue;
    // Flushed values (B4), as the one-lane sweep of each pair bounds them:
    // the smallest weight of the group's letters is at most the pair's own.
    const double lowestPair =
        underflowed ? LowestPairWeight(workspace, first.GetAlphabet().Size(), group[0]->GetAlphabet().Size())
                    : 1.0;
    for (int k = 0; k < count; ++k) {
      // Each lane is the one-lane sweep of its pair: its bound, one segment
      // of n columns. Where the flushed values' bound (B4) is too wide, the
      // sweep of its pair reversed bounds them row by row from the lane's
      // own row units (B5); where that fails too, the pair takes its own path.
      const std::size_t n = group[k]->Length();
      const double operations = SweepOperations(m, 1, n), fastDrift = FastDrift(m, n, n);
      double flushDrift =
          underflowed ? FlushDrift(operations, run.topUnit[k], lowestPair, openWeight, extWeight) : 0.0;
      if (underflowed && !(fastDrift + flushDrift < 1e-4) &&
          !ReversedFlushDrift(first, *group[k], openWeight, extWeight, run.lnZ[k], fastDrift, operations,
                              lowestPair, LaneRowUnits(workspace, k, m), workspace,
                              SweepBuildOf(workspace.sweepTarget), flushDrift))
        continue;
      VellicorInterval& interval = intervals[order[start + k]];
      if (Settle(run.lnZ[k], temperature, fastDrift, flushDrift, ExactDrift(m, n, gaps), interval.value,
                 interval.low, interval.high)) {
        settled[order[start + k]] = 1;
        if (stats) ++stats->certified;
      }
    }
  }
  for (std::size_t k = 0; k < seconds.size(); ++k)
    if (!settled[k])
      intervals[k] = SwPartitionFunctionInterval(first, *seconds[k], weights, open, ext, workspace, stats);
}

int TargetLanesCount(std::int64_t target) {
  TargetLanesBuildOf(target);  // an unknown target is refused as the sweep refuses it
  return targetLanes;
}

std::vector<double> TargetLanesLnZ(const Sequence& first, const std::vector<const Sequence*>& seconds,
                                   const BoltzmannWeight& weights, int open, int ext, std::int64_t target,
                                   std::vector<long long>* topUnits,
                                   std::vector<std::vector<long long>>* rowUnits, int* rowTarget) {
  const SimdEntry<TargetLanesKernel>& runs = TargetLanesBuildOf(target);
  if (seconds.empty() || static_cast<int>(seconds.size()) > targetLanes || first.Length() == 0) return {};
  PartitionWorkspace workspace;
  TargetLanesResult run;
  double openWeight = 0, extWeight = 0;
  bool underflowed = false;
  if (!QueryWeights(first, seconds[0]->GetAlphabet().Size(), weights,
                    GapWeightsAt(weights.temperature, open, ext), workspace, openWeight, extWeight) ||
      !TargetLanesRun(first, seconds.data(), static_cast<int>(seconds.size()), workspace, runs, openWeight,
                      extWeight, run, underflowed) ||
      underflowed)
    return {};
  if (topUnits) topUnits->assign(run.topUnit, run.topUnit + seconds.size());
  if (rowTarget) *rowTarget = run.rowTarget;
  if (rowUnits) {
    rowUnits->assign(seconds.size(), std::vector<long long>());
    for (std::size_t k = 0; k < seconds.size(); ++k) {
      const long long* const units = LaneRowUnits(workspace, static_cast<int>(k), first.Length());
      (*rowUnits)[k].assign(units, units + first.Length());
    }
  }
  return std::vector<double>(run.lnZ, run.lnZ + seconds.size());
}

double OneLaneSweepLnZ(const Sequence& first, const Sequence& second, const BoltzmannWeight& weights,
                       int open, int ext, bool fused, long long* topUnit, std::vector<long long>* rowUnits,
                       int rowTarget) {
  PartitionWorkspace workspace;
  double openWeight = 0, extWeight = 0;
  if (first.Length() == 0 || second.Length() == 0 ||
      !SweepWeights(first, second, weights, GapWeightsAt(weights.temperature, open, ext), workspace,
                    openWeight, extWeight))
    return std::nan("");
  workspace.rowUnits.resize(first.Length());
  const SweepInput forward = {first.codes.data(),
                              first.Length(),
                              first.GetAlphabet().Size(),
                              second.codes.data(),
                              second.Length(),
                              second.GetAlphabet().Size(),
                              workspace.rowLettersPresent.data(),
                              workspace.rowUnits.data(),
                              nullptr,
                              nullptr,
                              nullptr,
                              false,
                              rowTarget >= 0 ? rowTarget : RowTarget(workspace.pairWeights, second.Length())};
  const SimdEntry<SweepKernel> oneLane = {HWY_EMU128, fused ? &SweepOneLaneFused : &SweepOneLane};
  bool clean = false, underflowed = false;
  const SweepResult sweep = FlaggedSweep(forward, workspace.pairWeights.data(), openWeight, extWeight,
                                         workspace.striped, oneLane, clean, underflowed);
  if (topUnit) *topUnit = sweep.topUnit;
  if (rowUnits) *rowUnits = workspace.rowUnits;
  return sweep.valid && clean && !underflowed ? sweep.lnZ : std::nan("");
}
