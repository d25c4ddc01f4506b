// WordAlign and the sum in doubles of WordAlignZCertified in SIMD lanes, one
// diagonal per lane, compiled once per instruction set and dispatched at run
// time.
//
// Layout. A strip of V neighbouring diagonals (a few vectors of W lanes)
// walks together, position t of each in step: diagonals starting in column 1
// at rows r..r+V-1 share the column of position t and sit on consecutive
// rows, those starting in row 1 at columns c..c+V-1 share the row and sit on
// consecutive columns. So a profile, per letter of the shared sequence the
// score (or weight) against every letter of the other, gives the V pairs of
// a step in contiguous loads. The profiles run V entries past the
// sequence's end with a pad value, so that a lane whose diagonal is shorter
// than its neighbours' reads pads. The vectors of a strip are independent
// chains of operations, interleaved so that one's latency hides behind the
// others'.
//
// WordAlign. Each lane does what word_align_scalar.cpp does along its
// diagonal, in 32-bit lanes: prefix sums P, the least P over the window of
// starts (SlidingFold, min), the word score P[t] - least, and the first
// highest score along the diagonal. The pad score is -B with B above twice
// any |P| of a real position: a word reaching the pads scores below 0 and is
// never offered. When the sums, pads included, could leave 32 bits, the
// scalar kernel runs. The length of a lane's best word is found afterwards
// from its stored P: the latest start in the window at the least P (P[t]
// minus the score), as the scalar kernel's keys give it. Ties across
// diagonals go by BestWord's rule, whatever the order of the offers.
//
// The sum of the weights. Each lane forms, for its diagonal, exactly the
// operations of word_align_certified.cpp's scalar sum on the same operands
// in the same order (SlidingFold with products, WindowSuffixSums over every
// position, the running sum of the diagonal term by term, p ascending), and
// the sums of the diagonals are added in the scalar order, so the result is
// the same double and the bound proved there holds unchanged: its operation
// counts stand. Lanes past their diagonal's end read the pad weight 1 and
// their terms are dropped; the operations on them may raise a flag the
// scalar sum would not, and a raised flag sends the caller to the scalar
// sum, so that the path taken is the scalar kernel's too.

// Every target the compiler can build, the portable one included, so that
// tests can force each of them; the one to run is chosen at run time.
#ifndef HWY_COMPILE_ALL_ATTAINABLE
#define HWY_COMPILE_ALL_ATTAINABLE
#endif

// The groups of lanes are arrays of vectors, which vectors of a size known
// only at run time cannot form: those targets are left out.
#ifndef HWY_DISABLED_TARGETS
#define HWY_DISABLED_TARGETS (HWY_SVE | HWY_SVE2 | HWY_SVE_256 | HWY_SVE2_128 | HWY_RVV)
#endif

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "align/internal/simd_targets.h"
#include "align/word/internal/word_align_lanes.h"
#include "align/word/word_align.h"

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "align/word/word_align_simd.cpp"
#include <hwy/foreach_target.h>  // re-includes this file once per target
#include <hwy/highway.h>

// The loops over the groups of a position, unrolled so that each group's
// vectors stay in registers.
#ifndef VELLICOR_EACH_GROUP
#define VELLICOR_EACH_GROUP _Pragma("GCC unroll 8")
#endif

HWY_BEFORE_NAMESPACE();
namespace vellicor_word_align {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// SlidingFold of word_windows.h over rows of V = groups·W lanes, position p
// at [p*V, p*V + V): the same operands in the same order, lane by lane; each
// out[p] goes to consume(p, g, vector of group g) as it is formed, p
// ascending. The groups are independent chains of operations, interleaved
// so that one's latency hides behind the others'. `ring` holds width·V
// values: the suffixes of the block before.
template <std::size_t groups, class D, typename Lane, typename Op, typename Consume>
void LaneSlidingFold(D d, const Lane* __restrict in, std::size_t n, std::size_t width, Lane* __restrict ring,
                     Op op, Consume consume) {
  const std::size_t W = hn::Lanes(d), V = groups * W;
  hn::Vec<D> prefix[groups], folded[groups];
  for (std::size_t start = 0; start < n; start += width) {
    const std::size_t end = std::min(start + width, n);
    VELLICOR_EACH_GROUP
    for (std::size_t g = 0; g < groups; ++g) prefix[g] = hn::Load(d, in + start * V + g * W);
    if (start == 0) {
      VELLICOR_EACH_GROUP
      for (std::size_t g = 0; g < groups; ++g) consume(0, g, prefix[g]);
      for (std::size_t p = 1; p < end; ++p) {
        VELLICOR_EACH_GROUP
        for (std::size_t g = 0; g < groups; ++g) {
          prefix[g] = op(prefix[g], hn::Load(d, in + p * V + g * W));
          consume(p, g, prefix[g]);
        }
      }
      continue;
    }
    const std::size_t first = start - width;  // x at ring[x - first]
    VELLICOR_EACH_GROUP
    for (std::size_t g = 0; g < groups; ++g) {
      folded[g] = hn::Load(d, in + (start - 1) * V + g * W);
      hn::Store(folded[g], d, ring + (start - 1 - first) * V + g * W);
    }
    for (std::size_t x = start - 1; x-- > first;) {
      VELLICOR_EACH_GROUP
      for (std::size_t g = 0; g < groups; ++g) {
        folded[g] = op(hn::Load(d, in + x * V + g * W), folded[g]);
        hn::Store(folded[g], d, ring + (x - first) * V + g * W);
      }
    }
    if (width == 1) {
      VELLICOR_EACH_GROUP
      for (std::size_t g = 0; g < groups; ++g) consume(start, g, prefix[g]);
      continue;
    }
    VELLICOR_EACH_GROUP
    for (std::size_t g = 0; g < groups; ++g)
      consume(start, g, op(hn::Load(d, ring + (start + 1 - width - first) * V + g * W), prefix[g]));
    const std::size_t joined = std::min(end, start + width - 1);
    for (std::size_t p = start + 1; p < joined; ++p) {
      VELLICOR_EACH_GROUP
      for (std::size_t g = 0; g < groups; ++g) {
        prefix[g] = op(prefix[g], hn::Load(d, in + p * V + g * W));
        consume(p, g, op(hn::Load(d, ring + (p + 1 - width - first) * V + g * W), prefix[g]));
      }
    }
    if (joined < end) {
      VELLICOR_EACH_GROUP
      for (std::size_t g = 0; g < groups; ++g)
        consume(joined, g, op(prefix[g], hn::Load(d, in + joined * V + g * W)));
    }
  }
}

// The sum of each diagonal of a strip when every counted word has the same
// length: the factors C at p = 0 .. n - 1 (`factorAt`), added in that order,
// lanes beyond lengths[k] - offset dropping theirs from `common` on.
template <std::size_t groups, class D, class FactorAt>
void SumsOfOnePair(D d, FactorAt factorAt, std::size_t n, std::size_t common,
                   const double* __restrict lengths, double* __restrict z, std::size_t offset = 0) {
  const std::size_t W = hn::Lanes(d);
  hn::Vec<D> sum[groups];
  VELLICOR_EACH_GROUP
  for (std::size_t g = 0; g < groups; ++g) sum[g] = hn::LoadU(d, factorAt(0) + g * W);
  for (std::size_t p = 1; p < n; ++p) {
    const double* factors = factorAt(p);
    if (p < common) {
      VELLICOR_EACH_GROUP
      for (std::size_t g = 0; g < groups; ++g) sum[g] = hn::Add(sum[g], hn::LoadU(d, factors + g * W));
    } else {
      for (std::size_t g = 0; g < groups; ++g) {
        const auto counts = hn::Lt(hn::Set(d, static_cast<double>(p + offset)), hn::Load(d, lengths + g * W));
        sum[g] = hn::IfThenElse(counts, hn::Add(sum[g], hn::LoadU(d, factors + g * W)), sum[g]);
      }
    }
  }
  for (std::size_t g = 0; g < groups; ++g) hn::Store(sum[g], d, z + g * W);
}

// The sum of each diagonal of a strip, V = groups·W lanes, as the scalar sum
// forms it: S by WindowSuffixSums of word_align_certified.cpp (the same
// operands in the same order, lane by lane, for every position of the
// strip), each S at q giving at once the term of p = q + minw, so that the
// terms come in the scalar order p = minw, minw + 1, .... `weightAt(t)`
// points at the V weights of position t, `factorAt(p)` at the V products C
// of the minw weights ending at p; `ring` holds width·V values; lanes beyond
// `lengths` (V values) drop their terms, from position `common` on. The sums
// go to `z`.
template <std::size_t groups, class D, class WeightAt, class FactorAt>
void StripSums(D d, WeightAt weightAt, FactorAt factorAt, std::size_t n, std::size_t minw, std::size_t width,
               std::size_t common, const double* __restrict lengths, double* __restrict ring,
               double* __restrict z) {
  const std::size_t W = hn::Lanes(d), V = groups * W;
  const auto one = hn::Set(d, 1.0);
  hn::Vec<D> sum[groups], prefixSum[groups], prefixProduct[groups], suffixSum[groups], suffixProduct[groups];
  VELLICOR_EACH_GROUP
  for (std::size_t g = 0; g < groups; ++g) sum[g] = hn::LoadU(d, factorAt(minw - 1) + g * W);
  // The term of p = q + minw, from S at q.
  auto add = [&](std::size_t q, std::size_t g, hn::Vec<D> windowSum) {
    const std::size_t p = q + minw;
    if (p >= n) return;
    const auto term = hn::Mul(hn::LoadU(d, factorAt(p) + g * W), hn::Add(one, windowSum));
    if (p < common) {
      sum[g] = hn::Add(sum[g], term);
    } else {
      const auto counts = hn::Lt(hn::Set(d, static_cast<double>(p)), hn::Load(d, lengths + g * W));
      sum[g] = hn::IfThenElse(counts, hn::Add(sum[g], term), sum[g]);
    }
  };
  for (std::size_t start = 0; start < n; start += width) {
    const std::size_t end = std::min(start + width, n);
    VELLICOR_EACH_GROUP
    for (std::size_t g = 0; g < groups; ++g) {
      prefixSum[g] = hn::Zero(d);
      prefixProduct[g] = one;
    }
    if (start == 0) {
      for (std::size_t p = 0; p < end; ++p) {
        const double* weights = weightAt(p);
        VELLICOR_EACH_GROUP
        for (std::size_t g = 0; g < groups; ++g) {
          prefixSum[g] = hn::Mul(hn::LoadU(d, weights + g * W), hn::Add(one, prefixSum[g]));
          add(p, g, prefixSum[g]);
        }
      }
      continue;
    }
    // S and P of w[x .. start - 1], right to left; x at ring[x - first].
    const std::size_t first = start - width;
    {
      const double* weights = weightAt(start - 1);
      VELLICOR_EACH_GROUP
      for (std::size_t g = 0; g < groups; ++g) {
        suffixProduct[g] = suffixSum[g] = hn::LoadU(d, weights + g * W);
        hn::Store(suffixSum[g], d, ring + (start - 1 - first) * V + g * W);
      }
    }
    for (std::size_t x = start - 1; x-- > first;) {
      const double* weights = weightAt(x);
      VELLICOR_EACH_GROUP
      for (std::size_t g = 0; g < groups; ++g) {
        const auto weight = hn::LoadU(d, weights + g * W);
        suffixSum[g] = hn::Add(suffixSum[g], hn::Mul(suffixProduct[g], weight));
        hn::Store(suffixSum[g], d, ring + (x - first) * V + g * W);
        suffixProduct[g] = hn::Mul(weight, suffixProduct[g]);
      }
    }
    const std::size_t joined = std::min(end, start + width - 1);
    for (std::size_t p = start; p < joined; ++p) {
      const double* weights = weightAt(p);
      VELLICOR_EACH_GROUP
      for (std::size_t g = 0; g < groups; ++g) {
        const auto weight = hn::LoadU(d, weights + g * W);
        prefixSum[g] = hn::Mul(weight, hn::Add(one, prefixSum[g]));
        prefixProduct[g] = hn::Mul(prefixProduct[g], weight);
        add(p, g,
            hn::Add(prefixSum[g],
                    hn::Mul(prefixProduct[g], hn::Load(d, ring + (p + 1 - width - first) * V + g * W))));
      }
    }
    if (joined < end) {
      const double* weights = weightAt(joined);
      VELLICOR_EACH_GROUP
      for (std::size_t g = 0; g < groups; ++g)
        add(joined, g, hn::Mul(hn::LoadU(d, weights + g * W), hn::Add(one, prefixSum[g])));
    }
  }
  for (std::size_t g = 0; g < groups; ++g) hn::Store(sum[g], d, z + g * W);
}

// A strip of V diagonals: lane k starts at (firstRow + k, 1) or (1,
// firstColumn + k); position t (from 0) of lane k is the pair
// profile[shared[t]][base + k + t] (the profile of the shared sequence's
// letter at step t), and `lengths[k]` is its length (0 for a lane beyond
// the last diagonal).
constexpr std::size_t mostLanes = 128;  // more than any target's V below

struct Strip {
  const int* shared;  // codes of the sequence whose letter the lanes share, from position t = 0
  std::size_t base;
  std::size_t lengths[mostLanes];
  std::size_t longest;   // lengths[0], the greatest
  std::size_t shortest;  // the least, 0 when a lane has no diagonal
};

// The strips of rows x columns: the diagonals starting in column 1 at rows
// 1, 1 + V, ..., then those starting in row 1 at columns 2, 2 + V, ....
// `visit(strip, firstRow, firstColumn, fromColumnOne)`.
template <typename Visit>
void ForEachStrip(const int* rowCodes, std::size_t rows, const int* columnCodes, std::size_t columns,
                  std::size_t V, Visit visit) {
  Strip strip;
  for (std::size_t row = 1; row < rows; row += V) {
    strip.shared = columnCodes + 1;
    strip.base = row;
    for (std::size_t k = 0; k < V; ++k)
      strip.lengths[k] = row + k < rows ? std::min(rows - row - k, columns - 1) : 0;
    strip.longest = strip.lengths[0];
    strip.shortest = *std::min_element(strip.lengths, strip.lengths + V);
    visit(strip, row, std::size_t{1}, true);
  }
  for (std::size_t column = 2; column < columns; column += V) {
    strip.shared = rowCodes + 1;
    strip.base = column;
    for (std::size_t k = 0; k < V; ++k)
      strip.lengths[k] = column + k < columns ? std::min(rows - 1, columns - column - k) : 0;
    strip.longest = strip.lengths[0];
    strip.shortest = *std::min_element(strip.lengths, strip.lengths + V);
    visit(strip, std::size_t{1}, column, false);
  }
}

// Per letter a of one sequence's alphabet, value(a, code) for every code of
// the other sequence, then V pads: row a at [a * stride, a * stride + n + V).
template <typename Lane, typename Value>
AlignedArray<Lane> Profile(std::size_t letters, const int* codes, std::size_t n, std::size_t V, Lane pad,
                           std::size_t& stride, Value value) {
  stride = (n + V + 15) / 16 * 16;
  auto profile = AllocateAlignedArray<Lane>(letters * stride);
  for (std::size_t a = 0; a < letters; ++a) {
    Lane* row = profile.get() + a * stride;
    for (std::size_t p = 0; p < n; ++p) row[p] = value(a, static_cast<std::size_t>(codes[p]));
    for (std::size_t p = n; p < stride; ++p) row[p] = pad;
  }
  return profile;
}

// Vectors per position of a strip, as measured on AVX2 (bench_word): four
// for the integer sums, whose loop is short; two for the doubles, whose
// chains are longer and whose registers run out beyond.
constexpr std::size_t scoreGroups = 4, weightGroups = 2;

// WordAlign in lanes; false when the sums might leave 32 bits (the caller
// runs the scalar kernel). 1 <= shortest <= widest <= longest diagonal.
bool WordScoreInLanes(const int* rowCodes, std::size_t rows, const int* columnCodes, std::size_t columns,
                      const ScoreMatrix& matrix, std::size_t shortest, std::size_t widest, int* score,
                      unsigned* count) {
  const hn::ScalableTag<std::int32_t> d;
  const std::size_t W = hn::Lanes(d), V = scoreGroups * W;
  if (V > mostLanes) return false;
  const std::size_t longest = std::min(rows, columns) - 1;
  const std::size_t letterRows = matrix.rows.size();
  const std::size_t letterColumns = letterRows == 0 ? 0 : matrix.rows[0].values.size();
  long long largestMagnitude = 0;
  for (std::size_t a = 0; a < letterRows; ++a)
    for (std::size_t b = 0; b < letterColumns; ++b)
      largestMagnitude =
          std::max(largestMagnitude, std::abs(static_cast<long long>(matrix.rows[a].values[b])));
  // |P| <= reach at a real position, <= reach + (V - 1)·pad past it; a word
  // score is a difference of two such.
  constexpr long long limit = (1LL << 31) - 1;
  if (longest >= static_cast<std::size_t>(limit) ||
      largestMagnitude > limit / static_cast<long long>(longest))
    return false;
  const long long reach = largestMagnitude * static_cast<long long>(longest), pad = 2 * reach + 1;
  if (2 * (reach + static_cast<long long>(V) * pad) > limit) return false;

  std::size_t rowStride = 0, columnStride = 0;
  // Diagonals from column 1 share the column letter b: the scores of b
  // against every row; those from row 1 share the row letter a.
  const auto byColumnLetter = Profile<std::int32_t>(
      letterColumns, rowCodes, rows, V, static_cast<std::int32_t>(-pad), columnStride,
      [&](std::size_t b, std::size_t rowCode) { return matrix.rows[rowCode].values[b]; });
  const auto byRowLetter = Profile<std::int32_t>(
      letterRows, columnCodes, columns, V, static_cast<std::int32_t>(-pad), rowStride,
      [&](std::size_t a, std::size_t columnCode) { return matrix.rows[a].values[columnCode]; });
  auto prefix = AllocateAlignedArray<std::int32_t>((longest + 1) * V);  // the only allocations, with the
  auto ring =
      AllocateAlignedArray<std::int32_t>((widest - shortest + 1) * V);  // profiles and the lanes below
  auto lanes = AllocateAlignedArray<std::int32_t>(2 * V);
  std::int32_t* __restrict sums = prefix.get();
  std::int32_t* __restrict bestScores = lanes.get();
  std::int32_t* __restrict bestEnds = lanes.get() + V;

  BestWord best;
  ForEachStrip(
      rowCodes, rows, columnCodes, columns, V,
      [&](const Strip& strip, std::size_t firstRow, std::size_t firstColumn, bool fromColumnOne) {
        const std::size_t n = strip.longest;
        if (n < shortest) return;
        const std::int32_t* profile = fromColumnOne ? byColumnLetter.get() : byRowLetter.get();
        const std::size_t stride = fromColumnOne ? columnStride : rowStride;
        hn::Vec<decltype(d)> running[scoreGroups];
        VELLICOR_EACH_GROUP
        for (std::size_t g = 0; g < scoreGroups; ++g) {
          running[g] = hn::Zero(d);
          hn::Store(running[g], d, sums + g * W);
        }
        for (std::size_t t = 1; t <= n; ++t) {
          const std::int32_t* pairs =
              profile + static_cast<std::size_t>(strip.shared[t - 1]) * stride + strip.base + t - 1;
          VELLICOR_EACH_GROUP
          for (std::size_t g = 0; g < scoreGroups; ++g) {
            running[g] = hn::Add(running[g], hn::LoadU(d, pairs + g * W));
            hn::Store(running[g], d, sums + t * V + g * W);
          }
        }
        const std::size_t starts = n - shortest + 1;
        // Along a diagonal the rows grow: its first highest score is its candidate.
        hn::Vec<decltype(d)> bestScore[scoreGroups], bestEnd[scoreGroups];
        for (std::size_t g = 0; g < scoreGroups; ++g) bestScore[g] = bestEnd[g] = hn::Zero(d);
        LaneSlidingFold<scoreGroups>(
            d, sums, starts, widest - shortest + 1, ring.get(), [](auto x, auto y) { return hn::Min(x, y); },
            [&](std::size_t s, std::size_t g, hn::Vec<decltype(d)> least) {
              const auto candidate = hn::Sub(hn::Load(d, sums + (s + shortest) * V + g * W), least);
              const auto higher = hn::Gt(candidate, bestScore[g]);
              bestScore[g] = hn::IfThenElse(higher, candidate, bestScore[g]);
              bestEnd[g] = hn::IfThenElse(higher, hn::Set(d, static_cast<std::int32_t>(s)), bestEnd[g]);
            });
        for (std::size_t g = 0; g < scoreGroups; ++g) {
          hn::Store(bestScore[g], d, bestScores + g * W);
          hn::Store(bestEnd[g], d, bestEnds + g * W);
        }
        for (std::size_t k = 0; k < V; ++k) {
          if (bestScores[k] <= 0) continue;
          const std::size_t end = static_cast<std::size_t>(bestEnds[k]), t = end + shortest;
          const std::int32_t leastSum = sums[t * V + k] - bestScores[k];
          std::size_t begin = end;  // the latest start of the window at the least sum
          while (sums[begin * V + k] != leastSum) --begin;
          const std::size_t row = firstRow + (fromColumnOne ? k : 0) + t - 1;
          const std::size_t column = firstColumn + (fromColumnOne ? 0 : k) + t - 1;
          best.Offer(bestScores[k], row, column, t - begin);
        }
      });
  *score = static_cast<int>(best.score);
  *count = static_cast<unsigned>(best.length);
  return true;
}

// The sum of WordZLaneKernel (word_align_lanes.h) in lanes.
double WordZInLanes(const int* rowCodes, std::size_t rows, const int* columnCodes, std::size_t columns,
                    const double* table, std::size_t tableRows, std::size_t tableColumns, std::size_t minw,
                    std::size_t widest) {
  const hn::ScalableTag<double> d;
  const std::size_t W = hn::Lanes(d), V = weightGroups * W;
  const std::size_t longest = std::min(rows, columns) - 1, extra = widest - minw;
  std::size_t rowStride = 0, columnStride = 0;
  const auto byColumnLetter =
      Profile<double>(tableColumns, rowCodes, rows, V, 1.0, columnStride,
                      [&](std::size_t b, std::size_t rowCode) { return table[rowCode * tableColumns + b]; });
  const auto byRowLetter = Profile<double>(
      tableRows, columnCodes, columns, V, 1.0, rowStride,
      [&](std::size_t a, std::size_t columnCode) { return table[a * tableColumns + columnCode]; });
  // The only allocations, with the profiles: the weights and products of a
  // strip when the words are longer than one pair, the ring of StripSums.
  auto w = AllocateAlignedArray<double>(minw > 1 ? longest * V : V);
  auto products = AllocateAlignedArray<double>(minw > 1 ? longest * V : V);
  auto ring = AllocateAlignedArray<double>(std::max(extra, minw) * V);
  auto lanes = AllocateAlignedArray<double>(2 * V);
  double* __restrict z = lanes.get();
  double* __restrict lengths = lanes.get() + V;
  // Each diagonal's sum at its place in the scalar order: from column 1 at
  // rows rows-1 down to 1, then from row 1 at columns 2 up; -1 for a
  // diagonal shorter than minw, which adds nothing.
  std::vector<double> diagonalSums(rows - 1 + columns - 2);

  ForEachStrip(
      rowCodes, rows, columnCodes, columns, V,
      [&](const Strip& strip, std::size_t firstRow, std::size_t firstColumn, bool fromColumnOne) {
        const std::size_t n = strip.longest;
        if (n >= minw) {
          const double* profile = fromColumnOne ? byColumnLetter.get() : byRowLetter.get();
          const std::size_t stride = fromColumnOne ? columnStride : rowStride;
          const auto weightAt = [&](std::size_t t) {
            return profile + static_cast<std::size_t>(strip.shared[t]) * stride + strip.base + t;
          };
          for (std::size_t k = 0; k < V; ++k) lengths[k] = static_cast<double>(strip.lengths[k]);
          const std::size_t common = std::max(minw, strip.shortest);  // every lane counts below it
          if (minw == 1) {
            if (extra > 0) {
              StripSums<weightGroups>(d, weightAt, weightAt, n, minw, extra, common, lengths, ring.get(), z);
            } else {
              SumsOfOnePair<weightGroups>(d, weightAt, n, common, lengths, z);
            }
          } else {
            for (std::size_t t = 0; t < n; ++t) {
              const double* weights = weightAt(t);
              for (std::size_t g = 0; g < V; g += W)
                hn::Store(hn::LoadU(d, weights + g), d, w.get() + t * V + g);
            }
            double* __restrict factors = products.get();
            LaneSlidingFold<weightGroups>(
                d, w.get(), n, minw, ring.get(), [](auto x, auto y) { return hn::Mul(x, y); },
                [&](std::size_t p, std::size_t g, hn::Vec<decltype(d)> product) {
                  hn::Store(product, d, factors + p * V + g * W);
                });
            const auto stored = [&](std::size_t t) { return w.get() + t * V; };
            const auto factorAt = [&](std::size_t t) { return products.get() + t * V; };
            if (extra > 0) {
              StripSums<weightGroups>(d, stored, factorAt, n, minw, extra, common, lengths, ring.get(), z);
            } else {
              SumsOfOnePair<weightGroups>(
                  d, [&](std::size_t t) { return factorAt(t + minw - 1); }, n - minw + 1, common - minw + 1,
                  lengths, z, minw - 1);
            }
          }
        }
        for (std::size_t k = 0; k < V; ++k) {
          if (strip.lengths[k] == 0) continue;
          const std::size_t place =
              fromColumnOne ? rows - 1 - (firstRow + k) : rows - 1 + firstColumn + k - 2;
          diagonalSums[place] = strip.lengths[k] >= minw ? z[k] : -1.0;
        }
      });
  double total = 0.0;
  for (const double diagonalSum : diagonalSums)
    if (diagonalSum >= 0.0) total += diagonalSum;
  return total;
}

}  // namespace HWY_NAMESPACE
}  // namespace vellicor_word_align
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
#include "align/internal/simd_table.h"

namespace vellicor_word_align {

using WordScoreLaneKernel = bool (*)(const int*, std::size_t, const int*, std::size_t, const ScoreMatrix&,
                                     std::size_t, std::size_t, int*, unsigned*);

const SimdEntry<WordScoreLaneKernel> scoreBuilds[] = VELLICOR_SIMD_TABLE(WordScoreInLanes);
const SimdEntry<WordZLaneKernel> sumBuilds[] = VELLICOR_SIMD_TABLE(WordZInLanes);

// WordAlign's cases without words, then the lanes, then the scalar kernel
// for what they cannot hold.
int WordAlignWith(WordScoreLaneKernel kernel, const Sequence& s1, const Sequence& s2,
                  const ScoreMatrix& matrix, unsigned minw, unsigned maxw, unsigned& count) {
  count = 1;
  const std::size_t rows = s1.Length(), columns = s2.Length();
  if (minw == 0 || minw > maxw || rows < 2 || columns < 2) return 0;
  const std::size_t longest = std::min(rows, columns) - 1;
  if (minw > longest) return 0;
  int score = 0;
  if (kernel(s1.codes.data(), rows, s2.codes.data(), columns, matrix, minw,
             std::min<std::size_t>(maxw, longest), &score, &count))
    return score;
  return WordAlignScalar(s1, s2, matrix, minw, maxw, count);
}

}  // namespace vellicor_word_align

int WordAlign(const Sequence& s1, const Sequence& s2, const ScoreMatrix& matrix, unsigned minw, unsigned maxw,
              unsigned& count) {
  using namespace vellicor_word_align;
  // One lane (the portable target where nothing better runs) does not pay.
  static const bool lanesPay = SimdLanesPay(scoreBuilds);
  if (!lanesPay) return WordAlignScalar(s1, s2, matrix, minw, maxw, count);
  static const WordScoreLaneKernel kernel = SimdBest(scoreBuilds);  // chosen once for the process
  return WordAlignWith(kernel, s1, s2, matrix, minw, maxw, count);
}

double WordAlignZCertified(const Sequence& s1, const Sequence& s2, const BoltzmannWeight& weights,
                           unsigned minw, unsigned maxw, WordZPaths* paths) {
  using namespace vellicor_word_align;
  static const bool lanesPay = SimdLanesPay(sumBuilds);
  if (!lanesPay) return WordAlignZCertifiedScalar(s1, s2, weights, minw, maxw, paths);
  static const WordZLaneKernel kernel = SimdBest(sumBuilds);
  return WordAlignZCertifiedUsing(kernel, s1, s2, weights, minw, maxw, paths);
}

// Both word kernels are built from this one file, for the same targets.
std::vector<SimdTarget> WordTargets() { return SimdTargetsOf(vellicor_word_align::scoreBuilds); }

int WordAlignOnTarget(const SimdTarget& target, const Sequence& s1, const Sequence& s2,
                      const ScoreMatrix& matrix, unsigned minw, unsigned maxw, unsigned& count) {
  using namespace vellicor_word_align;
  return WordAlignWith(SimdOn(scoreBuilds, target.id, "word"), s1, s2, matrix, minw, maxw, count);
}

double WordAlignZCertifiedOnTarget(const SimdTarget& target, const Sequence& s1, const Sequence& s2,
                                   const BoltzmannWeight& weights, unsigned minw, unsigned maxw,
                                   WordZPaths* paths) {
  using namespace vellicor_word_align;
  return WordAlignZCertifiedUsing(SimdOn(sumBuilds, target.id, "word"), s1, s2, weights, minw, maxw, paths);
}

#endif  // HWY_ONCE
