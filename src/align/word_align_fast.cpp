// WordAlign in time independent of the word sizes. Along one diagonal, with
// P[t] the sum of its first t pair scores (rows and columns from 1), the word
// of L pairs ending at position t scores P[t] - P[t-L]. The best word ending
// there is P[t] minus the least P[s] over s in [max(0, t - maxw), t - minw],
// a window that slides by one as t grows: a queue of positions with strictly
// increasing P keeps its least value in front, and, since an equal value
// pushes out the earlier one, the largest s among the least, which is the
// shortest word, the one WordAlignReference reports first in a cell. All sums
// are exact in 64 bits, as in the reference, so a cell's best (score, length)
// is the reference's; among cells the first in row-major order wins a tie, as
// the reference's scan in that order finds it first.

#include <algorithm>
#include <cstddef>
#include <vector>

#include "align/word_align.h"

namespace {
// The cells of rows 1.. and columns 1.. lie on diagonals starting in row 1 or
// in column 1; `visit(firstRow, firstColumn, length)` for each.
template <typename Visit>
void ForEachDiagonal(std::size_t rows, std::size_t columns, Visit visit) {
  if (rows < 2 || columns < 2) return;
  for (std::size_t row = rows - 1; row >= 1; --row) visit(row, 1, std::min(rows - row, columns - 1));
  for (std::size_t column = 2; column < columns; ++column)
    visit(1, column, std::min(rows - 1, columns - column));
}
}  // namespace

int WordAlign(const Sequence& s1, const Sequence& s2, const ScoreMatrix& matrix, unsigned minw, unsigned maxw,
              unsigned& count) {
  count = 1;
  const std::size_t rows = s1.Length(), columns = s2.Length();
  if (minw == 0 || minw > maxw || rows < 2 || columns < 2) return 0;
  const std::size_t longest = std::min(rows, columns) - 1;
  if (minw > longest) return 0;
  const std::size_t shortest = minw, widest = std::min<std::size_t>(maxw, longest);

  long long best = 0;
  std::size_t bestRow = 0, bestColumn = 0, bestLength = 1;
  // The scores in one flat table: one load per pair in the loop below.
  const std::size_t tableRows = matrix.rows.size();
  const std::size_t tableColumns = tableRows == 0 ? 0 : matrix.rows[0].values.size();
  std::vector<int> table(tableRows * tableColumns);  // the only allocations, with the two below
  for (std::size_t a = 0; a < tableRows; ++a)
    for (std::size_t b = 0; b < tableColumns; ++b) table[a * tableColumns + b] = matrix.rows[a].values[b];
  std::vector<long long> prefix(longest + 1);
  std::vector<std::size_t> queue(longest + 1);
  ForEachDiagonal(rows, columns, [&](std::size_t firstRow, std::size_t firstColumn, std::size_t length) {
    const int* rowCodes = s1.codes.data() + firstRow - 1;  // position t is (firstRow + t - 1, ...)
    const int* columnCodes = s2.codes.data() + firstColumn - 1;
    std::size_t head = 0, tail = 0;  // queue[head, tail): positions, P strictly increasing
    prefix[0] = 0;
    for (std::size_t t = 1; t <= length; ++t) {
      prefix[t] = prefix[t - 1] + table[static_cast<std::size_t>(rowCodes[t]) * tableColumns +
                                        static_cast<std::size_t>(columnCodes[t])];
      if (t < shortest) continue;
      const std::size_t newest = t - shortest;
      while (tail > head && prefix[queue[tail - 1]] >= prefix[newest]) --tail;
      queue[tail++] = newest;
      const std::size_t oldest = t > widest ? t - widest : 0;
      while (queue[head] < oldest) ++head;
      const long long score = prefix[t] - prefix[queue[head]];
      if (score < best || score <= 0) continue;
      const std::size_t row = firstRow + t - 1, column = firstColumn + t - 1;
      if (score == best && (row > bestRow || (row == bestRow && column > bestColumn))) continue;
      best = score;
      bestRow = row;
      bestColumn = column;
      bestLength = t - queue[head];
    }
  });
  count = static_cast<unsigned>(bestLength);
  return static_cast<int>(best);
}
