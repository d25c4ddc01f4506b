#include "posterior/posterior.h"

#include <cmath>
#include <limits>
#include <ostream>
#include <sstream>
#include <utility>

#include "align/dyn_cell.h"
#include "align/partition_gap_weights.h"

namespace {

using Cell = DynCell<xdouble>;

constexpr std::uint64_t mebibyte = std::uint64_t{1} << 20;

// The forward pass keeps each match value as the table's double (its
// mantissa) and one exponent beside it: 12 bytes a cell at the peak.
constexpr std::uint64_t bytesPerCell = sizeof(double) + sizeof(std::int32_t);

// The forward cells, in the order of SwPartitionFunctionReference: the same
// operations give the same Z and the same range errors. diag = (i-1, j-1),
// up = (i-1, j), left = (i, j-1).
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

inline Cell FirstRowCell(const Cell& left, const xdouble& pair, const xdouble& openWeight,
                         const xdouble& extWeight) {
  Cell cell;
  cell.match = pair;
  cell.horizontal = (left.match * openWeight + left.vertical * openWeight) + left.horizontal * extWeight;
  return cell;
}

inline Cell FirstColumnCell(const Cell& up, const xdouble& pair, const xdouble& openWeight,
                            const xdouble& extWeight) {
  Cell cell;
  cell.match = pair;
  cell.vertical = up.match * openWeight + up.vertical * extWeight;
  return cell;
}

// Keeps a forward match value: the mantissa in the table, the exponent beside it.
inline void Keep(const xdouble& value, double& mantissa, std::int32_t& exponent) {
  mantissa = value.mantissa;
  exponent = value.exponent;
}

// Fills mantissas/exponents with the forward match values, row-major, and
// returns Z = 1 + their sum.
xdouble ForwardPass(const Sequence& first, const Sequence& second, const BoltzmannWeight& weights,
                    const PartitionGapWeights& gaps, double* mantissas, std::int32_t* exponents) {
  const std::size_t m = first.Length();
  const std::size_t n = second.Length();
  const xdouble& openWeight = gaps.open;
  const xdouble& extWeight = gaps.ext;
  const xdouble one(1.0);
  xdouble z(1.0);
  std::vector<Cell> previousRow(n), currentRow(n);
  const int* column = second.codes.data();
  {
    const xdouble* pairWeight = weights[first.codes[0]].values.data();
    Cell* cell = currentRow.data();
    cell[0] = Cell();
    cell[0].match = pairWeight[column[0]];
    z = z + cell[0].match;
    Keep(cell[0].match, mantissas[0], exponents[0]);
    for (std::size_t j = 1; j < n; ++j) {
      cell[j] = FirstRowCell(cell[j - 1], pairWeight[column[j]], openWeight, extWeight);
      z = z + cell[j].match;
      Keep(cell[j].match, mantissas[j], exponents[j]);
    }
  }
  for (std::size_t i = 1; i < m; ++i) {
    std::swap(previousRow, currentRow);
    const xdouble* pairWeight = weights[first.codes[i]].values.data();
    const Cell* up = previousRow.data();
    Cell* cell = currentRow.data();
    double* rowMantissa = mantissas + i * n;
    std::int32_t* rowExponent = exponents + i * n;
    cell[0] = FirstColumnCell(up[0], pairWeight[column[0]], openWeight, extWeight);
    z = z + cell[0].match;
    Keep(cell[0].match, rowMantissa[0], rowExponent[0]);
    for (std::size_t j = 1; j < n; ++j) {
      cell[j] = NextCell(up[j - 1], up[j], cell[j - 1], pairWeight[column[j]], one, openWeight, extWeight);
      z = z + cell[j].match;
      Keep(cell[j].match, rowMantissa[j], rowExponent[j]);
    }
  }
  return z;
}

// forward * backward / z as a double: the mantissas multiply within
// [2^-72, 2^72], so only the exponent can take the value out of range, and a
// quotient far below the least double is 0.
inline double Quotient(double forwardMantissa, std::int32_t forwardExponent, const xdouble& backward,
                       const xdouble& z) {
  const std::int64_t exponent =
      static_cast<std::int64_t>(forwardExponent) + backward.exponent - static_cast<std::int64_t>(z.exponent);
  if (exponent < -17) return 0.0;  // at most 2^(108 - 72*17): below every double
  const double ratio = (forwardMantissa * backward.mantissa) / z.mantissa;
  return std::ldexp(ratio, static_cast<int>(exponent) * 72);
}

// The backward pass: for each cell, the weight of every way to finish an
// alignment from each state there (ending at once counts 1 from the match
// state). From a match at (i, j) an alignment may end, pair (i+1, j+1), or
// open a gap either way; a vertical run may extend, turn horizontal or close
// with a pair; a horizontal run may only extend or close. Each forward match
// value in the table is replaced by its posterior, and the row and column
// sums are accumulated.
void BackwardPass(const Sequence& first, const Sequence& second, const BoltzmannWeight& weights,
                  const PartitionGapWeights& gaps, const xdouble& z, const std::int32_t* exponents,
                  PosteriorTable& table) {
  const std::size_t m = first.Length();
  const std::size_t n = second.Length();
  const xdouble& openWeight = gaps.open;
  const xdouble& extWeight = gaps.ext;
  const xdouble one(1.0);
  // Column n of both rows, and all of the row below the last, stay zero.
  std::vector<Cell> belowRow(n + 1), currentRow(n + 1);
  const int* column = second.codes.data();
  double* columnSums = table.secondAligned.data();
  for (std::size_t i = m; i-- > 0;) {
    const xdouble* belowPairWeight = i + 1 < m ? weights[first.codes[i + 1]].values.data() : nullptr;
    const Cell* below = belowRow.data();
    Cell* cell = currentRow.data();
    double* rowProbability = table.probability.data() + i * n;
    const std::int32_t* rowExponent = exponents + i * n;
    double rowSum = 0.0;
    for (std::size_t j = n; j-- > 0;) {
      xdouble closing;  // pair (i+1, j+1) and what follows it
      if (belowPairWeight != nullptr && j + 1 < n)
        closing = belowPairWeight[column[j + 1]] * below[j + 1].match;
      const Cell& right = cell[j + 1];
      Cell next;
      next.match = one + closing;
      AddProduct(next.match, openWeight, right.horizontal);
      AddProduct(next.match, openWeight, below[j].vertical);
      next.horizontal = closing;
      AddProduct(next.horizontal, extWeight, right.horizontal);
      next.vertical = closing;
      AddProduct(next.vertical, extWeight, below[j].vertical);
      AddProduct(next.vertical, openWeight, right.horizontal);
      cell[j] = next;
      const double probability = Quotient(rowProbability[j], rowExponent[j], next.match, z);
      rowProbability[j] = probability;
      rowSum += probability;
      columnSums[j] += probability;
    }
    table.firstAligned[i] = rowSum;
    std::swap(belowRow, currentRow);
  }
}

}  // namespace

PosteriorTooLarge::PosteriorTooLarge(std::size_t rows, std::size_t columns, std::uint64_t limitBytes) {
  const std::uint64_t bytes = PosteriorBytes(rows, columns);
  std::stringstream text;
  text << "vellicor: posteriors of " << rows << " x " << columns << " residues need "
       << (bytes / mebibyte + (bytes % mebibyte != 0 ? 1 : 0)) << " MiB, more than the "
       << limitBytes / mebibyte << " MiB allowed";
  SetMessage(text);
}

std::uint64_t PosteriorBytes(std::size_t rows, std::size_t columns) {
  constexpr std::uint64_t most = std::numeric_limits<std::uint64_t>::max();
  const std::uint64_t m = rows, n = columns;
  // Two rows of cells for a pass, the two per-letter sums.
  const std::uint64_t rowCost = 2 * sizeof(Cell) + 2 * sizeof(double);
  if (n != 0 && m > most / n / (bytesPerCell + rowCost)) return most;
  return m * n * bytesPerCell + (m + n + 2) * rowCost;
}

PosteriorTable ComputePosteriors(const Sequence& first, const Sequence& second,
                                 const BoltzmannWeight& weights, int open, int ext,
                                 std::uint64_t limitBytes) {
  weights.CheckAxes(first.GetAlphabet(), second.GetAlphabet());
  const std::size_t m = first.Length();
  const std::size_t n = second.Length();
  if (PosteriorBytes(m, n) > limitBytes) throw PosteriorTooLarge(m, n, limitBytes);
  PosteriorTable table;
  table.rows = m;
  table.columns = n;
  table.temperature = weights.temperature;
  if (m == 0 || n == 0) return table;  // only the empty alignment

  const PartitionGapWeights gaps = GapWeightsAt(weights.temperature, open, ext);
  table.probability.resize(m * n);
  table.firstAligned.assign(m, 0.0);
  table.secondAligned.assign(n, 0.0);
  {
    std::vector<std::int32_t> exponents(m * n);
    table.z = ForwardPass(first, second, weights, gaps, table.probability.data(), exponents.data());
    BackwardPass(first, second, weights, gaps, table.z, exponents.data(), table);
  }
  table.logZ = log(table.z);
  double total = 0.0;
  for (const double rowSum : table.firstAligned) total += rowSum;
  table.expectedPairs = total;
  return table;
}

void WritePosteriorTsv(std::ostream& stream, const PosteriorTable& table, const Sequence& first,
                       const Sequence& second, double minProbability) {
  const std::streamsize oldPrecision = stream.precision(6);
  const std::ios_base::fmtflags oldFlags = stream.flags(std::ios_base::dec | std::ios_base::skipws);
  const Alphabet& firstAlphabet = first.GetAlphabet();
  const Alphabet& secondAlphabet = second.GetAlphabet();
  stream << "i\tj\tfirst\tsecond\tprobability\n";
  for (std::size_t i = 0; i < table.rows; ++i) {
    for (std::size_t j = 0; j < table.columns; ++j) {
      const double probability = table.At(i, j);
      if (!(probability >= minProbability)) continue;
      stream << i + 1 << '\t' << j + 1 << '\t' << firstAlphabet.Letter(first.codes[i]) << '\t'
             << secondAlphabet.Letter(second.codes[j]) << '\t' << probability << '\n';
    }
  }
  stream.flags(oldFlags);
  stream.precision(oldPrecision);
}
