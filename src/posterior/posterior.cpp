#include "posterior/posterior.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <ostream>
#include <sstream>
#include <utility>

#include "align/partition/partition_recurrence.h"

namespace {

using Cell = DynCell<xdouble>;

constexpr std::uint64_t mebibyte = std::uint64_t{1} << 20;

// The full table keeps each forward match value as the table's double (its
// mantissa) and one exponent beside it: 12 bytes a cell at the peak.
constexpr std::uint64_t bytesPerCell = sizeof(double) + sizeof(std::int32_t);

// The backward sweep: for each cell, the weight of every way to finish an
// alignment from each state there (ending at once counts 1 from the match
// state). From a match at (i, j) an alignment may end, pair (i+1, j+1), or
// open a gap either way; a vertical run may extend, turn horizontal or close
// with a pair; a horizontal run may only extend or close. Rows run upwards
// from the one above `startRow`, whose n + 1 cells (the last zero)
// `startBelow` gives, or nothing when startRow is m: beyond the table.
class BackwardSweep {
 public:
  BackwardSweep(const Sequence& first, const Sequence& second, const BoltzmannWeight& weights,
                const PartitionGapWeights& gaps, std::size_t startRow, const Cell* startBelow)
      : first_(first),
        second_(second),
        weights_(weights),
        gaps_(gaps),
        row_(startRow),
        belowRow_(second.Length() + 1),
        currentRow_(second.Length() + 1) {
    if (startBelow != nullptr) std::copy(startBelow, startBelow + second.Length() + 1, belowRow_.begin());
  }

  // Computes the row above the last one (startRow - 1 first) and returns its
  // n + 1 cells, valid until the next call.
  const Cell* Next() {
    const std::size_t m = first_.Length();
    const std::size_t n = second_.Length();
    const xdouble& openWeight = gaps_.open;
    const xdouble& extWeight = gaps_.ext;
    const int* column = second_.codes.data();
    const std::size_t i = --row_;
    const xdouble* belowPairWeight = i + 1 < m ? weights_[first_.codes[i + 1]].values.data() : nullptr;
    const Cell* below = belowRow_.data();
    Cell* cell = currentRow_.data();
    for (std::size_t j = n; j-- > 0;) {
      xdouble closing;  // pair (i+1, j+1) and what follows it
      if (belowPairWeight != nullptr && j + 1 < n)
        closing = belowPairWeight[column[j + 1]] * below[j + 1].match;
      const Cell& right = cell[j + 1];
      Cell next;
      next.match = one_ + closing;
      AddProduct(next.match, openWeight, right.horizontal);
      AddProduct(next.match, openWeight, below[j].vertical);
      next.horizontal = closing;
      AddProduct(next.horizontal, extWeight, right.horizontal);
      next.vertical = closing;
      AddProduct(next.vertical, extWeight, below[j].vertical);
      AddProduct(next.vertical, openWeight, right.horizontal);
      cell[j] = next;
    }
    std::swap(belowRow_, currentRow_);
    return belowRow_.data();
  }

 private:
  const Sequence& first_;
  const Sequence& second_;
  const BoltzmannWeight& weights_;
  const PartitionGapWeights& gaps_;
  const xdouble one_ = xdouble(1.0);
  std::size_t row_;
  std::vector<Cell> belowRow_, currentRow_;  // column n of both stays zero
};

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

void StartSummary(PosteriorTable& table, std::size_t m, std::size_t n, double temperature) {
  table.rows = m;
  table.columns = n;
  table.temperature = temperature;
  table.firstAligned.assign(m, 0.0);
  table.secondAligned.assign(n, 0.0);
}

// Row i's sum (its cells from the last to the first) and its share of the
// column sums.
void AddToSums(PosteriorTable& table, std::size_t i, const double* row) {
  double rowSum = 0.0;
  for (std::size_t j = table.columns; j-- > 0;) {
    rowSum += row[j];
    table.secondAligned[j] += row[j];
  }
  table.firstAligned[i] = rowSum;
}

void FinishSummary(PosteriorTable& table, const xdouble& z) {
  table.z = z;
  table.logZ = log(z);
  double total = 0.0;
  for (const double rowSum : table.firstAligned) total += rowSum;
  table.expectedPairs = total;
}

// The streamed sweeps keep a backward row every `stride` rows: about
// sqrt(3m) balances those m/stride rows (three values a cell) against the
// block of backward match values recomputed between two of them (one a cell).
std::size_t CheckpointStride(std::size_t rows) {
  const auto stride = static_cast<std::size_t>(std::ceil(std::sqrt(3.0 * static_cast<double>(rows))));
  return std::max<std::size_t>(stride, 1);
}

}  // namespace

PosteriorTooLarge::PosteriorTooLarge(std::size_t rows, std::size_t columns, std::uint64_t bytes,
                                     std::uint64_t limitBytes) {
  std::stringstream text;
  text << "vellicor: posteriors of " << rows << " x " << columns << " residues need "
       << (bytes / mebibyte + (bytes % mebibyte != 0 ? 1 : 0)) << " MiB, more than the "
       << limitBytes / mebibyte << " MiB allowed";
  SetMessage(text);
}

std::uint64_t PosteriorBytes(std::size_t rows, std::size_t columns) {
  constexpr std::uint64_t most = std::numeric_limits<std::uint64_t>::max();
  const std::uint64_t m = rows, n = columns;
  // Two rows of cells for a sweep, the two per-letter sums.
  const std::uint64_t rowCost = 2 * sizeof(Cell) + 2 * sizeof(double);
  if (n != 0 && m > most / n / (bytesPerCell + rowCost)) return most;
  return m * n * bytesPerCell + (m + n + 2) * rowCost;
}

std::uint64_t StreamedPosteriorBytes(std::size_t rows, std::size_t columns) {
  constexpr std::uint64_t most = std::numeric_limits<std::uint64_t>::max();
  const std::uint64_t stride = CheckpointStride(rows);
  const std::uint64_t checkpoints = rows / stride;
  const std::uint64_t m = rows, n = columns + 1;
  // Per column: the checkpoint rows, the block of backward match values, the
  // row handed out, the column sum and the rows of the sweeps alive at once.
  const std::uint64_t perColumn =
      checkpoints * sizeof(Cell) + stride * sizeof(xdouble) + 2 * sizeof(double) + 4 * sizeof(Cell);
  if (perColumn > most / n) return most;
  const std::uint64_t columnBytes = perColumn * n;
  if (columnBytes > most - m * sizeof(double)) return most;
  return columnBytes + m * sizeof(double);
}

namespace {
// What both entry points begin with: the axes checked, the table's bytes (by
// the entry point's own rule, `bytesOf`) refused beyond the limit before any
// allocation, the summary started.
PosteriorTable StartTable(const Sequence& first, const Sequence& second, const BoltzmannWeight& weights,
                          std::uint64_t (*bytesOf)(std::size_t, std::size_t), std::uint64_t limitBytes) {
  weights.CheckAxes(first.GetAlphabet(), second.GetAlphabet());
  const std::size_t m = first.Length();
  const std::size_t n = second.Length();
  const std::uint64_t bytes = bytesOf(m, n);
  if (bytes > limitBytes) throw PosteriorTooLarge(m, n, bytes, limitBytes);
  PosteriorTable table;
  StartSummary(table, m, n, weights.temperature);
  return table;
}
}  // namespace

PosteriorTable ComputePosteriors(const Sequence& first, const Sequence& second,
                                 const BoltzmannWeight& weights, int open, int ext,
                                 std::uint64_t limitBytes) {
  PosteriorTable table = StartTable(first, second, weights, PosteriorBytes, limitBytes);
  const std::size_t m = table.rows;
  const std::size_t n = table.columns;
  if (m == 0 || n == 0) return table;  // only the empty alignment

  const PartitionGapWeights gaps = GapWeightsAt(weights.temperature, open, ext);
  table.probability.resize(m * n);
  // The forward match values: mantissas in the table, exponents beside it,
  // until the backward sweep turns each into its posterior.
  std::vector<std::int32_t> exponents(m * n);
  PartitionForwardRows forward(first, second, weights, gaps);
  for (std::size_t i = 0; i < m; ++i) {
    const Cell* row = forward.Next();
    double* mantissa = table.probability.data() + i * n;
    std::int32_t* exponent = exponents.data() + i * n;
    for (std::size_t j = 0; j < n; ++j) {
      mantissa[j] = row[j].match.mantissa;
      exponent[j] = row[j].match.exponent;
    }
  }
  const xdouble z = forward.z;
  BackwardSweep backward(first, second, weights, gaps, m, nullptr);
  for (std::size_t i = m; i-- > 0;) {
    const Cell* row = backward.Next();
    double* probability = table.probability.data() + i * n;
    const std::int32_t* exponent = exponents.data() + i * n;
    for (std::size_t j = 0; j < n; ++j)
      probability[j] = Quotient(probability[j], exponent[j], row[j].match, z);
    AddToSums(table, i, probability);
  }
  FinishSummary(table, z);
  return table;
}

PosteriorTable StreamPosteriors(const Sequence& first, const Sequence& second, const BoltzmannWeight& weights,
                                int open, int ext,
                                const std::function<void(std::size_t, const double*)>& visitRow,
                                std::uint64_t limitBytes) {
  PosteriorTable table = StartTable(first, second, weights, StreamedPosteriorBytes, limitBytes);
  const std::size_t m = table.rows;
  const std::size_t n = table.columns;
  if (m == 0 || n == 0) return table;

  const PartitionGapWeights gaps = GapWeightsAt(weights.temperature, open, ext);
  // Z first, from a forward sweep of its own: every posterior divides by it.
  xdouble z;
  {
    PartitionForwardRows sweep(first, second, weights, gaps);
    for (std::size_t i = 0; i < m; ++i) sweep.Next();
    z = sweep.z;
  }
  // The backward rows at the multiples of the stride: the row below each block.
  const std::size_t stride = CheckpointStride(m);
  std::vector<Cell> checkpoints((m / stride) * (n + 1));
  {
    BackwardSweep sweep(first, second, weights, gaps, m, nullptr);
    for (std::size_t i = m; i-- > stride;) {
      const Cell* row = sweep.Next();
      if (i % stride == 0) std::copy(row, row + n + 1, checkpoints.begin() + (i / stride - 1) * (n + 1));
    }
  }
  // Block by block downwards: the block's backward match values again from
  // the checkpoint below it, then the forward rows through the block.
  std::vector<xdouble> blockBackward(stride * n);
  std::vector<double> probability(n);
  PartitionForwardRows forward(first, second, weights, gaps);
  for (std::size_t blockStart = 0; blockStart < m; blockStart += stride) {
    const std::size_t blockEnd = std::min(m, blockStart + stride);
    const Cell* below = blockEnd < m ? checkpoints.data() + (blockEnd / stride - 1) * (n + 1) : nullptr;
    BackwardSweep backward(first, second, weights, gaps, blockEnd, below);
    for (std::size_t i = blockEnd; i-- > blockStart;) {
      const Cell* row = backward.Next();
      xdouble* kept = blockBackward.data() + (i - blockStart) * n;
      for (std::size_t j = 0; j < n; ++j) kept[j] = row[j].match;
    }
    for (std::size_t i = blockStart; i < blockEnd; ++i) {
      const Cell* row = forward.Next();
      const xdouble* kept = blockBackward.data() + (i - blockStart) * n;
      for (std::size_t j = 0; j < n; ++j)
        probability[j] = Quotient(row[j].match.mantissa, row[j].match.exponent, kept[j], z);
      AddToSums(table, i, probability.data());
      visitRow(i, probability.data());
    }
  }
  FinishSummary(table, z);
  return table;
}

void WritePosteriorTsvHeader(std::ostream& stream) {
  stream << "i\tj\tquery_residue\ttarget_residue\tprobability\n";
}

void WritePosteriorTsvRow(std::ostream& stream, std::size_t i, const double* probabilities,
                          const Sequence& first, const Sequence& second, double minProbability) {
  const std::streamsize oldPrecision = stream.precision(6);
  const std::ios_base::fmtflags oldFlags = stream.flags(std::ios_base::dec | std::ios_base::skipws);
  const char firstLetter = first.GetAlphabet().Letter(first.codes[i]);
  const Alphabet& secondAlphabet = second.GetAlphabet();
  for (std::size_t j = 0; j < second.Length(); ++j) {
    const double probability = probabilities[j];
    if (!(probability >= minProbability)) continue;
    stream << i + 1 << '\t' << j + 1 << '\t' << firstLetter << '\t' << secondAlphabet.Letter(second.codes[j])
           << '\t' << probability << '\n';
  }
  stream.flags(oldFlags);
  stream.precision(oldPrecision);
}

void WritePosteriorTsv(std::ostream& stream, const PosteriorTable& table, const Sequence& first,
                       const Sequence& second, double minProbability, bool header) {
  if (header) WritePosteriorTsvHeader(stream);
  for (std::size_t i = 0; i < table.rows; ++i)
    WritePosteriorTsvRow(stream, i, table.probability.data() + i * table.columns, first, second,
                         minProbability);
}
