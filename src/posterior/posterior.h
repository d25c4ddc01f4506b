#ifndef VELLICOR_POSTERIOR_POSTERIOR_H
#define VELLICOR_POSTERIOR_POSTERIOR_H

// Pair posterior probabilities of local alignments: for every residue pair
// (i, j), the Boltzmann weight of the local alignments that pair letter i of
// `first` with letter j of `second`, divided by Z, the partition function of
// SwPartitionFunctionExact (the same alignments, the same weights: a run of
// L gaps costs open + L*ext, a horizontal run may follow a vertical one, never
// the reverse, the empty alignment counts 1).

#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <vector>

#include "exceptions/exception_base.h"
#include "extended_range/xdouble.h"
#include "seqtools/boltzmann_weight.h"
#include "seqtools/sequence.h"

struct PosteriorTable {
  std::size_t rows = 0;     // letters of `first`
  std::size_t columns = 0;  // letters of `second`
  // P(i aligned with j) at probability[i * columns + j], 0-based.
  std::vector<double> probability;
  // Per letter of `first`, the probability that it is aligned at all: the row
  // sum, since an alignment pairs a letter at most once. Likewise per letter of
  // `second` (the column sums).
  std::vector<double> firstAligned;
  std::vector<double> secondAligned;
  // The expected number of letter pairs of an alignment: the sum of all
  // posteriors (summed over firstAligned, in row order).
  double expectedPairs = 0.0;
  // Z itself and ln Z; temperature * logZ is the vellicor, bit for bit what
  // SwPartitionFunctionReference returns for the same arguments.
  double temperature = 0.0;  // of the weights
  xdouble z = xdouble(1.0);
  double logZ = 0.0;

  double At(std::size_t i, std::size_t j) const { return probability[i * columns + j]; }
};

// "vellicor: posteriors of 100000 x 300000 residues need 343323 MiB, more than
// the 1024 MiB allowed": a pair whose table would pass the memory limit.
class PosteriorTooLarge : public ExceptionBase {
 public:
  PosteriorTooLarge(std::size_t rows, std::size_t columns, std::uint64_t bytes, std::uint64_t limitBytes);
};

// The default memory limit: 1 GiB, which admits about 89 million cells
// (9000 x 9900 residues, say).
constexpr std::uint64_t posteriorMemoryLimitBytes = std::uint64_t{1} << 30;

// The peak memory of ComputePosteriors for an m x n pair: 12 bytes a cell
// (the table's double, and a 4-byte exponent of the forward pass while it
// runs) plus the rows of the passes. Saturates instead of overflowing.
std::uint64_t PosteriorBytes(std::size_t rows, std::size_t columns);

// The posterior table of `first` (rows, codes indexing the rows of `weights`)
// against `second` (columns), gap penalties subtracted as in
// SwPartitionFunctionExact. Two passes of xdouble sums: the forward one in
// exactly the order of SwPartitionFunctionReference (so Z is the same number
// and a range error is the same XdoubleRangeError, at the same cell), then a
// backward one over the suffixes; each posterior is forward times backward
// over Z, rounded once to a double (values below the least double become 0).
// Each is exact up to a few ulps times the number of terms of its sums.
//
// Throws PosteriorTooLarge, before any allocation, when PosteriorBytes passes
// `limitBytes`; Alphabet::MatchError when a sequence's alphabet is not the one
// of its axis of `weights`; XdoubleRangeError when a value leaves the range of
// xdouble (tiny temperatures: (open + ext)/T of about 1.34e10 or more). An
// empty sequence gives an empty table with Z = 1.
// Time O(m*n), memory PosteriorBytes(m, n). No shared state.
PosteriorTable ComputePosteriors(const Sequence& first, const Sequence& second,
                                 const BoltzmannWeight& weights, int open, int ext,
                                 std::uint64_t limitBytes = posteriorMemoryLimitBytes);

// The peak memory of StreamPosteriors for an m x n pair: per column, a
// backward row every sqrt(3m) rows, a block of sqrt(3m) backward values and
// a few rows; about 55 * sqrt(m) * n bytes. Saturates instead of overflowing.
std::uint64_t StreamedPosteriorBytes(std::size_t rows, std::size_t columns);

// The posteriors of ComputePosteriors, bit for bit, handed out one row at a
// time instead of kept: visitRow(i, p) for i = 0 .. m-1 in order, p[j] the
// posterior of (i, j) for j < n, valid during the call only. Returns the
// summary (everything of the table but `probability`, which stays empty):
// Z and the per-letter sums as ComputePosteriors gives them, the column sums
// to rounding (they are added in another order). For pairs too large for the
// table: memory StreamedPosteriorBytes(m, n), checked against `limitBytes`
// before any allocation (PosteriorTooLarge), at the cost of four sweeps
// instead of two (a forward one for Z, a backward one keeping checkpoints,
// each block's backward values again, the forward one handing rows out).
// Errors as ComputePosteriors; one raised by visitRow passes through.
PosteriorTable StreamPosteriors(const Sequence& first, const Sequence& second, const BoltzmannWeight& weights,
                                int open, int ext,
                                const std::function<void(std::size_t, const double*)>& visitRow,
                                std::uint64_t limitBytes = posteriorMemoryLimitBytes);

// The TSV of WritePosteriorTsv in pieces, for rows handed out by
// StreamPosteriors: the column line, then one call per row i of `first`
// with its n = second.Length() posteriors.
void WritePosteriorTsvHeader(std::ostream& stream);
void WritePosteriorTsvRow(std::ostream& stream, std::size_t i, const double* probabilities,
                          const Sequence& first, const Sequence& second, double minProbability);

// Writes the pairs with probability >= minProbability as tab-separated rows
// "i j a b probability" (1-based positions, the two letters, the probability
// in the stream's default format with 6 significant digits), row-major, after
// the column line "i\tj\tquery_residue\ttarget_residue\tprobability" (none
// when `header` is false; the letters' columns are named after the run's
// query and target, the first and second sequence). Leaves the stream's
// format as it found it; does not check the stream (its caller does).
// `first` and `second` are the sequences the table was computed from.
void WritePosteriorTsv(std::ostream& stream, const PosteriorTable& table, const Sequence& first,
                       const Sequence& second, double minProbability, bool header = true);

#endif
