#ifndef VELLICOR_VELLICOR_PAIR_SPACE_H
#define VELLICOR_VELLICOR_PAIR_SPACE_H

// The pairs of a many-pairs run, in output order, without listing them: a
// position p in [0, Size()) stands for one (query, target) pair, rows
// (queries) in order and within a row the targets in order. Memory is linear
// in the number of records, whatever the number of pairs.
//
// All against all: the records of one file, pairs i < j (with `self` also
// i = j), so row i holds targets i+1.. (or i..) of the same records. Query
// against target: every query record against every target record.

#include <cstddef>
#include <cstdint>
#include <vector>

struct PairPosition {
  std::size_t query, target;  // record indices, 0-based
};

// Cell counts: the product of two lengths summed over every pair can overflow 64 bits.
__extension__ typedef unsigned __int128 CellCount;

class PairSpace {
 public:
  // `queryLengths` and `targetLengths` are the records' residue counts; for
  // all against all, pass the same lengths twice.
  static PairSpace AllAgainstAll(const std::vector<std::size_t>& lengths, bool self);
  static PairSpace QueryAgainstTarget(const std::vector<std::size_t>& queryLengths,
                                      const std::vector<std::size_t>& targetLengths);

  std::size_t Size() const { return rowStart.back(); }
  PairPosition At(std::size_t position) const;

  // The slice [begin, end) of positions of shard `index` (1-based) of
  // `count`: contiguous and disjoint, in order, together covering every
  // position, balanced by cells (the product of the two lengths), not by
  // pairs: shard k takes the pairs whose cells before them lie in
  // [(k-1)*C/count, k*C/count), C the cells of all pairs. So concatenating
  // the shards' outputs in shard order gives the unsharded output. With
  // `wholeRows` each bound moves on to the next row's start (the pairs whose
  // row starts in that range), so that a row is never split: a hit list
  // ranks a query's pairs together.
  struct Slice {
    std::size_t begin, end;
  };
  Slice Shard(unsigned index, unsigned count, bool wholeRows = false) const;

  // Cells of the pairs before `position`.
  CellCount CellsBefore(std::size_t position) const;

 private:
  PairSpace(std::vector<std::size_t> queryLengths, std::vector<std::size_t> targetLengths, bool triangle,
            bool self);
  std::size_t FirstTarget(std::size_t row) const;

  std::vector<std::size_t> queryLengths;
  std::vector<CellCount> targetPrefix;  // targetPrefix[j]: residues of targets 0..j-1
  std::vector<std::size_t> rowStart;    // first position of each row; back() = Size()
  std::vector<CellCount> rowCells;      // cells before each row; back() = all cells
  bool triangle, self;
};

#endif
