/*
 * Stores each marked pair as one node threaded into two linked lists, one per row and one per
 * column, with the links held as vector indices so that they survive growth of the node vector.
 */
#include "kbest/used_pairs.h"

#include <limits>
#include <new>

void UsedPairs::Reset(long rows, long cols, long expected) {
  rowHeads.assign(static_cast<std::size_t>(rows + 1), -1);
  colHeads.assign(static_cast<std::size_t>(cols + 1), -1);
  nodes.clear();
  nodes.reserve(static_cast<std::size_t>(expected));
}

bool UsedPairs::IsFree(long row, long col) const {
  // Only this row's list is walked, so the cost follows the used pairs of the row, not all of
  // them.
  for (std::int32_t node = rowHeads[row]; node >= 0; node = nodes[node].nextInRow)
    if (nodes[node].col == col) return false;
  return true;
}

void UsedPairs::Mark(long row, long col) {
  // The lists index their entries in 32 bits: past that, memory is what ran out.
  if (nodes.size() >= static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
    throw std::bad_alloc();
  // The node copies both old heads as its links before the next statement overwrites them; in the
  // other order it would link to itself and a walk would not end.
  nodes.push_back(
      Node{static_cast<std::int32_t>(row), static_cast<std::int32_t>(col), rowHeads[row], colHeads[col]});
  rowHeads[row] = colHeads[col] = static_cast<std::int32_t>(nodes.size() - 1);
}

void UsedPairs::Release() {
  // Swapping with an empty temporary gives the memory back; clear() would keep the capacity, which
  // Released() checks.
  std::vector<std::int32_t>().swap(rowHeads);
  std::vector<std::int32_t>().swap(colHeads);
  std::vector<Node>().swap(nodes);
}
