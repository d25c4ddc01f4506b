// Local alignment partition function. For the cell (i, j):
//   match(i, j)      = w(i, j) * (1 + match + horizontal + vertical at (i-1, j-1))
//   horizontal(i, j) = open*match(i, j-1) + ext*horizontal(i, j-1) + open*vertical(i, j-1)
//   vertical(i, j)   = open*match(i-1, j) + ext*vertical(i-1, j)
//   Z                = 1 + sum of match over all cells
// with w the pair weights, open = exp(-(open + ext)/T) the weight of a gap's
// first letter and ext = exp(-ext/T) of each further one. The 1 in match
// starts an alignment at any pair; only match values reach Z, so alignments end
// at a pair; vertical has no horizontal term (the one-way gap rule).
//
// The xdouble sums are not associative: which term is dropped and where a
// product is normalised (operator* then operator+ on the borders, the fused
// AddProduct inside) fix the printed digits. The order below is the
// definition of the result; never reorder or "tidy" it. This is the plain
// form, with the general xdouble operations: the tests hold the fast kernel
// of partition_function.cpp to it, bit for bit.

#include <utility>

#include "align/partition/internal/partition_gap_weights.h"
#include "align/partition/partition_function.h"

namespace {

using Cell = DynCell<xdouble>;

// diag = (i-1, j-1), up = (i-1, j), left = (i, j-1).
inline Cell NextCell(const Cell& diag, const Cell& up, const Cell& left, const xdouble& pair,
                     const xdouble& one, const xdouble& openWeight, const xdouble& extWeight) {
  Cell cell;
  cell.match = (((one + diag.match) + diag.horizontal) + diag.vertical) * pair;
  cell.horizontal = left.match * openWeight;
  AddProduct(cell.horizontal, extWeight, left.horizontal);
  AddProduct(cell.horizontal, openWeight, left.vertical);
  cell.vertical = up.match * openWeight;
  AddProduct(cell.vertical, extWeight, up.vertical);
  return cell;
}

// Row 0 has nothing above: no vertical, and the horizontal sum uses plain
// normalised products.
inline Cell FirstRowCell(const Cell& left, const xdouble& pair, const xdouble& openWeight,
                         const xdouble& extWeight) {
  Cell cell;
  cell.match = pair;
  cell.horizontal = (left.match * openWeight + left.vertical * openWeight) + left.horizontal * extWeight;
  return cell;
}

// Column 0 has nothing to the left: no horizontal.
inline Cell FirstColumnCell(const Cell& up, const xdouble& pair, const xdouble& openWeight,
                            const xdouble& extWeight) {
  Cell cell;
  cell.match = pair;
  cell.vertical = up.match * openWeight + up.vertical * extWeight;
  return cell;
}

}  // namespace

double SwPartitionFunctionReference(const Sequence& first, const Sequence& second,
                                    const BoltzmannWeight& weights, int open, int ext) {
  weights.CheckAxes(first.GetAlphabet(), second.GetAlphabet());
  const std::size_t m = first.Length();
  const std::size_t n = second.Length();
  if (m == 0 || n == 0) return 0.0;  // T*ln 1: only the empty alignment

  const double temperature = weights.temperature;
  const PartitionGapWeights gaps = GapWeightsAt(temperature, open, ext);
  const xdouble& openWeight = gaps.open;
  const xdouble& extWeight = gaps.ext;
  const xdouble one(1.0);
  xdouble z(1.0);

  std::vector<Cell> previousRow(n), currentRow(n);
  const int* __restrict column = second.codes.data();

  {
    const xdouble* __restrict pairWeight = weights[first.codes[0]].values.data();
    Cell* __restrict cell = currentRow.data();
    cell[0] = Cell();
    cell[0].match = pairWeight[column[0]];
    z = z + cell[0].match;
    for (std::size_t j = 1; j < n; ++j) {
      cell[j] = FirstRowCell(cell[j - 1], pairWeight[column[j]], openWeight, extWeight);
      z = z + cell[j].match;
    }
  }
  for (std::size_t i = 1; i < m; ++i) {
    std::swap(previousRow, currentRow);  // swaps buffers, copies nothing
    const xdouble* __restrict pairWeight = weights[first.codes[i]].values.data();
    const Cell* __restrict up = previousRow.data();
    Cell* __restrict cell = currentRow.data();
    cell[0] = FirstColumnCell(up[0], pairWeight[column[0]], openWeight, extWeight);
    z = z + cell[0].match;
    for (std::size_t j = 1; j < n; ++j) {
      cell[j] = NextCell(up[j - 1], up[j], cell[j - 1], pairWeight[column[j]], one, openWeight, extWeight);
      z = z + cell[j].match;
    }
  }
  return temperature * log(z);
}
