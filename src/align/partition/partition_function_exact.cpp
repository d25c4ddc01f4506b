// The local alignment partition function, bit for bit the value of the
// recurrence and the order of xdouble operations of partition_recurrence.h
// (SwPartitionFunctionReference), computed in SIMD lanes and compiled once per
// instruction set, the build chosen at run time (align/internal/simd_targets.h).
//
// Layout. Row 0 and column 0 (whose formulas differ) are computed one cell at
// a time. The other rows go in strips of R rows, one per lane of a vector;
// the row r of a strip is lane r, and at step t it computes column 1 + t - r.
// Its left neighbour is then its own value of the step before, the cell above
// is the lane below's value of the step before (lane 0 reads the stored last
// row of the strip above), and the diagonal is the cell above of the step
// before: every cell of a step is independent of the others. A strip takes
// n + R - 2 steps; in its first and last R - 1 some lanes lie outside the
// table (as do the rows past the table in the last strip) and compute values
// that nothing reads. The last row is written back in place (it trails the
// reads of the row above by R - 1 columns).
//
// Exactness. Each lane holds an xdouble as a double mantissa and its exponent
// as a double (exact: integers far below 2^53), and the lanes do the positive
// forms of the xdouble operations (xdouble_positive.h) without branches: the
// larger-exponent term plus the smaller one times 1, 2^-72 or 0 by the
// difference of the exponents (a term added times 0 adds an exact 0, a
// dropped term), then the scaling by 2^+-72 that normalises. These are the
// same double operations on the same operands as the scalar forms (the sum
// of two doubles is commutative), so every value is the same bits. A zero
// (the vertical value of row 0, the horizontal one of column 0) has exponent
// -2^30, so that it is always the dropped term.
//
// Z is summed cell by cell in row order once a strip is done, each term as
// PositiveSum adds it. Z only grows, and a term more than one power of 2^72
// below it is dropped by the sum, one below half an ulp of its mantissa
// leaves the rounded sum as it is: so the lanes test each match value against
// Z as it was before the strip, and only the values that can change it are
// kept for the sum (at low temperatures and in large tables, few).
//
// Range errors. The exponents are checked once per strip: any leaving the
// range of xdouble (or any range error of the scalar parts, or of Z) sends
// the call to the plain kernel, which throws the error it meets first in its
// order, or returns the value where only cells outside the table left the
// range.

#ifndef HWY_COMPILE_ALL_ATTAINABLE
#define HWY_COMPILE_ALL_ATTAINABLE
#endif

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "align/internal/simd_targets.h"
#include "align/partition/partition_function.h"
#include "align/partition/partition_recurrence.h"
#include "extended_range/xdouble_positive.h"

#ifndef VELLICOR_PARTITION_EXACT_SHARED
#define VELLICOR_PARTITION_EXACT_SHARED
namespace vellicor_partition_exact {

// The exponent a zero carries in the lanes: more than one power of 2^72 below
// every exponent of the range plus any other, so a zero is always dropped.
constexpr double zeroExponent = -1073741824.0;  // -2^30

// What a build of the kernel reads: the pair weights as two tables of
// doubles (row letter * columnCount + column letter), the codes, the gap
// weights; and the workspace it carves its rows from.
struct ExactInput {
  const int* firstCodes;
  std::size_t m;
  const int* secondCodes;
  std::size_t n;
  const BoltzmannWeight* weights;
  std::size_t columnCount;
  const double* pairMantissa;
  const double* pairExponent;
  PartitionGapWeights gaps;
};

// A cell's three values as lanes hold them.
inline void ToLanes(const xdouble& x, double& mantissa, double& exponent) {
  mantissa = x.mantissa;
  exponent = x.mantissa == 0.0 ? zeroExponent : static_cast<double>(x.exponent);
}

}  // namespace vellicor_partition_exact
#endif

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "align/partition/partition_function_exact.cpp"
#include <hwy/foreach_target.h>  // re-includes this file once per target
#include <hwy/highway.h>

HWY_BEFORE_NAMESPACE();
namespace vellicor_partition_exact {
namespace HWY_NAMESPACE {
#if !HWY_HAVE_SCALABLE
namespace hn = hwy::HWY_NAMESPACE;

using D = hn::ScalableTag<double>;
using Vector = hn::Vec<D>;
using Mask = hn::Mask<D>;

// An xdouble per lane.
struct Lanes {
  Vector mantissa, exponent;
};

struct LaneCell {
  Lanes match, horizontal, vertical;
};

// The exponents of every result, largest and smallest, for the range check.
struct RangeSeen {
  Vector highest, lowest;
};

// 1 for equal exponents, 2^-72 one apart, 0 (the term is dropped) further.
HWY_INLINE Vector SmallerTermFactor(D d, Vector difference) {
  return hn::IfThenElse(
      hn::Eq(difference, hn::Zero(d)), hn::Set(d, 1.0),
      hn::IfThenElseZero(hn::Eq(difference, hn::Set(d, 1.0)), hn::Set(d, xdouble::inverseBase)));
}

// PositiveSum: the result at least its larger term, so only scaled down.
HWY_INLINE Lanes Sum(D d, const Lanes& a, const Lanes& b) {
  const Mask aLarger = hn::Ge(a.exponent, b.exponent);
  const Vector larger = hn::IfThenElse(aLarger, a.mantissa, b.mantissa);
  const Vector smaller = hn::IfThenElse(aLarger, b.mantissa, a.mantissa);
  const Vector exponent = hn::Max(a.exponent, b.exponent);
  const Vector factor = SmallerTermFactor(d, hn::Sub(exponent, hn::Min(a.exponent, b.exponent)));
  const Vector sum = hn::Add(larger, hn::Mul(smaller, factor));
  const Mask high = hn::Gt(sum, hn::Set(d, xdouble::halfBound));
  Lanes result{hn::IfThenElse(high, hn::Mul(sum, hn::Set(d, xdouble::inverseBase)), sum),
               hn::IfThenElse(high, hn::Add(exponent, hn::Set(d, 1.0)), exponent)};
  return result;
}

// A mantissa in [2^-72, 2^73] scaled into [2^-36, 2^36], as FromProduct.
HWY_INLINE Lanes Normalised(D d, Vector mantissa, Vector exponent) {
  const Mask low = hn::Lt(mantissa, hn::Set(d, xdouble::inverseHalfBound));
  const Mask high = hn::Gt(mantissa, hn::Set(d, xdouble::halfBound));
  const Vector scale =
      hn::IfThenElse(low, hn::Set(d, xdouble::base),
                     hn::IfThenElse(high, hn::Set(d, xdouble::inverseBase), hn::Set(d, 1.0)));
  const Vector shift = hn::IfThenElse(low, hn::Set(d, -1.0), hn::IfThenElseZero(high, hn::Set(d, 1.0)));
  return {hn::Mul(mantissa, scale), hn::Add(exponent, shift)};
}

// PositiveProduct of two nonzero values.
HWY_INLINE Lanes Product(D d, const Lanes& a, const Lanes& b) {
  return Normalised(d, hn::Mul(a.mantissa, b.mantissa), hn::Add(a.exponent, b.exponent));
}

// AddPositiveProduct: z <- z + b*c, the product raw until it is added; z is
// not zero, c may be (then it is dropped).
HWY_INLINE void AddProduct(D d, Lanes& z, const Lanes& b, const Lanes& c) {
  const Vector product = hn::Mul(b.mantissa, c.mantissa);
  const Vector productExponent = hn::Add(b.exponent, c.exponent);
  const Mask zLarger = hn::Ge(z.exponent, productExponent);
  const Vector larger = hn::IfThenElse(zLarger, z.mantissa, product);
  const Vector smaller = hn::IfThenElse(zLarger, product, z.mantissa);
  const Vector exponent = hn::Max(z.exponent, productExponent);
  const Vector factor = SmallerTermFactor(d, hn::Sub(exponent, hn::Min(z.exponent, productExponent)));
  z = Normalised(d, hn::Add(larger, hn::Mul(smaller, factor)), exponent);
}

// PartitionCell, in its order of operations. Of the exponents only those
// that can be the first to leave the range are kept in `seen`: a sum or a
// fused product added is at least its first term (the exponent can only fall
// by a scaling up, which a sum at least 2^-36 never needs), so a value
// beyond the top shows in the cell's final value, and one beyond the bottom
// in the first product of the cell's sum.
HWY_INLINE LaneCell NextCell(D d, const LaneCell& diag, const LaneCell& up, const LaneCell& left,
                             const Lanes& pair, const Lanes& open, const Lanes& ext, RangeSeen& seen) {
  const Lanes one{hn::Set(d, 1.0), hn::Zero(d)};
  LaneCell cell;
  const Lanes sum = Sum(d, Sum(d, Sum(d, one, diag.match), diag.horizontal), diag.vertical);
  cell.match = Product(d, sum, pair);
  cell.horizontal = Product(d, left.match, open);
  cell.vertical = Product(d, up.match, open);
  seen.lowest = hn::Min(
      seen.lowest, hn::Min(cell.match.exponent, hn::Min(cell.horizontal.exponent, cell.vertical.exponent)));
  AddProduct(d, cell.horizontal, ext, left.horizontal);
  AddProduct(d, cell.horizontal, open, left.vertical);
  AddProduct(d, cell.vertical, ext, up.vertical);
  seen.highest = hn::Max(hn::Max(seen.highest, hn::Max(sum.exponent, cell.match.exponent)),
                         hn::Max(cell.horizontal.exponent, cell.vertical.exponent));
  return cell;
}

HWY_INLINE Lanes Broadcast(D d, double mantissa, double exponent) {
  return {hn::Set(d, mantissa), hn::Set(d, exponent)};
}

HWY_INLINE Lanes Chosen(Mask mask, const Lanes& yes, const Lanes& no) {
  return {hn::IfThenElse(mask, yes.mantissa, no.mantissa), hn::IfThenElse(mask, yes.exponent, no.exponent)};
}

HWY_INLINE LaneCell Chosen(Mask mask, const LaneCell& yes, const LaneCell& no) {
  return {Chosen(mask, yes.match, no.match), Chosen(mask, yes.horizontal, no.horizontal),
          Chosen(mask, yes.vertical, no.vertical)};
}

template <class Index>
HWY_INLINE Lanes Rotated(const Lanes& x, const Index& rotation) {
  return {hn::TableLookupLanes(x.mantissa, rotation), hn::TableLookupLanes(x.exponent, rotation)};
}

template <class Index>
HWY_INLINE LaneCell Rotated(const LaneCell& x, const Index& rotation) {
  return {Rotated(x.match, rotation), Rotated(x.horizontal, rotation), Rotated(x.vertical, rotation)};
}

// What Z is at the start of a strip's sum decides of each cell of the strip
// whether it can change Z at all: Z only grows, and a term below half an ulp
// of Z's mantissa (in Z's units: the cell's mantissa, or 2^-72 of it one
// power of 2^72 below) leaves the rounded sum, and so Z, as it is; further
// below, the sum drops it.
struct Threshold {
  Vector exponent, below;      // Z's exponent and that less 1
  Vector sameUnit, unitBelow;  // the smallest mantissa kept at each of them
};

HWY_INLINE Threshold ThresholdOf(D d, const xdouble& z) {
  std::uint64_t bits;
  std::memcpy(&bits, &z.mantissa, sizeof bits);
  bits &= 0x7ff0000000000000u;  // the power of two of Z's mantissa
  double power;
  std::memcpy(&power, &bits, sizeof power);
  const double halfUlp = power * 0x1p-53;
  const double exponent = z.exponent;
  return {hn::Set(d, exponent), hn::Set(d, exponent - 1.0), hn::Set(d, halfUlp),
          hn::Set(d, halfUlp * xdouble::base)};
}

// The lanes whose match value can change Z.
HWY_INLINE Mask Kept(D d, const Lanes& match, const Threshold& threshold) {
  (void)d;
  const Vector least =
      hn::IfThenElse(hn::Eq(match.exponent, threshold.exponent), threshold.sameUnit, threshold.unitBelow);
  return hn::Or(hn::Gt(match.exponent, threshold.exponent),
                hn::And(hn::Ge(match.exponent, threshold.below), hn::Ge(match.mantissa, least)));
}

// z plus the `count` terms (nonzero, normal; exponents as the lanes hold
// them) in order, each added as PositiveSum adds it (z is not zero either).
HWY_INLINE xdouble SumOfKept(xdouble z, const double* mantissa, const double* exponent, std::size_t count) {
  double sum = z.mantissa, unit = z.exponent;
  for (std::size_t at = 0; at < count; ++at) {
    const double termUnit = exponent[at];
    if (termUnit == unit) {
      sum = sum + mantissa[at];
    } else if (termUnit + 1.0 == unit) {
      sum = sum + mantissa[at] * xdouble::inverseBase;
    } else if (termUnit + 1.0 < unit) {
      continue;  // dropped
    } else if (termUnit == unit + 1.0) {
      sum = sum * xdouble::inverseBase + mantissa[at];
      unit = termUnit;
    } else {
      sum = mantissa[at];  // the sum dropped instead
      unit = termUnit;
      continue;
    }
    if (sum > xdouble::halfBound) {
      sum *= xdouble::inverseBase;
      unit += 1.0;
      if (unit >= xdouble::exponentLimit) XdoubleFatal("xdouble: overflow");
    }
  }
  z.mantissa = sum;
  z.exponent = static_cast<std::int32_t>(unit);
  return z;
}

// The rows of the stored row (the last one of the strip above), lanes form.
struct StoredRow {
  double* matchMantissa;
  double* matchExponent;
  double* horizontalMantissa;
  double* horizontalExponent;
  double* verticalMantissa;
  double* verticalExponent;
};

// Z of the pair, or false where a value left the range. One vector per step
// (strips of as many rows as lanes): the steps are bound by the throughput of their
// operations, not by the chain from one step to the next (two or four
// vectors a step, measured, are no faster), and taller strips only add steps
// outside the table.
bool ExactZ(const ExactInput& input, std::vector<double>& storage, std::vector<std::int64_t>& codes,
            xdouble* result) {
  const D d;
  constexpr std::size_t R = hn::MaxLanes(D());
  static_assert(R <= 8, "a vector's kept lanes are one byte of bits");
  const std::size_t m = input.m, n = input.n;
  const std::size_t width = n + 2 * R;  // a row with R cells of padding each side; column j at R + j
  const PartitionGapWeights& gaps = input.gaps;
  const BoltzmannWeight& weights = *input.weights;
  using Cell = DynCell<xdouble>;

  // R places before the rows: the last row's lane is written by a vector store
  // starting R - 1 places before it.
  storage.resize(R + 6 * width + 2 * R * n + 2 * R);
  double* const base = storage.data() + R;
  StoredRow above{base, base + width, base + 2 * width, base + 3 * width, base + 4 * width, base + 5 * width};
  // Per row of the strip, in column order, the match values that may change
  // Z (see Kept): n places each, mantissas then exponents.
  double* const keptMantissas = base + 6 * width;
  double* const keptExponents = keptMantissas + R * n;
  double* const step = keptExponents + R * n;  // one step's match lanes: mantissas, then exponents
  std::size_t keptCount[R];
  codes.resize(width + R);
  std::int64_t* const reversedColumns = codes.data();  // column (n + R - q)'s letter at q, 0 outside
  std::int64_t* const rowBase = reversedColumns + width;
  for (std::size_t q = 0; q < width; ++q) {
    const std::ptrdiff_t j = static_cast<std::ptrdiff_t>(n + R) - static_cast<std::ptrdiff_t>(q);
    reversedColumns[q] = j >= 0 && j < static_cast<std::ptrdiff_t>(n) ? input.secondCodes[j] : 0;
  }

  // Row 0: no vertical; the horizontal sum of plain products.
  xdouble z(1.0);
  Cell corner;  // column 0 of the stored row, as the scalar operations take it
  {
    const xdouble* pairWeight = weights[input.firstCodes[0]].values.data();
    Cell left;
    left.match = pairWeight[input.secondCodes[0]];
    corner = left;
    z = PositiveSum(z, left.match);
    for (std::size_t j = 0; j < n; ++j) {
      if (j > 0) {
        Cell next;
        next.match = pairWeight[input.secondCodes[j]];
        next.horizontal = PositiveSum(
            PositiveSum(PositiveProduct(left.match, gaps.open), PositiveProduct(left.vertical, gaps.open)),
            PositiveProduct(left.horizontal, gaps.ext));
        z = PositiveSum(z, next.match);
        left = next;
      }
      ToLanes(left.match, above.matchMantissa[R + j], above.matchExponent[R + j]);
      ToLanes(left.horizontal, above.horizontalMantissa[R + j], above.horizontalExponent[R + j]);
      ToLanes(left.vertical, above.verticalMantissa[R + j], above.verticalExponent[R + j]);
    }
    // What the lanes outside the table read past the last column: ordinary values.
    for (std::size_t at = R + n; at < width; ++at) {
      above.matchMantissa[at] = above.horizontalMantissa[at] = above.verticalMantissa[at] = 1.0;
      above.matchExponent[at] = above.horizontalExponent[at] = above.verticalExponent[at] = 0.0;
    }
  }

  const Lanes open = Broadcast(d, gaps.open.mantissa, gaps.open.exponent);
  const Lanes ext = Broadcast(d, gaps.ext.mantissa, gaps.ext.exponent);
  const Lanes ordinary = Broadcast(d, 1.0, 0.0);
  // Lane k takes lane k-1's value; lane 0 the last lane's (then replaced).
  HWY_ALIGN std::int64_t rotation[R];
  for (std::size_t k = 0; k < R; ++k) rotation[k] = static_cast<std::int64_t>((k + R - 1) % R);
  const auto rotate = hn::SetTableIndices(d, rotation);
  const Mask firstLane = hn::FirstN(d, 1);
  const Mask lastLane = hn::Not(hn::FirstN(d, R - 1));
  const Vector laneIndex = hn::Iota(d, 0.0);
  const hn::RebindToSigned<D> di;
  Cell column0[R];

  for (std::size_t top = 1; top < m; top += R) {
    // Column 0 of the strip's rows (rows past the table repeat the last
    // row's letter: values like the table's, read by nothing).
    for (std::size_t r = 0; r < R; ++r) {
      const std::size_t row = std::min(top + r, m - 1);
      const Cell& up = r == 0 ? corner : column0[r - 1];
      column0[r] = Cell();
      column0[r].match = weights[input.firstCodes[row]].values[input.secondCodes[0]];
      column0[r].vertical =
          PositiveSum(PositiveProduct(up.match, gaps.open), PositiveProduct(up.vertical, gaps.ext));
      rowBase[r] =
          static_cast<std::int64_t>(static_cast<std::size_t>(input.firstCodes[row]) * input.columnCount);
    }
    const auto pairRow = hn::LoadU(di, rowBase);
    LaneCell left{ordinary, ordinary, ordinary}, diag = left;
    {
      LaneCell corner0;
      corner0.match = Broadcast(d, above.matchMantissa[R], above.matchExponent[R]);
      corner0.horizontal = Broadcast(d, above.horizontalMantissa[R], above.horizontalExponent[R]);
      corner0.vertical = Broadcast(d, above.verticalMantissa[R], above.verticalExponent[R]);
      diag = Chosen(firstLane, corner0, diag);
    }
    RangeSeen seen{hn::Set(d, -1.0), hn::Set(d, 1.0)};
    const Threshold threshold = ThresholdOf(d, z);
    std::fill(keptCount, keptCount + R, std::size_t{0});
    const std::size_t steps = n + R - 2;
    for (std::size_t t = 0; t < steps; ++t) {
      if (t < R) {
        // Row t starts: its left neighbour is its column 0.
        LaneCell start;
        const Cell& c = column0[t];
        double mantissa, exponent;
        ToLanes(c.match, mantissa, exponent);
        start.match = Broadcast(d, mantissa, exponent);
        ToLanes(c.horizontal, mantissa, exponent);
        start.horizontal = Broadcast(d, mantissa, exponent);
        ToLanes(c.vertical, mantissa, exponent);
        start.vertical = Broadcast(d, mantissa, exponent);
        left = Chosen(hn::Eq(laneIndex, hn::Set(d, static_cast<double>(t))), start, left);
      }
      const std::size_t j = R + 1 + t;  // lane 0: the stored row's column 1 + t
      LaneCell fromAbove;
      fromAbove.match = Broadcast(d, above.matchMantissa[j], above.matchExponent[j]);
      fromAbove.horizontal = Broadcast(d, above.horizontalMantissa[j], above.horizontalExponent[j]);
      fromAbove.vertical = Broadcast(d, above.verticalMantissa[j], above.verticalExponent[j]);
      const LaneCell up = Chosen(firstLane, fromAbove, Rotated(left, rotate));
      const auto index = hn::Add(pairRow, hn::LoadU(di, reversedColumns + n + R - 1 - t));
      const Lanes pair{hn::GatherIndex(d, input.pairMantissa, index),
                       hn::GatherIndex(d, input.pairExponent, index)};
      left = NextCell(d, diag, up, left, pair, open, ext, seen);
      diag = up;
      const Mask kept = Kept(d, left.match, threshold);
      if (!hn::AllFalse(d, kept)) {
        hn::StoreU(left.match.mantissa, d, step);
        hn::StoreU(left.match.exponent, d, step + R);
        std::uint8_t bits[8] = {};
        hn::StoreMaskBits(d, kept, bits);
        // Row r's value is column 1 + t - r, inside the table for r <= t <= r + n - 2.
        const std::size_t lowest = t + 2 <= n ? 0 : t + 2 - n, highest = std::min(R - 1, t);
        const unsigned inside = lowest <= highest ? ((2u << highest) - 1u) & ~((1u << lowest) - 1u) : 0u;
        // Every lane written, counted where kept: no branch to mispredict (a
        // row's count stays below n, so its place is inside the row).
        const unsigned lanes = bits[0] & inside;
        for (std::size_t r = 0; r < R; ++r) {
          keptMantissas[r * n + keptCount[r]] = step[r];
          keptExponents[r * n + keptCount[r]] = step[R + r];
          keptCount[r] += (lanes >> r) & 1u;
        }
      }
      // The last row into the stored row, behind the reads of lane 0: its
      // lane written alone, at column t + 2 - R.
      // Where the vector's lane 0 falls: up to R - 3 places before the row,
      // inside the storage (the padding before it), so signed.
      const std::ptrdiff_t at = static_cast<std::ptrdiff_t>(t + 3) - static_cast<std::ptrdiff_t>(R);
      hn::BlendedStore(left.match.mantissa, lastLane, d, above.matchMantissa + at);
      hn::BlendedStore(left.match.exponent, lastLane, d, above.matchExponent + at);
      hn::BlendedStore(left.horizontal.mantissa, lastLane, d, above.horizontalMantissa + at);
      hn::BlendedStore(left.horizontal.exponent, lastLane, d, above.horizontalExponent + at);
      hn::BlendedStore(left.vertical.mantissa, lastLane, d, above.verticalMantissa + at);
      hn::BlendedStore(left.vertical.exponent, lastLane, d, above.verticalExponent + at);
    }
    HWY_ALIGN double highest[R], lowest[R];
    hn::Store(seen.highest, d, highest);
    hn::Store(seen.lowest, d, lowest);
    for (std::size_t k = 0; k < R; ++k)
      if (highest[k] >= xdouble::exponentLimit || lowest[k] <= -xdouble::exponentLimit) return false;
    corner = column0[R - 1];
    ToLanes(corner.match, above.matchMantissa[R], above.matchExponent[R]);
    ToLanes(corner.horizontal, above.horizontalMantissa[R], above.horizontalExponent[R]);
    ToLanes(corner.vertical, above.verticalMantissa[R], above.verticalExponent[R]);

    // Z over the strip's rows in order; the cells left out leave it as it is.
    const std::size_t rows = std::min(R, m - top);
    for (std::size_t r = 0; r < rows; ++r) {
      z = PositiveSum(z, column0[r].match);
      z = SumOfKept(z, keptMantissas + r * n, keptExponents + r * n, keptCount[r]);
    }
  }
  *result = z;
  return true;
}
#endif  // !HWY_HAVE_SCALABLE
}  // namespace HWY_NAMESPACE
}  // namespace vellicor_partition_exact
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
#include "align/internal/simd_table.h"

namespace vellicor_partition_exact {

using Kernel = bool (*)(const ExactInput&, std::vector<double>&, std::vector<std::int64_t>&, xdouble*);

// The builds, best first; the scalable-vector targets have none (the lanes
// live in structs), their processors run the fixed-width NEON one.
const SimdEntry<Kernel> builds[] = {
    {HWY_AVX3_DL, HWY_CHOOSE_AVX3_DL(ExactZ)},    {HWY_AVX3, HWY_CHOOSE_AVX3(ExactZ)},
    {HWY_AVX2, HWY_CHOOSE_AVX2(ExactZ)},          {HWY_SSE4, HWY_CHOOSE_SSE4(ExactZ)},
    {HWY_SSSE3, HWY_CHOOSE_SSSE3(ExactZ)},        {HWY_NEON, HWY_CHOOSE_NEON(ExactZ)},
    {HWY_PPC8, HWY_CHOOSE_PPC8(ExactZ)},          {HWY_WASM, HWY_CHOOSE_WASM(ExactZ)},
    {HWY_EMU128, VELLICOR_CHOOSE_EMU128(ExactZ)}, {HWY_SCALAR, VELLICOR_CHOOSE_SCALAR(ExactZ)},
};

Kernel KernelOf(std::int64_t target) {
  static const Kernel best = SimdBest(builds);
  return target == 0 ? best : SimdOn(builds, target, "exact partition");
}

}  // namespace vellicor_partition_exact

std::vector<SimdTarget> PartitionExactTargets() { return SimdTargetsOf(vellicor_partition_exact::builds); }

double SwPartitionFunctionExact(const Sequence& first, const Sequence& second, const BoltzmannWeight& weights,
                                int open, int ext, PartitionWorkspace& workspace) {
  using namespace vellicor_partition_exact;
  weights.CheckAxes(first.GetAlphabet(), second.GetAlphabet());
  const Kernel kernel = KernelOf(workspace.exactTarget);
  const std::size_t m = first.Length();
  const std::size_t n = second.Length();
  if (m == 0 || n == 0) return 0.0;  // T*ln 1: only the empty alignment

  const double temperature = weights.temperature;
  ExactInput input{first.codes.data(),
                   m,
                   second.codes.data(),
                   n,
                   &weights,
                   0,
                   nullptr,
                   nullptr,
                   GapWeightsAt(temperature, open, ext)};
  // The pair weights as the lanes gather them.
  const std::size_t rows = weights.rows.size(), columns = weights.rows[0].values.size();
  std::vector<double>& pairs = workspace.exactPairs;
  pairs.resize(2 * rows * columns);
  for (std::size_t a = 0; a < rows; ++a)
    for (std::size_t b = 0; b < columns; ++b) {
      ToLanes(weights.rows[a].values[b], pairs[a * columns + b], pairs[rows * columns + a * columns + b]);
    }
  input.columnCount = columns;
  input.pairMantissa = pairs.data();
  input.pairExponent = pairs.data() + rows * columns;
  xdouble z;
  bool inRange = false;
  try {
    inRange = kernel(input, workspace.exactRows, workspace.exactCodes, &z);
  } catch (const XdoubleRangeError&) {
    inRange = false;
  }
  // The plain kernel meets the range error first in its order, and throws it.
  if (!inRange) return SwPartitionFunctionReference(first, second, weights, open, ext);
  return temperature * log(z);
}

double SwPartitionFunctionExact(const Sequence& first, const Sequence& second, const BoltzmannWeight& weights,
                                int open, int ext) {
  PartitionWorkspace workspace;
  return SwPartitionFunctionExact(first, second, weights, open, ext, workspace);
}
#endif  // HWY_ONCE
