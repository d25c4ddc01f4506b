#ifndef VELLICOR_ALIGN_PARTITION_PARTITION_RECURRENCE_H
#define VELLICOR_ALIGN_PARTITION_PARTITION_RECURRENCE_H

// The recurrence of the local alignment partition function, in the order of
// xdouble operations that defines its result. For the cell (i, j):
//   match(i, j)      = w(i, j) * (1 + match + horizontal + vertical at (i-1, j-1))
//   horizontal(i, j) = open*match(i, j-1) + ext*horizontal(i, j-1) + open*vertical(i, j-1)
//   vertical(i, j)   = open*match(i-1, j) + ext*vertical(i-1, j)
//   Z                = 1 + sum of match over all cells, row by row
// with w the pair weights, open = exp(-(open + ext)/T) the weight of a gap's
// first letter and ext = exp(-ext/T) of each further one. The 1 in match
// starts an alignment at any pair; only match values reach Z, so alignments end
// at a pair; vertical has no horizontal term (the one-way gap rule).
//
// The xdouble sums are not associative: which term is dropped and where a
// product is normalised (operator* then operator+ on the borders, the fused
// AddProduct inside) fix the printed digits. The order below is the
// definition of the result; never reorder or "tidy" it. Two callers run it
// as it stands: SwPartitionFunctionReference, the plain kernel the fast
// ones are held to bit for bit, and the forward pass of the posteriors, so
// that their Z is the same number and a range error the same one, at the
// same cell.

#include <cstddef>
#include <utility>
#include <vector>

#include "align/dyn_cell.h"
#include "extended_range/xdouble.h"
#include "seqtools/boltzmann_weight.h"
#include "seqtools/sequence.h"

// The two gap weights every kernel computes before its table, in the order
// the result depends on.
struct PartitionGapWeights {
  xdouble open;  // exp(-(open + ext)/T): a gap's first letter
  xdouble ext;   // exp(-ext/T): each further one
};

inline PartitionGapWeights GapWeightsAt(double temperature, int open, int ext) {
  const double c = -(1.0 / temperature);
  // The penalties are summed as integers; in 64 bits so that no int pair can overflow.
  const double firstGap = static_cast<double>(static_cast<long long>(open) + ext);
  return {ExpToXdouble(firstGap * c), ExpToXdouble(static_cast<double>(ext) * c)};
}

// An inner cell: diag = (i-1, j-1), up = (i-1, j), left = (i, j-1).
inline DynCell<xdouble> PartitionCell(const DynCell<xdouble>& diag, const DynCell<xdouble>& up,
                                      const DynCell<xdouble>& left, const xdouble& pair, const xdouble& one,
                                      const PartitionGapWeights& gaps) {
  DynCell<xdouble> cell;
  cell.match = (((one + diag.match) + diag.horizontal) + diag.vertical) * pair;
  cell.horizontal = left.match * gaps.open;
  AddProduct(cell.horizontal, gaps.ext, left.horizontal);
  AddProduct(cell.horizontal, gaps.open, left.vertical);
  cell.vertical = up.match * gaps.open;
  AddProduct(cell.vertical, gaps.ext, up.vertical);
  return cell;
}

// Row 0 has nothing above: no vertical, and the horizontal sum uses plain
// normalised products.
inline DynCell<xdouble> PartitionFirstRowCell(const DynCell<xdouble>& left, const xdouble& pair,
                                              const PartitionGapWeights& gaps) {
  DynCell<xdouble> cell;
  cell.match = pair;
  cell.horizontal = (left.match * gaps.open + left.vertical * gaps.open) + left.horizontal * gaps.ext;
  return cell;
}

// Column 0 has nothing to the left: no horizontal.
inline DynCell<xdouble> PartitionFirstColumnCell(const DynCell<xdouble>& up, const xdouble& pair,
                                                 const PartitionGapWeights& gaps) {
  DynCell<xdouble> cell;
  cell.match = pair;
  cell.vertical = up.match * gaps.open + up.vertical * gaps.ext;
  return cell;
}

// The table of `first` (rows, its codes index the rows of `weights`) against
// `second` (columns, neither empty), one row at a time from row 0, and Z
// summed cell by cell in row order. The objects are not owned and must
// outlive the sweep; the alphabets are the caller's to check.
class PartitionForwardRows {
 public:
  using Cell = DynCell<xdouble>;

  PartitionForwardRows(const Sequence& first, const Sequence& second, const BoltzmannWeight& weights,
                       const PartitionGapWeights& gaps)
      : first_(first),
        second_(second),
        weights_(weights),
        gaps_(gaps),
        previousRow_(second.Length()),
        currentRow_(second.Length()) {}

  // Computes the next row (0, 1, ... up to m-1), adds its match values to z,
  // and returns its n cells, valid until the next call. Throws
  // XdoubleRangeError where a value leaves the range.
  const Cell* Next() {
    const std::size_t n = second_.Length();
    const int* __restrict column = second_.codes.data();
    const xdouble* __restrict pairWeight = weights_[first_.codes[row_]].values.data();
    Cell* __restrict cell = currentRow_.data();
    if (row_ == 0) {
      cell[0] = Cell();
      cell[0].match = pairWeight[column[0]];
      z = z + cell[0].match;
      for (std::size_t j = 1; j < n; ++j) {
        cell[j] = PartitionFirstRowCell(cell[j - 1], pairWeight[column[j]], gaps_);
        z = z + cell[j].match;
      }
    } else {
      const Cell* __restrict up = previousRow_.data();
      cell[0] = PartitionFirstColumnCell(up[0], pairWeight[column[0]], gaps_);
      z = z + cell[0].match;
      for (std::size_t j = 1; j < n; ++j) {
        cell[j] = PartitionCell(up[j - 1], up[j], cell[j - 1], pairWeight[column[j]], one_, gaps_);
        z = z + cell[j].match;
      }
    }
    ++row_;
    std::swap(previousRow_, currentRow_);  // swaps buffers, copies nothing
    return previousRow_.data();
  }

  xdouble z = xdouble(1.0);  // 1 + the match values of the rows computed so far

 private:
  const Sequence& first_;
  const Sequence& second_;
  const BoltzmannWeight& weights_;
  const PartitionGapWeights& gaps_;
  const xdouble one_ = xdouble(1.0);
  std::size_t row_ = 0;
  std::vector<Cell> previousRow_, currentRow_;
};

#endif
