// Affine-gap dynamic programs with three states per cell: `match` (the
// alignment ends with first[i] paired with second[j]), `vertical` (ends with
// first[i] against a gap, entered from the cell above) and `horizontal` (ends
// with second[j] against a gap, entered from the left). Opening a gap from a
// pair or from the other gap state costs g = open + ext, extending it ext.
// `vertical` has no term from `horizontal`: that order of two adjacent gap
// runs is left out of the model, so each pair of adjacent runs is counted
// once (which the partition function needs; the optimum is the same either
// way). The local program adds the empty start (the 0 in `match`) and keeps
// the best `match` seen; the global one charges leading gaps on the borders
// and reads the last cell.
//
// All values are 64-bit. A state fed by an impossible one also has a real
// term (opening from a pair), so chains from `impossible` stop after one step;
// every other value is a score of some alignment, at most (m + n) * 2^33 in
// magnitude. With lengths below 2^29 nothing here leaves the 64-bit range,
// while the same recurrences in int overflow as soon as open + ext or a
// border penalty passes INT_MAX.

#include "align/optimal/smith_waterman.h"

#include <algorithm>
#include <cstddef>
#include <limits>
#include <utility>

#include "align/optimal/local_rows.h"

namespace {

using Score = std::int64_t;
using Cell = DynCell<Score>;

// Minus infinity for the states no alignment can be in (vertical in row 0,
// horizontal in column 0 of the local table): below the score of every
// alignment of sequences shorter than 2^29 letters under any int penalties, so
// that an impossible state never wins a maximum, and far enough from the end
// of the 64-bit range that subtracting penalties from it cannot wrap. (A
// finite "unreachable" such as -10^7 would win once the penalties alone pass
// it, and yield scores of no alignment.)
constexpr Score impossible = -(Score{1} << 62);
// How the caller's global cells show those states.
constexpr int shownImpossible = -1000000;

constexpr Score intMin = std::numeric_limits<int>::min();
constexpr Score intMax = std::numeric_limits<int>::max();

int ExactInt(Score score) {
  if (score < intMin || score > intMax) throw ScoreOutOfRange(score);
  return static_cast<int>(score);
}

int NearestInt(Score value) { return static_cast<int>(std::min(std::max(value, intMin), intMax)); }

// up = (i-1, j), left = (i, j-1); firstGap = open + ext.
inline Score VerticalFrom(const Cell& up, Score firstGap, Score ext) {
  return std::max(up.match - firstGap, up.vertical - ext);  // no horizontal term
}

inline Score HorizontalFrom(const Cell& left, Score firstGap, Score ext) {
  return std::max({left.match - firstGap, left.horizontal - ext, left.vertical - firstGap});
}

// diag = (i-1, j-1). The 0 starts a new local alignment at this pair.
inline Cell NextLocalCell(const Cell& diag, const Cell& up, const Cell& left, Score pair, Score firstGap,
                          Score ext) {
  Cell cell;
  cell.match = pair + std::max({Score{0}, diag.match, diag.vertical, diag.horizontal});
  cell.vertical = VerticalFrom(up, firstGap, ext);
  cell.horizontal = HorizontalFrom(left, firstGap, ext);
  return cell;
}

inline Cell NextGlobalCell(const Cell& diag, const Cell& up, const Cell& left, Score pair, Score firstGap,
                           Score ext) {
  Cell cell;
  cell.match = pair + std::max({diag.match, diag.vertical, diag.horizontal});
  cell.vertical = VerticalFrom(up, firstGap, ext);
  cell.horizontal = HorizontalFrom(left, firstGap, ext);
  return cell;
}

int Shown(Score value) { return value == impossible ? shownImpossible : NearestInt(value); }

void Store(const std::vector<Cell>& row, std::vector<DynCell<int>>& out) {
  for (std::size_t j = 0; j < row.size(); ++j)
    out[j] = {Shown(row[j].match), Shown(row[j].vertical), Shown(row[j].horizontal)};
}

}  // namespace

int SmithWatermanReference(const Sequence& first, const Sequence& second, const ScoreMatrix& matrix, int open,
                           int ext) {
  matrix.CheckAxes(first.GetAlphabet(), second.GetAlphabet());
  const std::size_t m = first.Length(), n = second.Length();
  if (m == 0 || n == 0) return 0;
  const Score extension = ext, firstGap = Score{open} + ext;

  std::vector<Cell> previous(n), current(n);  // the only allocations
  const int* __restrict column = second.codes.data();

  // Row 0: no cell above, so no vertical state and no diagonal predecessor.
  const int* __restrict pairScore = matrix[first.codes[0]].values.data();
  Cell* __restrict cell = previous.data();
  cell[0] = {pairScore[column[0]], impossible, impossible};
  Score best = std::max(Score{0}, cell[0].match);
  for (std::size_t j = 1; j < n; ++j) {
    cell[j] = {pairScore[column[j]], impossible, HorizontalFrom(cell[j - 1], firstGap, extension)};
    best = std::max(best, cell[j].match);
  }

  for (std::size_t i = 1; i < m; ++i) {
    pairScore = matrix[first.codes[i]].values.data();
    const Cell* __restrict up = previous.data();
    cell = current.data();
    cell[0] = {pairScore[column[0]], VerticalFrom(up[0], firstGap, extension), impossible};
    best = std::max(best, cell[0].match);
    for (std::size_t j = 1; j < n; ++j) {
      cell[j] = NextLocalCell(up[j - 1], up[j], cell[j - 1], pairScore[column[j]], firstGap, extension);
      best = std::max(best, cell[j].match);
    }
    std::swap(previous, current);  // swaps buffers, copies nothing
  }
  return ExactInt(best);
}

// The reference's recurrences regrouped, exact in 64 bits as they are:
// `above` holds the best of the three states of the cell above, max(M, V, H),
// which is all the next row's match needs of it (through max(0, .)), and
// `vertical` holds V of the cell in the row being computed, filled in by the
// row above. Within the row, H(i, j) = max(max(M, V)(i, j-1) - firstGap,
// H(i, j-1) - ext) keeps the left cell in registers. The states of row -1 and
// column -1 are `impossible`; a state fed only by them stays within a few
// penalties of it, far below every real score, and the next step has a real
// term again, as in the reference.
int LocalScoreFromRows(const int* firstCodes, std::size_t m, const int* secondCodes, std::size_t n,
                       const ScoreMatrix& matrix, int open, int ext, LocalRowsDone& rows) {
  const Score extension = ext, firstGap = Score{open} + ext;
  if (rows.done == 0) {
    rows.above.assign(n, impossible);
    rows.vertical.assign(n, impossible);
  }
  Score* __restrict above = rows.above.data();
  Score* __restrict vertical = rows.vertical.data();
  const int* __restrict column = secondCodes;
  Score best = rows.best;
  for (std::size_t i = rows.done; i < m; ++i) {
    const int* __restrict pairScore = matrix[firstCodes[i]].values.data();
    Score diag = impossible, leftPairOrVertical = impossible, leftHorizontal = impossible;
    for (std::size_t j = 0; j < n; ++j) {
      const Score match = pairScore[column[j]] + std::max(Score{0}, diag);
      const Score up = vertical[j];
      const Score pairOrVertical = std::max(match, up);
      const Score horizontal = std::max(leftPairOrVertical - firstGap, leftHorizontal - extension);
      diag = above[j];
      above[j] = std::max(pairOrVertical, horizontal);
      vertical[j] = std::max(match - firstGap, up - extension);
      leftPairOrVertical = pairOrVertical;
      leftHorizontal = horizontal;
      best = std::max(best, match);
    }
  }
  return ExactInt(best);
}

int SmithWatermanScalar(const Sequence& first, const Sequence& second, const ScoreMatrix& matrix, int open,
                        int ext) {
  matrix.CheckAxes(first.GetAlphabet(), second.GetAlphabet());
  const std::size_t m = first.Length(), n = second.Length();
  if (m == 0 || n == 0) return 0;
  LocalRowsDone nothingYet;  // the only allocations
  return LocalScoreFromRows(first.codes.data(), m, second.codes.data(), n, matrix, open, ext, nothingYet);
}

int NeedlemanWunsch(const Sequence& first, const Sequence& second, const ScoreMatrix& matrix, int open,
                    int ext, std::vector<std::vector<DynCell<int>>>& cells) {
  matrix.CheckAxes(first.GetAlphabet(), second.GetAlphabet());
  const std::size_t m = first.Length(), n = second.Length();
  if (m == 0 || n == 0) {
    cells.clear();
    return 0;
  }
  cells.resize(m);
  for (std::vector<DynCell<int>>& row : cells) row.resize(n);
  const Score opening = open, extension = ext, firstGap = Score{open} + ext;

  // The caller's cells are ints; the recurrence runs on exact 64-bit rows.
  std::vector<Cell> previous(n), current(n);
  const int* __restrict column = second.codes.data();

  // Row 0: match(0, j) pays the leading run of second[0..j-1]; horizontal(0, 0)
  // is first[0] then second[0] against their own gaps, the vertical one first.
  const int* __restrict pairScore = matrix[first.codes[0]].values.data();
  Cell* __restrict cell = previous.data();
  cell[0] = {pairScore[column[0]], impossible, -2 * firstGap};
  for (std::size_t j = 1; j < n; ++j)
    cell[j] = {pairScore[column[j]] - (opening + static_cast<Score>(j) * extension), impossible,
               HorizontalFrom(cell[j - 1], firstGap, extension)};
  Store(previous, cells[0]);

  for (std::size_t i = 1; i < m; ++i) {
    pairScore = matrix[first.codes[i]].values.data();
    const Cell* __restrict up = previous.data();
    cell = current.data();
    // Column 0: match pays the leading run of first[0..i-1]; horizontal is
    // first[0..i] in one run, then second[0] against a gap.
    const Score rowRun = static_cast<Score>(i) * extension;
    cell[0] = {pairScore[column[0]] - (opening + rowRun), VerticalFrom(up[0], firstGap, extension),
               -(2 * firstGap + rowRun)};
    for (std::size_t j = 1; j < n; ++j)
      cell[j] = NextGlobalCell(up[j - 1], up[j], cell[j - 1], pairScore[column[j]], firstGap, extension);
    Store(current, cells[i]);
    std::swap(previous, current);
  }
  const Cell& last = previous[n - 1];
  return ExactInt(std::max({last.match, last.vertical, last.horizontal}));
}
