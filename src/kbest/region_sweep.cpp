#include "kbest/region_sweep.h"

#include <algorithm>
#include <cstdlib>

ScoredPoint Better(const ScoredPoint& kept, const ScoredPoint& offered) {
  if (kept.score != offered.score) return kept.score < offered.score ? offered : kept;
  if (kept.row != offered.row) return kept.row < offered.row ? offered : kept;
  return kept.col < offered.col ? offered : kept;
}

namespace {

// One cell of a sweep. c: the previous cell on the line, becomes this cell's
// best; f: the gap run along the line; p: the diagonal predecessor; d:
// receives the gap run across lines; lineScore/lineGap: the line vectors at
// this cell's index, which receive the cell. A used pair offers no diagonal:
// its best starts afresh at the cell, (0, i, j), unless a gap run beats it.
inline void StepCell(ScoredPoint& c, ScoredPoint& f, ScoredPoint& p, ScoredPoint& d, ScoredPoint& lineScore,
                     ScoredPoint& lineGap, bool free, long pairScore, long i, long j, long gapExt,
                     long gapFirst) {
  f.score -= gapExt;
  c.score -= gapFirst;
  f = Better(f, c);
  ScoredPoint across = lineScore;
  across.score -= gapFirst;
  d = lineGap;
  d.score -= gapExt;
  d = Better(d, across);
  const long diagonal = free ? p.score + pairScore : 0;
  if (diagonal <= 0)
    c = ScoredPoint{0, static_cast<std::int32_t>(i), static_cast<std::int32_t>(j)};
  else
    c = ScoredPoint{diagonal, p.row, p.col};
  c = Better(c, d);
  c = Better(c, f);
  p = lineScore;
  lineScore = c;
  lineGap = d;
}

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

void RegionSweep::Reset(const RunInputs& inputs, bool plainOnly) {
  const auto columns = static_cast<std::size_t>(inputs.cols + 1);
  const auto rows = static_cast<std::size_t>(inputs.rows + 1);
  rowScore.assign(columns, ScoredPoint{0, 0, 0});
  rowGapScore.assign(columns, ScoredPoint{0, 0, 0});
  colScore.assign(rows, ScoredPoint{0, 0, 0});
  colGapScore.assign(rows, ScoredPoint{0, 0, 0});
  usedInRow.assign(columns + 1, 0);
  usedInColumn.assign(rows + 1, 0);
  chosen = !plainOnly && PackedFits(inputs) ? Kernel::packed : Kernel::plain;
  if (chosen == Kernel::packed) {
    rowKey.assign(columns, 0);
    rowGapKey.assign(columns, 0);
    colKey.assign(rows, 0);
    colGapKey.assign(rows, 0);
    colBits = BitsFor(inputs.cols + 1);
    pointBits = BitsFor(inputs.rows + 1) + colBits;
  } else {
    for (auto* keys : {&rowKey, &rowGapKey, &colKey, &colGapKey}) std::vector<std::int64_t>().swap(*keys);
  }
}

void RegionSweep::Forward(const RunInputs& inputs, const UsedPairs& used, CandidateList& list,
                          const Region& region, long capacity) {
  if (chosen == Kernel::packed)
    ForwardPacked(inputs, used, list, region, capacity);
  else
    ForwardPlain(inputs, used, list, region, capacity);
}

void RegionSweep::ForwardPlain(const RunInputs& inputs, const UsedPairs& used, CandidateList& list,
                               const Region& region, long capacity) {
  const long gapOpen = inputs.gapOpen, gapExt = inputs.gapExt, gapFirst = inputs.gapFirst;
  const auto topRow = static_cast<std::int32_t>(region.top);
  for (long j = region.left + 1; j <= region.right; ++j) {
    rowScore[j] = ScoredPoint{0, topRow, static_cast<std::int32_t>(j)};
    rowGapScore[j] = ScoredPoint{-gapOpen, topRow, static_cast<std::int32_t>(j)};
  }
  const auto leftCol = static_cast<std::int32_t>(region.left);
  for (long i = region.top + 1; i <= region.bottom; ++i) {
    const auto row = static_cast<std::int32_t>(i);
    ScoredPoint c{0, row, leftCol}, f{-gapOpen, row, leftCol}, p{0, row - 1, leftCol}, d{};
    const int* pairRow = inputs.PairRow(i);
    const bool anyUsed = used.AnyInRow(i);
    for (long j = region.left + 1; j <= region.right; ++j) {
      const bool free = !anyUsed || used.IsFree(i, j);
      StepCell(c, f, p, d, rowScore[j], rowGapScore[j], free, pairRow[inputs.secondCodes[j - 1]], i, j,
               gapExt, gapFirst);
      if (c.score > list.Threshold()) list.Offer(c.score, c.row, c.col, i, j, capacity);
    }
  }
}

// The plain sweep with each value and its point in one key, value * 2^pointBits
// + row * 2^colBits + column: the better-point rule becomes one integer
// maximum, and subtracting a penalty leaves the point as it is. The fresh
// start (0, i, j) beats a diagonal of value 0 since the diagonal's point lies
// in an earlier row, so the diagonal rule is a maximum too.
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

// One line of a reverse pass, x = from down to to: a row swept right to left
// or a column swept bottom to top. `lineScore`/`lineGap` hold the line before
// it; `edge` is the point outside the region where the line starts and
// `corner` the diagonal predecessor of its first cell; `cellAt`(x) gives the
// cell's row, column, freeness and pair score. The line's end goes to
// `crossScore`/`crossGap`, the vectors of the other direction. Sets `reaches`
// when a cell's point passes the limit and returns whether the last cell's
// does.
template <typename CellAt>
bool RegionSweep::ReverseLine(long from, long to, ScoredPoint edge, ScoredPoint corner,
                              std::vector<ScoredPoint>& lineScore, std::vector<ScoredPoint>& lineGap,
                              ScoredPoint& crossScore, ScoredPoint& crossGap, CellAt cellAt, bool& reaches) {
  ScoredPoint c = edge, f{-in->gapOpen, edge.row, edge.col}, p = corner, d{};
  bool any = false;
  for (long x = from; x >= to; --x) {
    const LineCell cell = cellAt(x);
    StepCell(c, f, p, d, lineScore[x], lineGap[x], cell.free, cell.pairScore, cell.row, cell.col, in->gapExt,
             in->gapFirst);
    if (c.score > offerAbove) recompute = true;
    any = any || Passes(c) || Passes(d) || Passes(f);
  }
  crossScore = c;
  crossGap = f;
  if (any) reaches = true;
  return Passes(c) || Passes(d) || Passes(f);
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

// Row `row` of the region, right to left; the row vectors hold the row below.
bool RegionSweep::ReverseRow(long row, bool& reaches) {
  const auto i32 = static_cast<std::int32_t>(row);
  const auto outside = static_cast<std::int32_t>(area.right + 1);
  const int* pairRow = in->PairRow(row);
  usedPairs->ForEachInRow(row, [this](long col) { usedInRow[col] = 1; });
  if (chosen == Kernel::packed) {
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
  const bool passes = ReverseLine(
      area.right, area.left, ScoredPoint{0, i32, outside}, ScoredPoint{0, i32 + 1, outside}, rowScore,
      rowGapScore, colScore[row], colGapScore[row],
      [&](long j) {
        return LineCell{row, j, usedInRow[j] == 0, pairRow[in->secondCodes[j - 1]]};
      },
      reaches);
  usedPairs->ForEachInRow(row, [this](long col) { usedInRow[col] = 0; });
  return passes;
}

// Column `col` of the region, bottom to top; the column vectors hold the
// column to its right.
bool RegionSweep::ReverseColumn(long col, bool& reaches) {
  const auto j32 = static_cast<std::int32_t>(col);
  const auto outside = static_cast<std::int32_t>(area.bottom + 1);
  usedPairs->ForEachInColumn(col, [this](long row) { usedInColumn[row] = 1; });
  if (chosen == Kernel::packed) {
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
  const bool passes = ReverseLine(
      area.bottom, area.top, ScoredPoint{0, outside, j32}, ScoredPoint{0, outside, j32 + 1}, colScore,
      colGapScore, rowScore[col], rowGapScore[col],
      [&](long i) {
        return LineCell{i, col, usedInColumn[i] == 0, in->PairScore(i, col)};
      },
      reaches);
  usedPairs->ForEachInColumn(col, [this](long row) { usedInColumn[row] = 0; });
  return passes;
}

RegionSweep::Located RegionSweep::Locate(const RunInputs& inputs, const UsedPairs& used,
                                         const CandidateList& list, Region box, long threshold) {
  in = &inputs;
  usedPairs = &used;
  area = box;
  offerAbove = threshold;
  recompute = false;
  // What the box's own rows reach is not asked: no point passes this limit.
  limitRow = inputs.rows + 1;  // no point lies past the last row and column
  limitCol = inputs.cols + 1;

  if (chosen == Kernel::packed) {
    const std::int64_t below = static_cast<std::int64_t>(area.bottom + 1) << colBits;
    for (long j = area.right; j >= area.left; --j) {
      rowKey[j] = below + j;
      rowGapKey[j] = below + j - inputs.gapOpen * (std::int64_t{1} << pointBits);
    }
  } else {
    for (long j = area.right; j >= area.left; --j) {
      const auto j32 = static_cast<std::int32_t>(j);
      const auto below = static_cast<std::int32_t>(area.bottom + 1);
      rowScore[j] = ScoredPoint{0, below, j32};
      rowGapScore[j] = ScoredPoint{-inputs.gapOpen, below, j32};
    }
  }
  bool ignored = false;
  for (long i = area.bottom; i >= area.top; --i) ReverseRow(i, ignored);

  // Grow while an alignment that begins in the new row or column ends past
  // the corner (limitRow, limitCol).
  limitRow = area.top;
  limitCol = area.left;
  for (;;) {
    bool rowFlag = true, colFlag = true;
    while ((rowFlag && area.top > 1) || (colFlag && area.left > 1)) {
      if (rowFlag && area.top > 1) {
        rowFlag = false;
        --area.top;
        if (ReverseRow(area.top, rowFlag)) colFlag = true;
      }
      if (colFlag && area.left > 1) {
        colFlag = false;
        --area.left;
        if (ReverseColumn(area.left, colFlag)) rowFlag = true;
      }
    }
    if (area.top == 1 && area.left == 1) break;
    if (!list.Crosses(area, limitRow, limitCol)) break;
    recompute = true;
  }
  --area.top;
  --area.left;
  in = nullptr;
  usedPairs = nullptr;
  return Located{area, recompute};
}
