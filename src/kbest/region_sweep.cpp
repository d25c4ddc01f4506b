#include "kbest/region_sweep.h"

#include <algorithm>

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

}  // namespace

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
    ResetPacked(inputs);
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

// Row `row` of the region, right to left; the row vectors hold the row below.
bool RegionSweep::ReverseRow(long row, bool& reaches) {
  if (chosen == Kernel::packed) return ReverseRowPacked(row, reaches);
  const auto i32 = static_cast<std::int32_t>(row);
  const auto outside = static_cast<std::int32_t>(area.right + 1);
  const int* pairRow = in->PairRow(row);
  usedPairs->ForEachInRow(row, [this](long col) { usedInRow[col] = 1; });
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
  if (chosen == Kernel::packed) return ReverseColumnPacked(col, reaches);
  const auto j32 = static_cast<std::int32_t>(col);
  const auto outside = static_cast<std::int32_t>(area.bottom + 1);
  usedPairs->ForEachInColumn(col, [this](long row) { usedInColumn[row] = 1; });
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
    StartReversePacked();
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
