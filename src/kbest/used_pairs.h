#ifndef VELLICOR_KBEST_USED_PAIRS_H
#define VELLICOR_KBEST_USED_PAIRS_H

// The pairs (row, column) of the alignments already reported: no later
// alignment may align them again. Rows 1..rows, columns 1..cols; each row and
// each column holds a list, so the memory is one entry per used pair plus one
// head per row and per column.

#include <cstdint>
#include <vector>

class UsedPairs {
 public:
  // Every pair free; room for `expected` pairs.
  void Reset(long rows, long cols, long expected);
  bool IsFree(long row, long col) const;
  void Mark(long row, long col);  // std::bad_alloc past 2^31 - 1 pairs
  bool AnyInRow(long row) const { return rowHeads[row] >= 0; }

  // Calls visit(col) for each used pair of `row`, visit(row) for each of
  // `col`, latest first.
  template <typename Visit>
  void ForEachInRow(long row, Visit visit) const {
    for (std::int32_t node = rowHeads[row]; node >= 0; node = nodes[node].nextInRow) visit(nodes[node].col);
  }
  template <typename Visit>
  void ForEachInColumn(long col, Visit visit) const {
    for (std::int32_t node = colHeads[col]; node >= 0; node = nodes[node].nextInColumn)
      visit(nodes[node].row);
  }

  // Gives the storage back; Reset makes the object usable again.
  void Release();
  bool Released() const {
    return rowHeads.capacity() == 0 && colHeads.capacity() == 0 && nodes.capacity() == 0;
  }

 private:
  struct Node {
    std::int32_t row, col;
    std::int32_t nextInRow, nextInColumn;  // indices in nodes, -1 ends a list
  };
  std::vector<std::int32_t> rowHeads;  // rows + 1 list heads, -1 = empty; row 0 unused
  std::vector<std::int32_t> colHeads;  // cols + 1, likewise
  std::vector<Node> nodes;
};

#endif
