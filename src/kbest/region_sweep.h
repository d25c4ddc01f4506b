#ifndef VELLICOR_KBEST_REGION_SWEEP_H
#define VELLICOR_KBEST_REGION_SWEEP_H

// The sweeps of the k-best engine over a rectangle of the matrix. Every cell
// carries, for its best score and for each gap run, one value with one point
// (the start point it came from); ties between values go to the larger point
// (row, then column), so no outcome depends on the order of a comparison.
//
// The forward pass recomputes a region with zero borders and offers every
// cell above the candidate list's threshold. Locate runs the reverse passes:
// from the box of the cells that offered the alignment just reported, it
// grows the region upward and leftward while alignments starting in the new
// rows or columns reach into it, and while a live candidate crosses it, and
// says whether the region must be recomputed.
//
// Owns its line vectors (one value per column and per row); one object per
// thread.

#include <cstdint>
#include <vector>

#include "kbest/candidate_list.h"
#include "kbest/run_inputs.h"
#include "kbest/used_pairs.h"

// A value with the point (start or end point) it came from.
struct ScoredPoint {
  long score;
  std::int32_t row, col;
};

// The better-point rule: the larger by score, then row, then column.
ScoredPoint Better(const ScoredPoint& kept, const ScoredPoint& offered);

class RegionSweep {
 public:
  // The forward kernels. Plain follows the recurrence value by value and
  // holds for any inputs; packed keeps each value and its point in one
  // 64-bit key and is the same sweep whenever PackedFits says so.
  enum class Kernel { plain, packed };

  // Line vectors for the inputs' rows and columns; picks the packed kernel
  // when it fits the inputs, unless `plainOnly`.
  void Reset(const RunInputs& inputs, bool plainOnly);
  Kernel Chosen() const { return chosen; }

  // Whether every value a sweep of these inputs can reach, shifted left by
  // the bits of a point, stays inside 61 bits. The packed kernel serves the
  // forward pass and the reverse passes of Locate alike.
  static bool PackedFits(const RunInputs& inputs);

  // Recomputes rows region.top+1..region.bottom and columns
  // region.left+1..region.right, row region.top and column region.left
  // being zero borders, and offers each cell above the list's threshold to
  // it with `capacity`. Forward uses the chosen kernel.
  void Forward(const RunInputs& inputs, const UsedPairs& used, CandidateList& list, const Region& region,
               long capacity);
  void ForwardPlain(const RunInputs& inputs, const UsedPairs& used, CandidateList& list, const Region& region,
                    long capacity);
  void ForwardPacked(const RunInputs& inputs, const UsedPairs& used, CandidateList& list,
                     const Region& region, long capacity);

  struct Located {
    Region region;   // to pass to Forward: its top row and left column are borders
    bool recompute;  // whether a value in it exceeds `threshold` or a candidate crosses it
  };
  // The reverse passes over `box` (1-based, inside the inputs) and its growth.
  Located Locate(const RunInputs& inputs, const UsedPairs& used, const CandidateList& list, Region box,
                 long threshold);

 private:
  struct LineCell {
    long row, col;
    bool free;
    long pairScore;
  };
  template <typename CellAt>
  bool ReverseLine(long from, long to, ScoredPoint edge, ScoredPoint corner,
                   std::vector<ScoredPoint>& lineScore, std::vector<ScoredPoint>& lineGap,
                   ScoredPoint& crossScore, ScoredPoint& crossGap, CellAt cellAt, bool& reaches);
  struct PackedCell {
    std::int64_t startKey;  // the fresh start (0, row, col)
    std::int64_t pairKey;   // the pair score as a key, or far below any key when used
  };
  template <typename CellAt>
  bool ReverseLinePacked(long from, long to, std::int64_t edge, std::int64_t corner,
                         std::int64_t* __restrict lineScore, std::int64_t* __restrict lineGap,
                         std::int64_t& crossScore, std::int64_t& crossGap, CellAt cellAt, bool& reaches);
  bool ReverseRow(long row, bool& reaches);
  // The packed kernel's parts (region_sweep_packed.cpp).
  void ResetPacked(const RunInputs& inputs);
  bool ReverseRowPacked(long row, bool& reaches);
  bool ReverseColumnPacked(long col, bool& reaches);
  void StartReversePacked();  // the row below the box, as Locate begins
  bool ReverseColumn(long col, bool& reaches);
  bool Passes(const ScoredPoint& point) const { return point.row > limitRow && point.col > limitCol; }

  std::vector<ScoredPoint> rowScore, rowGapScore;  // per column, carried along rows
  std::vector<ScoredPoint> colScore, colGapScore;  // per row, carried down a column
  std::vector<std::int64_t> rowKey, rowGapKey;     // the packed kernel's rows
  std::vector<std::int64_t> colKey, colGapKey;     // and columns
  // The used pairs of the line being swept, by column of a row and by row of
  // a column; all clear between lines.
  std::vector<unsigned char> usedInRow, usedInColumn;
  Kernel chosen = Kernel::plain;
  int colBits = 0, pointBits = 0;  // of the packed key: score, row, column from the top

  // Locate's state, valid during one call.
  const RunInputs* in = nullptr;
  const UsedPairs* usedPairs = nullptr;
  Region area;
  long limitRow = 0, limitCol = 0;
  long offerAbove = 0;
  bool recompute = false;
};

#endif
