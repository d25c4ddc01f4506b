// WordAlignScalar: WordAlign in time independent of the word sizes. Along one diagonal, with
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
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <vector>

#include "align/word/internal/word_align_lanes.h"
#include "align/word/internal/word_windows.h"
#include "align/word/word_align.h"
#include "seqtools/score_out_of_range.h"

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

namespace {
using vellicor_word_align::BestWord;

// What every diagonal reads: the scores in one flat table, one load per pair.
struct Scores {
  std::vector<int> table;
  std::size_t columns = 0;
  long long largestMagnitude = 0;

  explicit Scores(const ScoreMatrix& matrix) {
    const std::size_t rows = matrix.rows.size();
    columns = rows == 0 ? 0 : matrix.rows[0].values.size();
    table.resize(rows * columns);
    for (std::size_t a = 0; a < rows; ++a) {
      for (std::size_t b = 0; b < columns; ++b) {
        table[a * columns + b] = matrix.rows[a].values[b];
        largestMagnitude =
            std::max(largestMagnitude, std::abs(static_cast<long long>(table[a * columns + b])));
      }
    }
  }
  int operator()(int rowCode, int columnCode) const {
    return table[static_cast<std::size_t>(rowCode) * columns + static_cast<std::size_t>(columnCode)];
  }
};

// The general case: the queue of the window, as said at the top.
void DiagonalByQueue(const int* rowCodes, const int* columnCodes, std::size_t firstRow,
                     std::size_t firstColumn, std::size_t length, std::size_t shortest, std::size_t widest,
                     const Scores& scores, std::vector<long long>& prefix, std::vector<std::size_t>& queue,
                     BestWord& best) {
  std::size_t head = 0, tail = 0;  // queue[head, tail): positions, P strictly increasing
  prefix[0] = 0;
  for (std::size_t t = 1; t <= length; ++t) {
    prefix[t] = prefix[t - 1] + scores(rowCodes[t], columnCodes[t]);
    if (t < shortest) continue;
    const std::size_t newest = t - shortest;
    while (tail > head && prefix[queue[tail - 1]] >= prefix[newest]) --tail;
    queue[tail++] = newest;
    const std::size_t oldest = t > widest ? t - widest : 0;
    while (queue[head] < oldest) ++head;
    best.Offer(prefix[t] - prefix[queue[head]], firstRow + t - 1, firstColumn + t - 1, t - queue[head]);
  }
}

// The same minimum without branches, when every |P| < 2^31 and every
// position < 2^32: a key (P + 2^31)·2^32 + (2^32 - 1 - s) orders first by P,
// then the larger s first, so the least key over the window is the queue's
// front; SlidingFold takes it.
constexpr std::uint64_t lowHalf = 0xffffffffu;
constexpr long long keyOffset = 1LL << 31;

void DiagonalByKeys(const int* rowCodes, const int* columnCodes, std::size_t firstRow,
                    std::size_t firstColumn, std::size_t length, std::size_t shortest, std::size_t widest,
                    const Scores& scores, std::vector<long long>& prefix, std::vector<std::uint64_t>& keys,
                    std::vector<std::uint64_t>& least, std::vector<std::uint64_t>& scratch, BestWord& best) {
  if (length < shortest) return;
  prefix[0] = 0;
  for (std::size_t t = 1; t <= length; ++t) prefix[t] = prefix[t - 1] + scores(rowCodes[t], columnCodes[t]);
  const std::size_t starts = length - shortest + 1;  // s = 0 .. length - shortest
  for (std::size_t start = 0; start < starts; ++start)
    keys[start] = (static_cast<std::uint64_t>(prefix[start] + keyOffset) << 32) | (lowHalf - start);
  SlidingFold(keys.data(), starts, widest - shortest + 1, least.data(), scratch.data(),
              [](std::uint64_t x, std::uint64_t y) { return std::min(x, y); });
  // Along a diagonal the rows grow: its first highest score is its candidate.
  long long diagonalBest = 0;
  std::size_t bestEnd = 0;
  for (std::size_t start = 0; start < starts; ++start) {
    const long long score =
        prefix[start + shortest] - (static_cast<long long>(least[start] >> 32) - keyOffset);
    if (score > diagonalBest) {
      diagonalBest = score;
      bestEnd = start;
    }
  }
  if (diagonalBest <= 0) return;
  const std::size_t t = bestEnd + shortest, begin = lowHalf - (least[bestEnd] & lowHalf);
  best.Offer(diagonalBest, firstRow + t - 1, firstColumn + t - 1, t - begin);
}
}  // namespace

int WordAlignScalar(const Sequence& s1, const Sequence& s2, const ScoreMatrix& matrix, unsigned minw,
                    unsigned maxw, unsigned& count) {
  count = 1;
  const std::size_t rows = s1.Length(), columns = s2.Length();
  if (minw == 0 || minw > maxw || rows < 2 || columns < 2) return 0;
  const std::size_t longest = std::min(rows, columns) - 1;
  if (minw > longest) return 0;
  const std::size_t shortest = minw, widest = std::min<std::size_t>(maxw, longest);

  const Scores scores(matrix);
  const bool keyed =
      longest < lowHalf && scores.largestMagnitude <= (keyOffset - 1) / static_cast<long long>(longest);
  BestWord best;
  std::vector<long long> prefix(longest + 1);  // the only allocations, with the table and the rows below
  std::vector<std::size_t> queue(keyed ? 0 : longest + 1);
  std::vector<std::uint64_t> keys(keyed ? longest + 1 : 0), least(keys.size()), scratch(keys.size());
  ForEachDiagonal(rows, columns, [&](std::size_t firstRow, std::size_t firstColumn, std::size_t length) {
    const int* rowCodes = s1.codes.data() + firstRow - 1;  // position t is (firstRow + t - 1, ...)
    const int* columnCodes = s2.codes.data() + firstColumn - 1;
    if (keyed) {
      DiagonalByKeys(rowCodes, columnCodes, firstRow, firstColumn, length, shortest, widest, scores, prefix,
                     keys, least, scratch, best);
    } else {
      DiagonalByQueue(rowCodes, columnCodes, firstRow, firstColumn, length, shortest, widest, scores, prefix,
                      queue, best);
    }
  });
  count = static_cast<unsigned>(best.length);
  if (best.score > std::numeric_limits<int>::max()) throw ScoreOutOfRange(best.score);
  return static_cast<int>(best.score);
}
