// The local alignment partition function: the recurrence and the order of its
// xdouble operations are those of partition_function_reference.cpp, which
// defines the result. Two things make this kernel faster without changing a
// bit of it:
// - every weight is positive (an exponential) and every value of the table a
//   sum of products of weights, so the operations are the positive forms of
//   xdouble_positive.h, which skip the sign tests and the normalising loops;
// - the cell to the left and the one above-left stay in locals from one
//   column to the next instead of being read back from the rows.

#include "align/partition_function.h"

#include <utility>

#include "align/partition_gap_weights.h"
#include "extended_range/xdouble_positive.h"

double SwPartitionFunctionForward(const Sequence& first, const Sequence& second,
                                  const BoltzmannWeight& weights, int open, int ext,
                                  PartitionWorkspace& workspace) {
  using Cell = DynCell<xdouble>;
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

  std::vector<Cell>& previousRow = workspace.previous;
  std::vector<Cell>& currentRow = workspace.current;
  previousRow.resize(n);  // keeps the capacity of earlier calls
  currentRow.resize(n);
  const int* __restrict column = second.codes.data();

  {
    // Row 0: no vertical; the horizontal sum of plain products.
    const xdouble* __restrict pairWeight = weights[first.codes[0]].values.data();
    Cell* __restrict cell = currentRow.data();
    Cell left;
    left.match = pairWeight[column[0]];
    cell[0] = left;
    z = PositiveSum(z, left.match);
    for (std::size_t j = 1; j < n; ++j) {
      Cell next;
      next.match = pairWeight[column[j]];
      next.horizontal = PositiveSum(
          PositiveSum(PositiveProduct(left.match, openWeight), PositiveProduct(left.vertical, openWeight)),
          PositiveProduct(left.horizontal, extWeight));
      cell[j] = next;
      z = PositiveSum(z, next.match);
      left = next;
    }
  }
  for (std::size_t i = 1; i < m; ++i) {
    std::swap(previousRow, currentRow);  // swaps buffers, copies nothing
    const xdouble* __restrict pairWeight = weights[first.codes[i]].values.data();
    const Cell* __restrict up = previousRow.data();
    Cell* __restrict cell = currentRow.data();
    // Column 0: no horizontal.
    Cell left;
    left.match = pairWeight[column[0]];
    left.vertical =
        PositiveSum(PositiveProduct(up[0].match, openWeight), PositiveProduct(up[0].vertical, extWeight));
    cell[0] = left;
    z = PositiveSum(z, left.match);
    Cell diag = up[0];
    for (std::size_t j = 1; j < n; ++j) {
      const Cell above = up[j];
      Cell next;
      next.match = PositiveProduct(
          PositiveSum(PositiveSum(PositiveSum(one, diag.match), diag.horizontal), diag.vertical),
          pairWeight[column[j]]);
      next.horizontal = PositiveProduct(left.match, openWeight);
      AddPositiveProduct(next.horizontal, extWeight, left.horizontal);
      AddPositiveProduct(next.horizontal, openWeight, left.vertical);
      next.vertical = PositiveProduct(above.match, openWeight);
      AddPositiveProduct(next.vertical, extWeight, above.vertical);
      cell[j] = next;
      z = PositiveSum(z, next.match);
      left = next;
      diag = above;
    }
  }
  return temperature * log(z);
}

double SwPartitionFunctionForward(const Sequence& first, const Sequence& second,
                                  const BoltzmannWeight& weights, int open, int ext) {
  PartitionWorkspace workspace;
  return SwPartitionFunctionForward(first, second, weights, open, ext, workspace);
}
