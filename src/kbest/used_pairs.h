#ifndef VELLICOR_KBEST_USED_PAIRS_H
#define VELLICOR_KBEST_USED_PAIRS_H

// The pairs (row, column) of the alignments already reported: no later
// alignment may align them again. Rows 1..rows; each row holds a list, so the
// memory is one entry per used pair plus one head per row.

#include <cstdint>
#include <vector>

class UsedPairs {
 public:
  // Every pair of rows 1..rows free; room for `expected` pairs.
  void Reset(long rows, long expected);
  bool IsFree(long row, long col) const;
  void Mark(long row, long col);  // std::bad_alloc past 2^31 - 1 pairs
  bool AnyInRow(long row) const { return heads[row] >= 0; }
  // Gives the storage back; Reset makes the object usable again.
  void Release();
  bool Released() const { return heads.capacity() == 0 && nodes.capacity() == 0; }

 private:
  struct Node {
    std::int32_t col;
    std::int32_t next;  // index in nodes, -1 ends the list
  };
  std::vector<std::int32_t> heads;  // rows + 1 list heads, -1 = empty; row 0 unused
  std::vector<Node> nodes;
};

#endif
