/*
 * Turns the pair space into prefix sums over the record lengths, so that pairs and cell counts are
 * found by search instead of by listing. The constructor fills the row tables once and the other
 * methods only read them. At() searches rowStart for the row of a position, CellsBefore() adds the
 * part of that row before the pair to rowCells, and Shard() bisects over CellsBefore().
 */
#include "vellicor/pair_space.h"

#include <algorithm>
#include <utility>

PairSpace::PairSpace(std::vector<std::size_t> queries, std::vector<std::size_t> targets, bool isTriangle,
                     bool withSelf)
    : queryLengths(std::move(queries)), triangle(isTriangle), self(withSelf) {
  targetPrefix.assign(targets.size() + 1, 0);
  for (std::size_t j = 0; j < targets.size(); ++j) targetPrefix[j + 1] = targetPrefix[j] + targets[j];
  rowStart.assign(queryLengths.size() + 1, 0);
  rowCells.assign(queryLengths.size() + 1, 0);
  for (std::size_t i = 0; i < queryLengths.size(); ++i) {
    // Lengths {5, 0, 7} without self: the rows hold 2, 1 and 0 pairs, rowStart is {0, 2, 3, 3} and
    // rowCells {0, 35, 35, 35}.
    const std::size_t first = std::min(FirstTarget(i), targets.size());
    rowStart[i + 1] = rowStart[i] + (targets.size() - first);
    rowCells[i + 1] = rowCells[i] + queryLengths[i] * (targetPrefix.back() - targetPrefix[first]);
  }
}

PairSpace PairSpace::AllAgainstAll(const std::vector<std::size_t>& lengths, bool self) {
  return PairSpace(lengths, lengths, true, self);
}

PairSpace PairSpace::QueryAgainstTarget(const std::vector<std::size_t>& queryLengths,
                                        const std::vector<std::size_t>& targetLengths) {
  return PairSpace(queryLengths, targetLengths, false, false);
}

std::size_t PairSpace::FirstTarget(std::size_t row) const {
  if (!triangle) return 0;
  return self ? row : row + 1;
}

PairPosition PairSpace::At(std::size_t position) const {
  // The last row starting at or before `position` that is not empty.
  const auto next = std::upper_bound(rowStart.begin(), rowStart.end(), position);
  // An empty row shares its start with the next one and upper_bound passes both, so the row found
  // holds the pair. `position` must be below Size().
  const auto row = static_cast<std::size_t>(next - rowStart.begin()) - 1;
  return {row, FirstTarget(row) + (position - rowStart[row])};
}

CellCount PairSpace::CellsBefore(std::size_t position) const {
  if (position >= Size()) return rowCells.back();
  const PairPosition pair = At(position);
  return rowCells[pair.query] +
         queryLengths[pair.query] * (targetPrefix[pair.target] - targetPrefix[FirstTarget(pair.query)]);
}

PairSpace::Slice PairSpace::Shard(unsigned index, unsigned count, bool wholeRows) const {
  const CellCount total = rowCells.back();
  // The first position whose cells before it reach `bound`.
  const auto firstReaching = [&](CellCount bound) {
    std::size_t low = 0, high = Size();
    while (low < high) {
      const std::size_t middle = low + (high - low) / 2;
      if (CellsBefore(middle) >= bound) {
        high = middle;
      } else {
        low = middle + 1;
      }
    }
    // rowStart ends with Size(), so a bound inside the last row moves to the very end.
    if (!wholeRows) return low;
    // The first row start at or after `low`.
    return *std::lower_bound(rowStart.begin(), rowStart.end(), low);
  };
  const auto boundOf = [&](unsigned k) { return total * k / count; };
  const std::size_t begin = index == 1 ? 0 : firstReaching(boundOf(index - 1));
  // The last shard ends at Size() outright: trailing pairs of zero cells lie after the first
  // position that reaches the total.
  const std::size_t end = index == count ? Size() : firstReaching(boundOf(index));
  return {begin, std::max(begin, end)};
}
