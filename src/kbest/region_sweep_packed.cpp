// The packed kernels of RegionSweep: each value of a sweep and its point in
// one 64-bit key, value * 2^pointBits + row * 2^colBits + column. The
// better-point rule (score, then row, then column) becomes one integer
// maximum, and subtracting a penalty leaves the point as it is. Each kernel
// is the plain one of region_sweep.cpp step for step, and the tests hold it
// to that one; PackedFits says when the key holds every value.

#include <algorithm>
#include <cstdlib>

#include "kbest/region_sweep.h"  // the class whose kernels these are

namespace {

int BitsFor(long value) {
  int bits = 0;
  while (bits < 63 && (value >> bits) != 0) ++bits;
  return bits;
}

// The packed keys keep their values below 2^61 in magnitude: a used pair's
// diagonal, a key plus usedPair, stays above -2^63 and below every zero key.
constexpr int packedValueBits = 61;
constexpr std::int64_t usedPair = -(std::int64_t{1} << 62);

}  // namespace

bool RegionSweep::PackedFits(const RunInputs& inputs) {
  // The reverse passes start their lines one past the last row and column.
  const int bits = BitsFor(inputs.rows + 1) + BitsFor(inputs.cols + 1);
  if (bits >= packedValueBits) return false;
  long largestPair = 0;
  for (const auto& row : inputs.matrix->rows)
    for (const int value : row.values) largestPair = std::max(largestPair, std::labs(value));
  // A value is the score of a path of at most rows + cols steps from a
  // border, with one step more for the values a cell computes on the way;
  // no step changes a score by more than step = largest pair + |open| + |ext|.
  const unsigned long long steps = static_cast<unsigned long long>(inputs.rows + inputs.cols + 3);
  const unsigned long long step = static_cast<unsigned long long>(largestPair) +
                                  static_cast<unsigned long long>(std::labs(inputs.gapOpen)) +
                                  static_cast<unsigned long long>(std::labs(inputs.gapExt));
  const unsigned long long limit = 1ULL << (packedValueBits - bits);
  return step < limit / steps;
}

void RegionSweep::ResetPacked(const RunInputs& inputs) {
  const auto columns = static_cast<std::size_t>(inputs.cols + 1);
  const auto rows = static_cast<std::size_t>(inputs.rows + 1);
  rowKey.assign(columns, 0);
  rowGapKey.assign(columns, 0);
  colKey.assign(rows, 0);
  colGapKey.assign(rows, 0);
  colBits = BitsFor(inputs.cols + 1);
  pointBits = BitsFor(inputs.rows + 1) + colBits;
}

// The forward sweep. The fresh start (0, i, j) beats a diagonal of value 0
// since the diagonal's point lies in an earlier row, so here the diagonal
// rule is a maximum too.
void RegionSweep::ForwardPacked(const RunInputs& inputs, const UsedPairs& used, CandidateList& list,
                                const Region& region, long capacity) {
  const std::int64_t unit = std::int64_t{1} << pointBits;  // one score point
  const std::int64_t extKey = inputs.gapExt * unit, firstKey = inputs.gapFirst * unit;
  const std::int64_t openKey = inputs.gapOpen * unit;
  const std::int64_t pointMask = unit - 1, colMask = (std::int64_t{1} << colBits) - 1;
  auto point = [this](long row, long col) { return (static_cast<std::int64_t>(row) << colBits) | col; };
  std::int64_t* __restrict score = rowKey.data();
  std::int64_t* __restrict gap = rowGapKey.data();
  for (long j = region.left + 1; j <= region.right; ++j) {
    score[j] = point(region.top, j);
    gap[j] = point(region.top, j) - openKey;
  }
  std::int64_t offerFrom = (list.Threshold() + 1) * unit;  // the least key above the threshold
  const int* __restrict column = inputs.secondCodes;
  for (long i = region.top + 1; i <= region.bottom; ++i) {
    const std::int64_t rowBase = point(i, 0);
    std::int64_t c = rowBase + region.left, f = c - openKey, p = point(i - 1, region.left);
    const int* __restrict pairRow = inputs.PairRow(i);
    const bool anyUsed = used.AnyInRow(i);
    if (anyUsed) used.ForEachInRow(i, [this](long col) { usedInRow[col] = 1; });
    const unsigned char* __restrict taken = usedInRow.data();
    for (long j = region.left + 1; j <= region.right; ++j) {
      f = std::max(f - extKey, c - firstKey);
      const std::int64_t d = std::max(gap[j] - extKey, score[j] - firstKey);
      const std::int64_t pairKey = taken[j] ? usedPair : pairRow[column[j - 1]] * unit;
      c = std::max(std::max(p + pairKey, rowBase + j), std::max(d, f));
      p = score[j];
      score[j] = c;
      gap[j] = d;
      if (c >= offerFrom) {  // an offered key is positive: its fields shift out plainly
        list.Offer(static_cast<long>(c >> pointBits), static_cast<long>((c & pointMask) >> colBits),
                   static_cast<long>(c & colMask), i, j, capacity);
        offerFrom = (list.Threshold() + 1) * unit;
      }
    }
    if (anyUsed) used.ForEachInRow(i, [this](long col) { usedInRow[col] = 0; });
  }
}

// ReverseLine over packed keys (see ForwardPacked). A diagonal of value 0
// comes from a later point here, which the fresh start must still beat: the
// diagonal rule is a choice, not a maximum.
template <typename CellAt>
bool RegionSweep::ReverseLinePacked(long from, long to, std::int64_t edge, std::int64_t corner,
                                    std::int64_t* __restrict lineScore, std::int64_t* __restrict lineGap,
                                    std::int64_t& crossScore, std::int64_t& crossGap, CellAt cellAt,
                                    bool& reaches) {
  const std::int64_t unit = std::int64_t{1} << pointBits;
  const std::int64_t extKey = in->gapExt * unit, firstKey = in->gapFirst * unit;
  const std::int64_t offerFrom = (offerAbove + 1) * unit;
  // A point passes the limit when its row and its column both exceed it.
  const std::uint64_t pointMask = (std::uint64_t{1} << pointBits) - 1;
  const std::uint64_t colMask = (std::uint64_t{1} << colBits) - 1;
  const std::uint64_t rowFrom = static_cast<std::uint64_t>(limitRow + 1) << colBits;
  const auto colAbove = static_cast<std::uint64_t>(limitCol);
  auto passes = [&](std::int64_t key) {
    const std::uint64_t point = static_cast<std::uint64_t>(key) & pointMask;
    return (point >= rowFrom) & ((point & colMask) > colAbove);
  };
  std::int64_t c = edge, f = edge - in->gapOpen * unit, p = corner, d = 0;
  bool any = false, above = false;
  for (long x = from; x >= to; --x) {
    const PackedCell cell = cellAt(x);
    f = std::max(f - extKey, c - firstKey);
    d = std::max(lineGap[x] - extKey, lineScore[x] - firstKey);
    const std::int64_t diagonal = p + cell.pairKey;
    c = std::max(std::max(diagonal >= unit ? diagonal : cell.startKey, d), f);
    p = lineScore[x];
    lineScore[x] = c;
    lineGap[x] = d;
    above |= c >= offerFrom;
    any |= passes(c) | passes(d) | passes(f);
  }
  if (above) recompute = true;
  crossScore = c;
  crossGap = f;
  if (any) reaches = true;
  return passes(c) || passes(d) || passes(f);
}

bool RegionSweep::ReverseRowPacked(long row, bool& reaches) {
  const auto outside = static_cast<std::int32_t>(area.right + 1);
  const int* pairRow = in->PairRow(row);
  usedPairs->ForEachInRow(row, [this](long col) { usedInRow[col] = 1; });
  const std::int64_t unit = std::int64_t{1} << pointBits;
  const std::int64_t rowBase = (static_cast<std::int64_t>(row) << colBits);
  const bool passes = ReverseLinePacked(
      area.right, area.left, rowBase + outside, rowBase + (std::int64_t{1} << colBits) + outside,
      rowKey.data(), rowGapKey.data(), colKey[row], colGapKey[row],
      [&](long j) {
        return PackedCell{rowBase + j, usedInRow[j] ? usedPair : pairRow[in->secondCodes[j - 1]] * unit};
      },
      reaches);
  usedPairs->ForEachInRow(row, [this](long col) { usedInRow[col] = 0; });
  return passes;
}

bool RegionSweep::ReverseColumnPacked(long col, bool& reaches) {
  usedPairs->ForEachInColumn(col, [this](long row) { usedInColumn[row] = 1; });
  const std::int64_t unit = std::int64_t{1} << pointBits;
  const std::int64_t below = static_cast<std::int64_t>(area.bottom + 1) << colBits;
  const bool passes = ReverseLinePacked(
      area.bottom, area.top, below + col, below + col + 1, colKey.data(), colGapKey.data(), rowKey[col],
      rowGapKey[col],
      [&](long i) {
        return PackedCell{(static_cast<std::int64_t>(i) << colBits) + col,
                          usedInColumn[i] ? usedPair : in->PairScore(i, col) * unit};
      },
      reaches);
  usedPairs->ForEachInColumn(col, [this](long row) { usedInColumn[row] = 0; });
  return passes;
}

void RegionSweep::StartReversePacked() {
  const std::int64_t below = static_cast<std::int64_t>(area.bottom + 1) << colBits;
  for (long j = area.right; j >= area.left; --j) {
    rowKey[j] = below + j;
    rowGapKey[j] = below + j - in->gapOpen * (std::int64_t{1} << pointBits);
  }
}
