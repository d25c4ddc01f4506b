// SmithWaterman in SIMD lanes: the local recurrences of smith_waterman.cpp,
// striped over `second` (Farrar's layout) and evaluated in saturating 8-bit
// or 16-bit lanes, compiled once per instruction set and dispatched at run
// time.
//
// Layout: with W lanes and S = ceil(n / W) segments, column j = k*S + s sits
// in lane k of vector s, so vector s of a row holds columns s, S + s, 2S + s,
// ... and consecutive vectors hold consecutive columns lane by lane. Padding
// columns (j >= n, all at the end) score the lowest lane value against every
// letter. The row of first[i] has, per column, M (pair ends it), V (letter
// of `first` against a gap) and H (letter of `second` against a gap):
//   M(i, j) = pair + max(0, T(i-1, j-1)),  T = max(M, V, H)
//   V(i, j) = max(M(i-1, j) - firstGap, V(i-1, j) - ext)
//   H(i, j) = max(max(M, V)(i, j-1) - firstGap, H(i, j-1) - ext)
// M and V need only the row above, so they are plain vector operations; H is
// a scan along the row whose result feeds nothing else of the same row, only
// T, which the next row reads. The pass over a row runs each lane's H from its
// own previous segment, segment 0 starting from nothing. What enters lane k
// from the lanes below is then one number per lane, the carry C(k): with A(k)
// what lane k's last column hands on by itself, C(k+1) = max(A(k), C(k) -
// S*ext), a max-plus scan over lanes done in log2(W) shifted steps. Entering
// at segment 0, the carry reaches segment s as C(k) - s*ext, so the true T is
// max(T, C(k) - s*ext): the next row applies it as it reads T, and the row
// itself never has to be walked again.
//
// Why saturating lanes are exact. With open >= 0 and ext >= 0 (so firstGap
// >= 0) the result depends on the states only through max(0, T) and the best
// M, so a state's value matters only where it is above 0. Every computed value
// equals the true one where the true one is above 0 and is at most 0 where the
// true one is: saturating at the bottom keeps a negative value negative, H is
// floored at 0 (so T >= 0 and M needs no max with 0), and a penalty or a pair
// score clipped to the lane range gives a value at most 0 exactly where the
// true one is below the lane range (a pair score below it stays negative after
// T <= top - 1 is added to it). Subtracting penalties and taking maxima keep
// that property, in whatever grouping. At the top, a match reaching the lane's
// top is ruled out before each row by a bound (LocalRowsInLanes): every V and
// H is some M minus non-negative penalties, so no value of a row exceeds the
// best M so far, and M of the next row exceeds it by at most the best pair
// score. A row that could reach the top is left to wider arithmetic, which
// goes on from the rows done (8-bit lanes, then 16-bit ones, then the
// scalar kernel's 64 bits), never from the start. Negative penalties (gaps that earn, so that values
// below zero grow again) always go to the scalar kernel.

// Every target the compiler can build, the portable one included, so that
// tests can force each of them; the one to run is chosen at run time.
#ifndef HWY_COMPILE_ALL_ATTAINABLE
#define HWY_COMPILE_ALL_ATTAINABLE
#endif
// AVX3_DL too (AVX-512 with VBMI, on Ice Lake and Zen 4 on): its byte
// permutation looks a row letter's scores up in one instruction where the
// targets are in the lanes (TargetRowsPass).
#ifndef HWY_WANT_AVX3_DL
#define HWY_WANT_AVX3_DL
#endif

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <new>
#include <vector>

#include "align/internal/simd_targets.h"
#include "align/optimal/local_rows.h"
#include "align/optimal/smith_waterman.h"

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "align/optimal/smith_waterman_simd.cpp"
#include <hwy/foreach_target.h>  // re-includes this file once per target
#include <hwy/highway.h>

HWY_BEFORE_NAMESPACE();
namespace vellicor_smith_waterman {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

template <typename Lane>
Lane Clipped(std::int64_t value) {
  return static_cast<Lane>(std::min<std::int64_t>(
      std::max<std::int64_t>(value, std::numeric_limits<Lane>::min()), std::numeric_limits<Lane>::max()));
}

#if HWY_TARGET == HWY_AVX3 || HWY_TARGET == HWY_AVX3_DL
// A 512-bit vector moved `blocks` 128-bit blocks up, 0 in the blocks below.
template <int blocks, class V>
V BlocksUp(V vector) {
  if constexpr (blocks == 0) {
    return vector;
  } else if constexpr (blocks < 4) {
    return V{_mm512_alignr_epi64(vector.raw, _mm512_setzero_si512(), 8 - 2 * blocks)};
  } else {
    return V{_mm512_setzero_si512()};
  }
}
#endif

// The vector with every lane moved `shift` lanes up (towards higher columns)
// and 0 in the lanes below. In registers on x86 (within 128-bit blocks, then
// across blocks: two instructions at most) and on the other one-block
// targets; through memory elsewhere (a store-forwarding stall, a few per
// row).
template <std::size_t shift, class D, class V, typename Lane>
V ShiftedUp(D d, V vector, Lane* __restrict buffer) {
#if HWY_TARGET == HWY_AVX2 || HWY_TARGET == HWY_AVX3 || HWY_TARGET == HWY_AVX3_DL || \
    HWY_TARGET == HWY_SSE4 || HWY_TARGET == HWY_SSSE3 || HWY_TARGET == HWY_EMU128 || \
    HWY_TARGET == HWY_NEON || HWY_TARGET == HWY_PPC8 || HWY_TARGET == HWY_WASM
  constexpr std::size_t bytes = shift * sizeof(Lane), vectorBytes = hn::MaxLanes(D()) * sizeof(Lane);
  (void)buffer;
  if constexpr (bytes >= vectorBytes) {
    return hn::Zero(d);  // not reached: the scan stops below the lane count
  } else if constexpr (vectorBytes == 16) {
    return hn::ShiftLeftLanes<shift>(d, vector);
#if HWY_TARGET == HWY_AVX2
  } else if constexpr (vectorBytes == 32 && bytes < 16) {
    const V lowerBlockUp = hn::ConcatLowerLower(d, vector, hn::Zero(d));  // (0, lower block)
    return hn::CombineShiftRightBytes<16 - bytes>(d, vector, lowerBlockUp);
  } else if constexpr (vectorBytes == 32 && bytes == 16) {
    return hn::ConcatLowerLower(d, vector, hn::Zero(d));
#endif
#if HWY_TARGET == HWY_AVX3 || HWY_TARGET == HWY_AVX3_DL
  } else if constexpr (vectorBytes == 64 && bytes % 16 == 0) {
    return BlocksUp<static_cast<int>(bytes / 16)>(vector);
  } else if constexpr (vectorBytes == 64) {
    constexpr int blocks = static_cast<int>(bytes / 16), within = static_cast<int>(bytes % 16);
    return V{_mm512_alignr_epi8(BlocksUp<blocks>(vector).raw, BlocksUp<blocks + 1>(vector).raw, 16 - within)};
#endif
  } else {
    static_assert(bytes >= vectorBytes, "no shift for this vector size");
    return hn::Zero(d);
  }
#elif HWY_TARGET == HWY_SCALAR
  (void)buffer;
  (void)vector;
  return hn::Zero(d);
#else
  hn::StoreU(vector, d, buffer + shift);
  std::fill(buffer, buffer + shift, Lane{0});
  return hn::LoadU(d, buffer);
#endif
}

// One step of the scan over lanes: lane k gets the best of itself and lane
// k - shift less `decay` (clipped to the lane) per lane between them.
template <std::size_t shift, class D, class V, typename Lane>
V ScanStep(D d, V carry, std::int64_t decay, std::size_t lanes, Lane* __restrict buffer) {
  if (shift >= lanes) return carry;
  const std::int64_t span = std::min<std::int64_t>(decay, std::int64_t{1} << 40) * std::int64_t{shift};
  return hn::Max(carry, hn::SaturatedSub(ShiftedUp<shift>(d, carry, buffer),
                                         hn::Set(d, static_cast<Lane>(std::min<std::int64_t>(
                                                        span, std::numeric_limits<Lane>::max())))));
}

// max(0, the highest lane of `vector`), by the scan's shifts (no branches
// on the values).
template <class D, class V, typename Lane>
HWY_INLINE std::int64_t HighestLaneOr0(D d, V vector, std::size_t lanes, Lane* __restrict buffer) {
  vector = hn::Max(vector, ShiftedUp<1>(d, vector, buffer));
  if (2 < lanes) vector = hn::Max(vector, ShiftedUp<2>(d, vector, buffer));
  if (4 < lanes) vector = hn::Max(vector, ShiftedUp<4>(d, vector, buffer));
  if (8 < lanes) vector = hn::Max(vector, ShiftedUp<8>(d, vector, buffer));
  if (16 < lanes) vector = hn::Max(vector, ShiftedUp<16>(d, vector, buffer));
  if (32 < lanes) vector = hn::Max(vector, ShiftedUp<32>(d, vector, buffer));
  hn::StoreU(vector, d, buffer);
  return std::max<std::int64_t>(0, buffer[lanes - 1]);
}

// Rows rows.done .. m-1 in the lanes of `d`, from `rows`. True with
// rows.best the score when every row is done; false when the next row could
// reach the lanes' top, with `rows` the state before that row, for wider
// arithmetic to go on from.
//
// The bound that stops them: T of a row is at most the best M so far (V and
// H are some M less penalties, H is floored at 0), so M of row i is at most
// best + the best pair score in the profile (clipped to the lane: a pair
// score clipped down to the top stops the lanes at once). Below the top all along, nothing saturates upwards
// and the best is exact.
template <class D>
bool LocalRowsInLanes(D d, const int* firstCodes, std::size_t m, const int* secondCodes, std::size_t n,
                      const ScoreMatrix& matrix, std::int64_t firstGap, std::int64_t ext,
                      LocalRowsDone& rows) {
  using Lane = hn::TFromD<D>;
  using Vector = hn::Vec<D>;
  constexpr Lane lowest = std::numeric_limits<Lane>::min(), highest = std::numeric_limits<Lane>::max();
  const std::size_t lanes = hn::Lanes(d), segments = (n + lanes - 1) / lanes, rowSize = segments * lanes;
  const std::size_t letters = matrix.rows.size();

  // The profile (per letter of `first`, its scores against the striped
  // columns), T of the row, V of the next row, the column codes in
  // striped order, the shift buffer.
  // One block, its start rounded up to 64 bytes, the widest vector's alignment.
  constexpr std::size_t alignment = 64;
  std::vector<Lane> storage((letters + 3) * rowSize + 2 * lanes + letters + alignment / sizeof(Lane));
  void* start = storage.data();
  std::size_t room = storage.size() * sizeof(Lane);
  Lane* __restrict profile = static_cast<Lane*>(std::align(alignment, sizeof(Lane), start, room));
  Lane* __restrict bestOf = profile + letters * rowSize;  // T = max(M, V, H) of the row
  Lane* __restrict verticalOf = bestOf + rowSize;         // V of the next row
  Lane* __restrict stripedCode = verticalOf + rowSize;
  Lane* __restrict shiftBuffer = stripedCode + rowSize;
  Lane* __restrict used = shiftBuffer + 2 * lanes;  // 1 for the letters of the rows to do (else 0 as made)

  // Only the letters `first` uses get a profile row: per column in striped
  // order, the letter's score clipped to the lane, from a small table whose
  // last entry (the letter of the padding columns) is the lowest value.
  const std::size_t padding = matrix.rows[0].values.size();
  const auto stripedColumn = [&](std::size_t s, std::size_t k) {  // the column code at (s, k)
    const std::size_t j = k * segments + s;
    return j < n ? static_cast<std::size_t>(secondCodes[j]) : padding;
  };
  for (std::size_t i = rows.done; i < m; ++i) used[static_cast<std::size_t>(firstCodes[i])] = 1;
  // The best clipped pair score of the rows to do, lane by lane.
  Vector pairMax = hn::Set(d, lowest);
  bool profiled = false;
  if constexpr (sizeof(Lane) == 1) {
    if (padding < 32 && lanes >= 16) {
      // Bytes and at most 32 letters: two 16-entry table lookups per vector.
      for (std::size_t s = 0; s < segments; ++s)
        for (std::size_t k = 0; k < lanes; ++k)
          stripedCode[s * lanes + k] = static_cast<Lane>(stripedColumn(s, k));
      const Vector fifteen = hn::Set(d, 15), sixteen = hn::Set(d, 16);
      for (std::size_t letter = 0; letter < letters; ++letter) {
        if (used[letter] == 0) continue;
        const int* pairScore = matrix.rows[letter].values.data();
        alignas(16) Lane lowTable[16], highTable[16];
        for (std::size_t code = 0; code < 16; ++code) {
          lowTable[code] = code < padding ? Clipped<Lane>(pairScore[code]) : lowest;
          highTable[code] = code + 16 < padding ? Clipped<Lane>(pairScore[code + 16]) : lowest;
        }
        const Vector low = hn::LoadDup128(d, lowTable), high = hn::LoadDup128(d, highTable);
        Lane* __restrict row = profile + letter * rowSize;
        for (std::size_t at = 0; at < rowSize; at += lanes) {
          const Vector code = hn::Load(d, stripedCode + at), within = hn::And(code, fifteen);
          const Vector scores = hn::IfThenElse(hn::Lt(code, sixteen), hn::TableLookupBytes(low, within),
                                               hn::TableLookupBytes(high, within));
          hn::Store(scores, d, row + at);
          pairMax = hn::Max(pairMax, scores);
        }
      }
      profiled = true;
    }
  }
  if (!profiled) {
    std::vector<Lane> clippedScore(padding + 1, lowest);
    for (std::size_t letter = 0; letter < letters; ++letter) {
      if (used[letter] == 0) continue;
      const int* pairScore = matrix.rows[letter].values.data();
      for (std::size_t code = 0; code < padding; ++code) clippedScore[code] = Clipped<Lane>(pairScore[code]);
      Lane* __restrict row = profile + letter * rowSize;
      for (std::size_t s = 0; s < segments; ++s)
        for (std::size_t k = 0; k < lanes; ++k) row[s * lanes + k] = clippedScore[stripedColumn(s, k)];
      for (std::size_t at = 0; at < rowSize; at += lanes) pairMax = hn::Max(pairMax, hn::Load(d, row + at));
    }
  }
  const std::int64_t bestPair = HighestLaneOr0(d, pairMax, lanes, shiftBuffer);  // a bound all the same
  // Row -1: no alignment ends there (0 stands for "not above 0", see above);
  // or the rows handed over, striped, their padding columns 0.
  if (rows.done == 0) {
    std::fill(bestOf, bestOf + 2 * rowSize, Lane{0});
  } else {
    for (std::size_t s = 0; s < segments; ++s)
      for (std::size_t k = 0; k < lanes; ++k) {
        const std::size_t j = k * segments + s;
        bestOf[s * lanes + k] = j < n ? Clipped<Lane>(rows.above[j]) : Lane{0};
        verticalOf[s * lanes + k] = j < n ? Clipped<Lane>(rows.vertical[j]) : Lane{0};
      }
  }

  const Vector zero = hn::Zero(d);
  const Vector gapFirst = hn::Set(d, Clipped<Lane>(firstGap)), gapNext = hn::Set(d, Clipped<Lane>(ext));
  const std::int64_t laneDecay = ext * static_cast<std::int64_t>(segments);
  const Vector wholeLaneDecay = hn::Set(d, Clipped<Lane>(laneDecay));
  const Vector lastSegmentDecay = hn::Set(d, Clipped<Lane>(ext * static_cast<std::int64_t>(segments - 1)));
  Vector best = hn::Set(d, Clipped<Lane>(rows.best));
  const Vector startLimit = hn::Set(d, Clipped<Lane>(std::int64_t{highest} - 1 - bestPair));
  // What the row above's H scan hands to segment 0 of each lane from the
  // lanes below it; bestOf does not hold it yet (row -1: nothing).
  Vector carry = zero;
  std::size_t i = rows.done;
  bool mayReachTop = !hn::AllFalse(d, hn::Gt(best, startLimit));
  while (i < m && !mayReachTop) {
    const Lane* __restrict pairScores = profile + static_cast<std::size_t>(firstCodes[i]) * rowSize;
    // (i-1, j-1) of lane k's first column is the last column of lane k-1.
    Vector diag = ShiftedUp<1>(
        d, hn::Max(hn::Load(d, bestOf + rowSize - lanes), hn::SaturatedSub(carry, lastSegmentDecay)),
        shiftBuffer);
    Vector leftPairOrVertical = zero, leftHorizontal = zero;
    for (std::size_t at = 0; at < rowSize; at += lanes) {
      // T of the row above, with the carry it had not received.
      const Vector above = hn::Max(hn::Load(d, bestOf + at), carry);
      carry = hn::SaturatedSub(carry, gapNext);
      const Vector match = hn::SaturatedAdd(hn::Load(d, pairScores + at), diag);  // diag >= 0
      best = hn::Max(best, match);
      const Vector vertical = hn::Load(d, verticalOf + at);
      const Vector pairOrVertical = hn::Max(match, vertical);
      hn::Store(hn::Max(hn::SaturatedSub(match, gapFirst), hn::SaturatedSub(vertical, gapNext)), d,
                verticalOf + at);
      // H within the lane; what enters from the lane below comes in `carry`.
      const Vector horizontal = hn::Max(
          hn::Max(hn::SaturatedSub(leftPairOrVertical, gapFirst), hn::SaturatedSub(leftHorizontal, gapNext)),
          zero);
      hn::Store(hn::Max(pairOrVertical, horizontal), d, bestOf + at);
      diag = above;
      leftPairOrVertical = pairOrVertical;
      leftHorizontal = horizontal;
    }
    // What each lane's last column hands to the next lane's first, without
    // what that lane itself received; then, by a scan over lanes, what each
    // lane's first column receives from all the lanes below it (a carry loses
    // `ext` per column, a whole lane of them from one lane to the next). The
    // next row adds it, less `ext` per segment, where it reads this row.
    carry = ShiftedUp<1>(
        d, hn::Max(hn::SaturatedSub(leftPairOrVertical, gapFirst), hn::SaturatedSub(leftHorizontal, gapNext)),
        shiftBuffer);
    // No lane above a whole lane's decay: nothing reaches past the next lane.
    if (!hn::AllFalse(d, hn::Gt(carry, wholeLaneDecay))) {
      carry = ScanStep<1>(d, carry, laneDecay, lanes, shiftBuffer);
      carry = ScanStep<2>(d, carry, laneDecay, lanes, shiftBuffer);
      carry = ScanStep<4>(d, carry, laneDecay, lanes, shiftBuffer);
      carry = ScanStep<8>(d, carry, laneDecay, lanes, shiftBuffer);
      carry = ScanStep<16>(d, carry, laneDecay, lanes, shiftBuffer);
      carry = ScanStep<32>(d, carry, laneDecay, lanes, shiftBuffer);
    }
    ++i;
    mayReachTop = !hn::AllFalse(d, hn::Gt(best, startLimit));
  }
  rows.best = HighestLaneOr0(d, best, lanes, shiftBuffer);  // best >= 0
  rows.done = i;
  if (i == m) return true;
  // Hand the rows done on, in column order, the carry applied (outside the
  // loop: a call there would keep its vectors in memory).
  hn::StoreU(carry, d, shiftBuffer);
  rows.above.resize(n);
  rows.vertical.resize(n);
  for (std::size_t s = 0; s < segments; ++s)
    for (std::size_t k = 0; k < lanes && k * segments + s < n; ++k) {
      const std::size_t j = k * segments + s;
      rows.above[j] =
          std::max<std::int64_t>(bestOf[s * lanes + k], shiftBuffer[k] - static_cast<std::int64_t>(s) * ext);
      rows.vertical[j] = verticalOf[s * lanes + k];
    }
  return false;
}

// The two widths of lanes each target has, 8 and 16 bits: its widest
// vectors; false, with the rows done, when the score needs more. Penalties
// are not negative.
bool LocalRowsInBytes(const int* firstCodes, std::size_t m, const int* secondCodes, std::size_t n,
                      const ScoreMatrix& matrix, std::int64_t firstGap, std::int64_t ext,
                      LocalRowsDone& rows) {
  return LocalRowsInLanes(hn::ScalableTag<std::int8_t>(), firstCodes, m, secondCodes, n, matrix, firstGap,
                          ext, rows);
}

bool LocalRowsInShorts(const int* firstCodes, std::size_t m, const int* secondCodes, std::size_t n,
                       const ScoreMatrix& matrix, std::int64_t firstGap, std::int64_t ext,
                       LocalRowsDone& rows) {
  return LocalRowsInLanes(hn::ScalableTag<std::int16_t>(), firstCodes, m, secondCodes, n, matrix, firstGap,
                          ext, rows);
}

// SmithWaterman of `first` against many targets at once, in 8-bit lanes:
// `first` runs down the rows, the targets along the columns, each lane
// holding one target after another with a separating column between two,
// and every lane follows the recurrences above as they are, with no segments
// and no scan (a lane's columns are its own). Several rows go in one pass
// over the columns, the upper row's values at a column handed to the lower
// one in registers, so that the stored state of a column (T of the row above
// the pass, V of the row below it, the best match of the column) is read and
// written once per `rowsAtOnce` rows.
//
// The padding code (a separating column, or a column past a lane's last
// target) scores the lowest value against every letter, and the gaps there
// cost the top of the lane: its M is below 0, its V and H are at most 0, so
// its T is 0, and the column after it starts from nothing, as a first
// column does (columns feed only the ones to their right). So every
// target's columns see the values of its own pair alone.
//
// At the top, instead of the striped kernel's bound before each row: the
// lanes run to the end, and a target whose best reached the top is left to
// the pair's own computation. No value of a target's columns exceeds its
// best match so far (every V and H is some match less non-negative
// penalties), so the first value to reach the top is a match, and then so
// is the target's best; a best below the top says that nothing saturated
// upwards, and the lane is exact as the striped lanes are (a pair score
// clipped down to the top makes a match at the top at once).
template <class D, int rowsAtOnce>
HWY_INLINE void TargetRowsPass(D d, const int* firstCodes, std::size_t columns, const hn::TFromD<D>* tables,
                               hn::TFromD<D> padding, const hn::TFromD<D>* __restrict codes,
                               hn::TFromD<D>* __restrict above, hn::TFromD<D>* __restrict vertical,
                               hn::TFromD<D>* __restrict bests, hn::Vec<D> gapFirst, hn::Vec<D> gapNext) {
  using Lane = hn::TFromD<D>;
  using Vector = hn::Vec<D>;
  const std::size_t lanes = hn::Lanes(d);
  const Vector zero = hn::Zero(d), top = hn::Set(d, std::numeric_limits<Lane>::max()),
               separator = hn::Set(d, padding);
  constexpr std::size_t tableLanes = 64 / sizeof(Lane);  // a row letter's table: 64 bytes
#if HWY_TARGET == HWY_AVX3_DL || HWY_TARGET == HWY_AVX3
  // A row letter's scores: one table of 64 bytes or 32 16-bit lanes, one
  // permutation a cell (of bytes with VBMI, of 16-bit lanes with BW).
  constexpr bool permuted = sizeof(Lane) == 2 || HWY_TARGET == HWY_AVX3_DL;
#else
  constexpr bool permuted = false;
#endif
  Vector table[rowsAtOnce], highTable[rowsAtOnce];
  for (int r = 0; r < rowsAtOnce; ++r) {
    if constexpr (permuted) {
      table[r] = hn::LoadU(d, tables + static_cast<std::size_t>(firstCodes[r]) * tableLanes);
    } else {
      // Two 16-entry tables of bytes per row letter, each repeated in every
      // 128-bit block: two byte shuffles and a blend a cell.
      table[r] = hn::LoadDup128(d, tables + static_cast<std::size_t>(firstCodes[r]) * tableLanes);
      highTable[r] = hn::LoadDup128(d, tables + static_cast<std::size_t>(firstCodes[r]) * tableLanes + 16);
    }
  }
  const Vector fifteen = hn::Set(d, Lane{15}), sixteen = hn::Set(d, Lane{16});
  // Per row of the pass, T, M or V, and H of the column to the left; column
  // -1 holds nothing (0 stands for "not above 0"). T of the row above the
  // pass at the column to the left: the first row's diagonal.
  Vector leftBest[rowsAtOnce], leftPairOrVertical[rowsAtOnce], leftHorizontal[rowsAtOnce];
  for (int r = 0; r < rowsAtOnce; ++r) leftBest[r] = leftPairOrVertical[r] = leftHorizontal[r] = zero;
  Vector aboveLeft = zero;
  for (std::size_t t = 0; t < columns; ++t) {
    const Vector code = hn::Load(d, codes + t * lanes);
    const auto separating = hn::Eq(code, separator);
    const Vector first = hn::IfThenElse(separating, top, gapFirst),
                 next = hn::IfThenElse(separating, top, gapNext);
    const Vector within = hn::And(code, fifteen);
    const auto isLow = hn::Lt(code, sixteen);
    Vector diag = aboveLeft;  // T(i-1, t-1) of the pass's first row i; T >= 0
    aboveLeft = hn::Load(d, above + t * lanes);
    Vector up = hn::Load(d, vertical + t * lanes);  // V of the pass's first row
    Vector columnBest = hn::Load(d, bests + t * lanes);
    Vector rowBest = zero;
    for (int r = 0; r < rowsAtOnce; ++r) {
      Vector pair;
      if constexpr (permuted) {
#if HWY_TARGET == HWY_AVX3_DL || HWY_TARGET == HWY_AVX3
        if constexpr (sizeof(Lane) == 2) {
          pair = Vector{_mm512_permutexvar_epi16(code.raw, table[r].raw)};
        } else {
#if HWY_TARGET == HWY_AVX3_DL
          pair = Vector{_mm512_permutexvar_epi8(code.raw, table[r].raw)};
#endif
        }
#endif
      } else {
        pair = hn::IfThenElse(isLow, hn::TableLookupBytes(table[r], within),
                              hn::TableLookupBytes(highTable[r], within));
      }
      const Vector match = hn::SaturatedAdd(pair, diag);
      columnBest = hn::Max(columnBest, match);
      const Vector pairOrVertical = hn::Max(match, up);
      up = hn::Max(hn::SaturatedSub(match, first), hn::SaturatedSub(up, next));  // V of the next row
      const Vector horizontal = hn::Max(
          hn::Max(hn::SaturatedSub(leftPairOrVertical[r], first), hn::SaturatedSub(leftHorizontal[r], next)),
          zero);
      rowBest = hn::Max(pairOrVertical, horizontal);
      diag = leftBest[r];  // T(row r, t-1): the next row's diagonal
      leftBest[r] = rowBest;
      leftPairOrVertical[r] = pairOrVertical;
      leftHorizontal[r] = horizontal;
    }
    hn::Store(rowBest, d, above + t * lanes);
    hn::Store(up, d, vertical + t * lanes);
    hn::Store(columnBest, d, bests + t * lanes);
  }
}

// The rows of one pass of each target build: four where there are 32
// vector registers, two where there are 16.
#if HWY_TARGET == HWY_AVX3_DL || HWY_TARGET == HWY_AVX3
constexpr int targetRowsAtOnce = 4;
#else
constexpr int targetRowsAtOnce = 2;
#endif

// The letters a row letter's table of bytes holds: 64 with a byte
// permutation over a whole 512-bit vector, else the 32 of two 16-byte
// shuffles; of 16-bit lanes, 32 on AVX-512 (a permutation of 16-bit lanes),
// 0 elsewhere (no 16-bit lanes there).
std::size_t TargetLanesTableLetters(std::size_t bytes) {
#if HWY_TARGET == HWY_AVX3_DL
  return bytes == 1 ? 64 : 32;
#elif HWY_TARGET == HWY_AVX3
  return 32;
#else
  return bytes == 1 ? 32 : 0;
#endif
}

// The lanes of TargetsInLanes of `bytes`-byte lanes: its vectors' lanes, 0
// for vectors too narrow for its tables (under 16 bytes).
std::size_t TargetLanes(std::size_t bytes) {
  const std::size_t vectorBytes = hn::Lanes(hn::ScalableTag<std::int8_t>());
  return vectorBytes >= 16 && TargetLanesTableLetters(bytes) > 0 ? vectorBytes / bytes : 0;
}

// The rows of `first` over `columns` columns of TargetLanes() lanes of
// `Lane`: at `block` (aligned to 64 bytes) the codes of the columns, the
// padding code where no target letter is (see TargetRowsPass), then room for
// three more arrays of the same size, the last of which is left holding at
// each column the best match (0 where none is above 0) of the columns of its
// target up to it. `tables` holds the row letters' tables, 64 bytes each
// (see TargetLanesTableLetters). Penalties are not negative.
template <typename Lane>
void TargetsInLanes(const int* firstCodes, std::size_t m, std::size_t columns, const void* tableBytes,
                    std::int64_t firstGap, std::int64_t ext, int padding, void* blockBytes) {
  const hn::ScalableTag<Lane> d;
  const std::size_t size = columns * hn::Lanes(d);
  const Lane* tables = static_cast<const Lane*>(tableBytes);
  Lane* block = static_cast<Lane*>(blockBytes);
  const Lane* codes = block;
  Lane* above = block + size;
  Lane* vertical = above + size;
  Lane* bests = vertical + size;
  std::fill(above, above + 3 * size, Lane{0});  // row -1: no alignment ends there
  const auto gapFirst = hn::Set(d, Clipped<Lane>(firstGap)), gapNext = hn::Set(d, Clipped<Lane>(ext));
  const auto code = static_cast<Lane>(padding);
  std::size_t i = 0;
  for (; i + targetRowsAtOnce <= m; i += targetRowsAtOnce)
    TargetRowsPass<decltype(d), targetRowsAtOnce>(d, firstCodes + i, columns, tables, code, codes, above,
                                                  vertical, bests, gapFirst, gapNext);
  for (; i < m; ++i)
    TargetRowsPass<decltype(d), 1>(d, firstCodes + i, columns, tables, code, codes, above, vertical, bests,
                                   gapFirst, gapNext);
  // Each column's best becomes the best of its target's columns so far, so
  // that a target's best is that of its last column.
  const auto zero = hn::Zero(d), separator = hn::Set(d, code);
  auto running = zero;
  for (std::size_t at = 0; at < size; at += hn::Lanes(d)) {
    running = hn::IfThenElse(hn::Eq(hn::Load(d, codes + at), separator), zero,
                             hn::Max(running, hn::Load(d, bests + at)));
    hn::Store(running, d, bests + at);
  }
}

void TargetsInBytes(const int* firstCodes, std::size_t m, std::size_t columns, const void* tables,
                    std::int64_t firstGap, std::int64_t ext, int padding, void* block) {
  TargetsInLanes<std::int8_t>(firstCodes, m, columns, tables, firstGap, ext, padding, block);
}

// The 16-bit lanes, for the targets whose 8-bit lanes met their top; on
// AVX-512 only (elsewhere TargetLanes(2) is 0 and this is never called).
void TargetsInShorts(const int* firstCodes, std::size_t m, std::size_t columns, const void* tables,
                     std::int64_t firstGap, std::int64_t ext, int padding, void* block) {
#if HWY_TARGET == HWY_AVX3_DL || HWY_TARGET == HWY_AVX3
  TargetsInLanes<std::int16_t>(firstCodes, m, columns, tables, firstGap, ext, padding, block);
#else
  (void)firstCodes, (void)m, (void)columns, (void)tables, (void)firstGap, (void)ext, (void)padding,
      (void)block;
#endif
}

}  // namespace HWY_NAMESPACE
}  // namespace vellicor_smith_waterman
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
#include "align/internal/simd_table.h"

namespace vellicor_smith_waterman {

using LaneKernel = bool (*)(const int*, std::size_t, const int*, std::size_t, const ScoreMatrix&,
                            std::int64_t, std::int64_t, LocalRowsDone&);

const SimdEntry<LaneKernel> byteBuilds[] = VELLICOR_SIMD_TABLE(LocalRowsInBytes);
const SimdEntry<LaneKernel> shortBuilds[] = VELLICOR_SIMD_TABLE(LocalRowsInShorts);

using TargetsKernel = void (*)(const int*, std::size_t, std::size_t, const void*, std::int64_t, std::int64_t,
                               int, void*);
using TargetsSize = std::size_t (*)(std::size_t);
const SimdEntry<TargetsKernel> targetBuilds[] = VELLICOR_SIMD_TABLE(TargetsInBytes);
const SimdEntry<TargetsKernel> targetShortBuilds[] = VELLICOR_SIMD_TABLE(TargetsInShorts);
const SimdEntry<TargetsSize> targetLaneBuilds[] = VELLICOR_SIMD_TABLE(TargetLanes);
const SimdEntry<TargetsSize> targetTableBuilds[] = VELLICOR_SIMD_TABLE(TargetLanesTableLetters);

// The kernels a target runs, by width and row length. On AVX-512, rows
// shorter than five 512-bit vectors run in the AVX2 build, whose 256-bit
// vectors are faster there: the scan over lanes has a step more across four
// blocks, and the padding of the last segment weighs more (measured with
// bench_align's windows on Zen 5: 256-bit vectors ahead up to 256 columns of
// bytes, 512-bit ones from 384).
struct Kernels {
  LaneKernel bytes, shorts, shortRowBytes, shortRowShorts;
};
constexpr std::size_t shortRowBytes = 5 * 64, shortRowShorts = 5 * 32;

Kernels KernelsOn(std::int64_t target) {
  std::int64_t shortRows = target;
#if HWY_TARGETS & HWY_AVX2
  if (target == HWY_AVX3 || target == HWY_AVX3_DL) shortRows = HWY_AVX2;  // every AVX-512 processor runs it
#endif
  return {SimdOn(byteBuilds, target, "SmithWaterman"), SimdOn(shortBuilds, target, "SmithWaterman"),
          SimdOn(byteBuilds, shortRows, "SmithWaterman"), SimdOn(shortBuilds, shortRows, "SmithWaterman")};
}

// The common part of the dispatched and the forced entries: the lanes as far
// as they hold the score (8 bits, then 16 from the row where 8 stopped), the
// scalar pass for the rows left.
int BestLocalScore(const Kernels& kernels, const Sequence& first, const Sequence& second,
                   const ScoreMatrix& matrix, int open, int ext) {
  matrix.CheckAxes(first.GetAlphabet(), second.GetAlphabet());
  std::size_t m = first.Length(), n = second.Length();
  if (m == 0 || n == 0) return 0;
  const int* firstCodes = first.codes.data();
  const int* secondCodes = second.codes.data();
  LocalRowsDone rows;
  if (open >= 0 && ext >= 0) {
    // The striped rows cost less the longer they are (more segments share
    // each row's shift and scan over the lanes): the longer sequence goes to
    // the columns where the matrix lets the pair be swapped. The score stays:
    // an alignment read with its sequences swapped has the same pairs, which
    // score alike, and the same gap runs. Where a gap run in one sequence
    // meets one in the other, the recurrence allows one order of the two and
    // the swapped pair the other, but the two runs cost the same in either.
    if (m > n && matrix.IsSymmetric()) {
      std::swap(firstCodes, secondCodes);
      std::swap(m, n);
    }
    const std::int64_t firstGap = std::int64_t{open} + ext;
    const LaneKernel bytes = n < shortRowBytes ? kernels.shortRowBytes : kernels.bytes;
    const LaneKernel shorts = n < shortRowShorts ? kernels.shortRowShorts : kernels.shorts;
    if (bytes(firstCodes, m, secondCodes, n, matrix, firstGap, ext, rows) ||
        shorts(firstCodes, m, secondCodes, n, matrix, firstGap, ext, rows))
      return static_cast<int>(rows.best);  // below the top of 16 bits
  }
  return LocalScoreFromRows(firstCodes, m, secondCodes, n, matrix, open, ext, rows);
}

// Targets up to this length share the lanes (longer ones are few, and their
// striped rows are long enough to run fast alone). The lanes pay from a
// quarter of them in use; a call of the lanes takes up to four targets a
// lane, so that its rows stay in the second-level cache.
constexpr std::size_t targetLanesLongest = 2048, targetsPerLane = 4;

// The targets `chunk` (indices into `seconds`, longest last) in `lanes`
// lanes of `Lane`: each in turn from the longest to the lane that ends
// first, after a separating column where the lane holds one already; then
// their scores in `scores`, or -1 where a target's best met the lanes' top.
struct TargetLanesCall {
  std::vector<std::size_t> laneEnd, laneOf, startOf;
  std::vector<std::int16_t> storage;
};

template <typename Lane>
void ScoresInLanes(TargetsKernel kernel, std::size_t lanes, const Sequence& first,
                   const std::vector<const Sequence*>& seconds, const std::size_t* chunk, std::size_t count,
                   const Lane* tables, int open, int ext, int padding, TargetLanesCall& call,
                   std::vector<int>& scores) {
  call.laneEnd.assign(lanes, 0);
  call.laneOf.resize(count);
  call.startOf.resize(count);
  std::size_t columns = 0;
  for (std::size_t k = count; k-- > 0;) {
    const std::size_t lane = static_cast<std::size_t>(
        std::min_element(call.laneEnd.begin(), call.laneEnd.end()) - call.laneEnd.begin());
    call.laneOf[k] = lane;
    call.startOf[k] = call.laneEnd[lane] + (call.laneEnd[lane] > 0 ? 1 : 0);
    call.laneEnd[lane] = call.startOf[k] + seconds[chunk[k]]->Length();
    columns = std::max(columns, call.laneEnd[lane]);
  }
  const std::size_t size = columns * lanes;
  call.storage.resize((4 * size * sizeof(Lane) + 64) / sizeof(std::int16_t) + 1);
  char* bytes = reinterpret_cast<char*>(call.storage.data());
  Lane* block = reinterpret_cast<Lane*>(bytes + (64 - reinterpret_cast<std::uintptr_t>(bytes) % 64) % 64);
  std::fill(block, block + size, static_cast<Lane>(padding));
  for (std::size_t k = 0; k < count; ++k) {
    const int* codes = seconds[chunk[k]]->codes.data();
    const std::size_t length = seconds[chunk[k]]->Length();
    Lane* column = block + call.startOf[k] * lanes + call.laneOf[k];
    for (std::size_t t = 0; t < length; ++t) column[t * lanes] = static_cast<Lane>(codes[t]);
  }
  kernel(first.codes.data(), first.Length(), columns, tables, std::int64_t{open} + ext, ext, padding, block);
  const Lane* bests = block + 3 * size;
  for (std::size_t k = 0; k < count; ++k) {
    const std::size_t last = call.startOf[k] + seconds[chunk[k]]->Length() - 1;
    const Lane best = bests[last * lanes + call.laneOf[k]];
    scores[chunk[k]] = best < std::numeric_limits<Lane>::max() ? best : -1;
  }
}

// The targets `order` (sorted by length) in lanes of `Lane`, up to
// targetsPerLane a lane per call, calls of alike sizes.
template <typename Lane>
void ScoresInLanesOf(TargetsKernel kernel, std::size_t lanes, const Sequence& first,
                     const std::vector<const Sequence*>& seconds, const std::vector<std::size_t>& order,
                     const ScoreMatrix& matrix, int open, int ext, TargetLanesCall& call,
                     std::vector<int>& scores) {
  // A row letter's table (64 bytes): its clipped scores, the lowest value
  // past the column letters (the padding's code is the first of them).
  constexpr std::size_t tableLanes = 64 / sizeof(Lane);
  constexpr Lane lowest = std::numeric_limits<Lane>::min(), highest = std::numeric_limits<Lane>::max();
  const std::size_t columnLetters = matrix.rows[0].values.size();
  std::vector<Lane> tables(matrix.rows.size() * tableLanes, lowest);
  for (std::size_t a = 0; a < matrix.rows.size(); ++a)
    for (std::size_t b = 0; b < columnLetters; ++b)
      tables[a * tableLanes + b] =
          static_cast<Lane>(std::clamp<int>(matrix.rows[a].values[b], lowest, highest));
  const std::size_t most = targetsPerLane * lanes;
  const std::size_t calls = (order.size() + most - 1) / most;
  for (std::size_t c = 0; c < calls; ++c) {
    const std::size_t begin = order.size() * c / calls, end = order.size() * (c + 1) / calls;
    ScoresInLanes<Lane>(kernel, lanes, first, seconds, order.data() + begin, end - begin, tables.data(), open,
                        ext, static_cast<int>(columnLetters), call, scores);
  }
}

void ScoresOnTarget(std::int64_t target, const Sequence& first, const std::vector<const Sequence*>& seconds,
                    const ScoreMatrix& matrix, int open, int ext, std::vector<int>& scores) {
  for (const Sequence* second : seconds) matrix.CheckAxes(first.GetAlphabet(), second->GetAlphabet());
  scores.assign(seconds.size(), -1);
  const TargetsSize lanesOf = SimdOn(targetLaneBuilds, target, "SmithWaterman");
  const TargetsSize lettersOf = SimdOn(targetTableBuilds, target, "SmithWaterman");
  const std::size_t columnLetters = matrix.rows.empty() ? 0 : matrix.rows[0].values.size();
  // Whether the lanes of `bytes` take the targets `order`: enough of them,
  // and a table for every column letter and the padding.
  const auto lanesTake = [&](std::size_t bytes, const std::vector<std::size_t>& order) {
    const std::size_t lanes = lanesOf(bytes);
    return lanes > 0 && columnLetters > 0 && columnLetters < lettersOf(bytes) && !order.empty() &&
           order.size() >= lanes / 4;
  };
  std::vector<std::size_t> order;
  if (first.Length() > 0 && open >= 0 && ext >= 0)
    for (std::size_t k = 0; k < seconds.size(); ++k)
      if (seconds[k]->Length() > 0 && seconds[k]->Length() <= targetLanesLongest) order.push_back(k);
  TargetLanesCall call;
  if (lanesTake(1, order)) {
    // Alike lengths share a call, the longest last.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
      return seconds[a]->Length() < seconds[b]->Length();
    });
    ScoresInLanesOf<std::int8_t>(SimdOn(targetBuilds, target, "SmithWaterman"), lanesOf(1), first, seconds,
                                 order, matrix, open, ext, call, scores);
    // Those that met the top of 8 bits in 16-bit lanes, where the target has
    // them, from the start.
    std::vector<std::size_t> wider;
    for (std::size_t k : order)
      if (scores[k] < 0) wider.push_back(k);
    if (lanesTake(2, wider))
      ScoresInLanesOf<std::int16_t>(SimdOn(targetShortBuilds, target, "SmithWaterman"), lanesOf(2), first,
                                    seconds, wider, matrix, open, ext, call, scores);
  }
  const Kernels kernels = KernelsOn(target);
  for (std::size_t k = 0; k < seconds.size(); ++k)
    if (scores[k] < 0) scores[k] = BestLocalScore(kernels, first, *seconds[k], matrix, open, ext);
}

}  // namespace vellicor_smith_waterman

void SmithWatermanScores(const Sequence& first, const std::vector<const Sequence*>& seconds,
                         const ScoreMatrix& matrix, int open, int ext, std::vector<int>& scores) {
  using namespace vellicor_smith_waterman;
  static const bool lanesPay = SimdLanesPay(byteBuilds);
  if (!lanesPay) {
    for (const Sequence* second : seconds) matrix.CheckAxes(first.GetAlphabet(), second->GetAlphabet());
    scores.clear();
    for (const Sequence* second : seconds)
      scores.push_back(SmithWatermanScalar(first, *second, matrix, open, ext));
    return;
  }
  static const std::int64_t best = SimdBestEntry(byteBuilds).target;  // chosen once for the process
  ScoresOnTarget(best, first, seconds, matrix, open, ext, scores);
}

void SmithWatermanScoresOnTarget(const SimdTarget& target, const Sequence& first,
                                 const std::vector<const Sequence*>& seconds, const ScoreMatrix& matrix,
                                 int open, int ext, std::vector<int>& scores) {
  vellicor_smith_waterman::ScoresOnTarget(target.id, first, seconds, matrix, open, ext, scores);
}

int SmithWaterman(const Sequence& first, const Sequence& second, const ScoreMatrix& matrix, int open,
                  int ext) {
  using namespace vellicor_smith_waterman;
  // One lane (the portable target where nothing better runs) is slower than
  // the scalar kernel's 64-bit pass.
  static const bool lanesPay = SimdLanesPay(byteBuilds);
  if (!lanesPay) return SmithWatermanScalar(first, second, matrix, open, ext);
  static const Kernels kernels = KernelsOn(SimdBestEntry(byteBuilds).target);  // chosen once for the process
  return BestLocalScore(kernels, first, second, matrix, open, ext);
}

std::vector<SimdTarget> SmithWatermanTargets() { return SimdTargetsOf(vellicor_smith_waterman::byteBuilds); }

int SmithWatermanOnTarget(const SimdTarget& target, const Sequence& first, const Sequence& second,
                          const ScoreMatrix& matrix, int open, int ext) {
  using namespace vellicor_smith_waterman;
  return BestLocalScore(KernelsOn(target.id), first, second, matrix, open, ext);
}

#endif  // HWY_ONCE
