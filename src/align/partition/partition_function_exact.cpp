// The local alignment partition function: the recurrence and the order of its
// xdouble operations are those of partition_recurrence.h, which
// defines the result. Two things make this kernel faster without changing a
// bit of it:
// - every weight is positive (an exponential) and every value of the table a
//   sum of products of weights, so the operations are the positive forms of
//   xdouble_positive.h, which skip the sign tests and the normalising loops;
// - the cell to the left and the one above-left stay in locals from one
//   column to the next instead of being read back from the rows;
// - where the terms of each sum of a cell share one exponent (neighbouring
//   cells mostly do, at any temperature) and every intermediate mantissa stays
//   in the normal range [2^-36, 2^36], each positive operation is exactly the
//   double operation on the mantissas (equal exponents: the plain sum; no
//   scaling; a zero operand adds 0 exactly; the 1 that starts an alignment is
//   added as 1 or 2^-72 or dropped, by the diagonal's exponent), so the cell
//   is computed so, tested once, and only a cell that fails the test is
//   computed again with the xdouble operations.

#include <cstdint>
#include <utility>

#include "align/partition/partition_function.h"
#include "align/partition/partition_recurrence.h"
#include "extended_range/xdouble_positive.h"

double SwPartitionFunctionExact(const Sequence& first, const Sequence& second, const BoltzmannWeight& weights,
                                int open, int ext, PartitionWorkspace& workspace) {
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
  const double openMantissa = openWeight.mantissa, extend = extWeight.mantissa;
  const std::int32_t openExponent = openWeight.exponent, extExponent = extWeight.exponent;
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
      const xdouble& pair = pairWeight[column[j]];
      Cell next;
      // The plain form of the cell: the terms of each sum share one exponent
      // (a zero term, exponent 0, adds 0.0 where it passes), the diagonal's
      // at least 0 so that the 1 is added as 1 (exponent 0), as 2^-72 (1) or
      // dropped (2 or more), and no mantissa leaves [2^-36, 2^36].
      const std::int32_t diagExponent = diag.match.exponent;
      const std::int32_t horizontalExponent = left.match.exponent + openExponent;
      const std::int32_t verticalExponent = above.match.exponent + openExponent;
      const std::int32_t matchExponent = diagExponent + pair.exponent;
      const bool allZero =
          (diag.match.exponent | diag.horizontal.exponent | diag.vertical.exponent | pair.exponent |
           left.match.exponent | left.horizontal.exponent | left.vertical.exponent | above.match.exponent |
           above.vertical.exponent | openExponent | extExponent) == 0;
      if (allZero ||
          ((diag.horizontal.exponent == diagExponent) & (diag.vertical.exponent == diagExponent) &
           (diagExponent >= 0) & (left.horizontal.exponent + extExponent == horizontalExponent) &
           (left.vertical.exponent + openExponent == horizontalExponent) &
           (above.vertical.exponent + extExponent == verticalExponent) &
           (matchExponent < xdouble::exponentLimit) & (horizontalExponent < xdouble::exponentLimit) &
           (horizontalExponent > -xdouble::exponentLimit) & (verticalExponent < xdouble::exponentLimit) &
           (verticalExponent > -xdouble::exponentLimit))) {
        // The mantissas, in the order of the operations below. The left and
        // upper match values are never zero here (a pair weight times at least 1).
        const double oneTerm = diagExponent == 0 ? 1.0 : diagExponent == 1 ? xdouble::inverseBase : 0.0;
        const double sum =
            ((oneTerm + diag.match.mantissa) + diag.horizontal.mantissa) + diag.vertical.mantissa;
        const double match = sum * pair.mantissa;
        const double horizontalFirst = left.match.mantissa * openMantissa;
        const double horizontal =
            (horizontalFirst + extend * left.horizontal.mantissa) + openMantissa * left.vertical.mantissa;
        const double verticalFirst = above.match.mantissa * openMantissa;
        const double vertical = verticalFirst + extend * above.vertical.mantissa;
        constexpr double low = xdouble::inverseHalfBound, high = xdouble::halfBound;
        if ((sum <= high) & (match >= low) & (match <= high) & (horizontalFirst >= low) &
            (horizontal <= high) & (verticalFirst >= low) & (vertical <= high)) {
          next.match.mantissa = match;
          next.match.exponent = matchExponent;
          next.horizontal.mantissa = horizontal;
          next.horizontal.exponent = horizontalExponent;
          next.vertical.mantissa = vertical;
          next.vertical.exponent = verticalExponent;
          cell[j] = next;
          z = PositiveSum(z, next.match);
          left = next;
          diag = above;
          continue;
        }
      }
      next.match = PositiveProduct(
          PositiveSum(PositiveSum(PositiveSum(one, diag.match), diag.horizontal), diag.vertical), pair);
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

double SwPartitionFunctionExact(const Sequence& first, const Sequence& second, const BoltzmannWeight& weights,
                                int open, int ext) {
  PartitionWorkspace workspace;
  return SwPartitionFunctionExact(first, second, weights, open, ext, workspace);
}
