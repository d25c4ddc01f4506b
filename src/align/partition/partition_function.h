#ifndef VELLICOR_ALIGN_PARTITION_PARTITION_FUNCTION_H
#define VELLICOR_ALIGN_PARTITION_PARTITION_FUNCTION_H

#include <cstdint>
#include <vector>

#include "align/dyn_cell.h"
#include "align/simd_target.h"
#include "extended_range/xdouble.h"
#include "seqtools/boltzmann_weight.h"
#include "seqtools/sequence.h"

// The builds of SwPartitionFunctionCertified's sweep this processor runs,
// widest first: AVX-512 ("AVX3": Highway's AVX3 feature group; sixteen
// lanes), AVX2 with FMA ("AVX2": its AVX2 group) and the portable one
// ("EMU128": plain operations; eight lanes each). The sweep is dispatched as
// every SIMD kernel is (align/internal/simd_targets.h).
std::vector<SimdTarget> PartitionSweepTargets();

// The builds of SwPartitionFunctionExact this processor runs, best first
// (one per Highway target the kernel is compiled for, the portable EMU128
// and SCALAR ones included), dispatched as every SIMD kernel is.
std::vector<SimdTarget> PartitionExactTargets();

// The two rows of the partition function's table. Owned by the caller and
// reusable across calls, so that repeated calls at similar lengths allocate
// nothing; its contents are dead data between calls (every cell a call reads
// it has written first). One workspace per concurrent caller.
struct PartitionWorkspace {
  // SwPartitionFunctionExact's stored row and strip of match values, its
  // column letters and row offsets, its pair weights as lanes read them.
  std::vector<double> exactRows;
  std::vector<std::int64_t> exactCodes;
  std::vector<double> exactPairs;
  std::vector<double> striped;  // the rows and profiles of SwPartitionFunctionCertified's sweep
  // SwPartitionFunctionCertified's bound of flushed values: the units of each
  // row, log2 of what the flushed values of each row weigh, and the sweep
  // over both sequences reversed: where it gives up, and log2 of each row's
  // match sum (the sweep leaves the mantissa there and its exponent in
  // rowExponents, the logarithm taken only where needed).
  std::vector<long long> rowUnits, tailCaps;
  std::vector<long long> laneRowUnits;  // the same for the target lanes, each lane's rows in turn
  std::vector<double> flushLog2, tailRowLog2;
  std::vector<long long> rowExponents;
  // The converted pair weights of the letters present (marked per axis).
  std::vector<double> pairWeights;
  std::vector<char> rowLettersPresent, columnLettersPresent;
  // SwPartitionFunctionIntervals' pair weights are converted once a query:
  // each column letter's largest weight against the query's letters (-1
  // where one is out of range).
  std::vector<double> columnLargest;
  std::vector<int> reversedRows, reversedColumns;
  // SwPartitionFunctionIntervals' targets in order of length, and which of
  // them its target lanes settled.
  std::vector<std::size_t> targetOrder;
  std::vector<char> targetSettled;
  // The build of SwPartitionFunctionCertified's sweep to run: 0 for the best
  // one this processor runs (chosen once per process), or the id of one of
  // PartitionSweepTargets(), forced (tests and measurements); another id
  // throws UnknownSimdTarget ("No partition sweep kernel for target 1234").
  std::int64_t sweepTarget = 0;
  // The same for SwPartitionFunctionExact's builds, PartitionExactTargets();
  // another id throws UnknownSimdTarget ("No exact partition kernel for
  // target 1234").
  std::int64_t exactTarget = 0;
};

// How many calls of SwPartitionFunctionCertified returned the fast value and how many
// ran the exact kernel: a hook for tests and measurements.
struct PartitionStats {
  long long certified = 0;
  long long exact = 0;
};

// The vellicor T*ln Z, Z the partition function of all local alignments of
// `first` against `second` at the temperature of `weights`: the sum of
// exp(score/T) over every local alignment, plus 1 for the empty one. Rows run
// over `first` (its codes index the rows of `weights`), columns over `second`
// (the columns), both 0-based. `open` and `ext` are subtracted: a run of L
// gaps costs open + L*ext. A horizontal run (letters of `second` against gaps)
// may directly follow a vertical run, never the reverse, so each pair of
// adjacent gaps counts once: the same alignments as SmithWaterman. For T > 0
// the result is at least the optimal local score.
//
// The result is exactly what the fixed order of xdouble operations in
// partition_function_reference.cpp gives (SwPartitionFunctionReference below).
//
// An empty sequence leaves only the empty alignment: the result is 0. Throws
// Alphabet::MatchError when a sequence's alphabet is not the one of its axis
// of `weights`. A value leaving the range of xdouble throws XdoubleRangeError
// "xdouble: overflow" or "xdouble: underflow": for instance (open + ext)/T of
// about 1.34e10 or more.
// Time O(m*n), memory O(n): the two rows of `workspace`.
double SwPartitionFunctionExact(const Sequence& first, const Sequence& second, const BoltzmannWeight& weights,
                                int open, int ext, PartitionWorkspace& workspace);

// The same with a workspace of its own, allocated per call.
double SwPartitionFunctionExact(const Sequence& first, const Sequence& second, const BoltzmannWeight& weights,
                                int open, int ext);

// The same result from the plain kernel: the general xdouble operations in the
// order that defines it, one cell at a time. Slower; the reference the fast
// kernel above is tested against, bit for bit.
double SwPartitionFunctionReference(const Sequence& first, const Sequence& second,
                                    const BoltzmannWeight& weights, int open, int ext);

// The vellicor T*ln Z as the report prints it: a double that prints with six
// significant digits (std::cout's default, %g) exactly as the exact kernel's
// value SwPartitionFunctionExact would, byte for byte. The two doubles may
// differ only beyond the sixth significant digit and only so far that they
// still print alike; a caller printing more digits, or computing with the
// value, must call SwPartitionFunctionExact instead. Same arguments, same
// errors (Alphabet::MatchError, XdoubleRangeError with the exact kernel's
// text, thrown where it throws them) and the same result 0 for an empty
// sequence. Most calls take a fast sweep over doubles and a proven bound on
// its distance to the exact value (partition_function_certified.cpp); when that
// cannot settle the six digits, or the input lies outside what the proof
// covers (temperature not positive, weights beyond 2^+-1000, an overflow or
// invalid operation, values flushed below the range of doubles beyond what
// their bound absorbs: in practice T = 0.05 and below on pairs with long
// gaps, T = 50 and above on pairs of thousands of letters), the exact kernel
// runs. When values are flushed, a second sweep over both sequences reversed,
// rounding upward, may run to bound them (about twice the time). `stats`,
// when given, counts which of the two answered. Time O(m*n), memory O(n) in
// `workspace`.
double SwPartitionFunctionCertified(const Sequence& first, const Sequence& second,
                                    const BoltzmannWeight& weights, int open, int ext,
                                    PartitionWorkspace& workspace, PartitionStats* stats = nullptr);

// The same with a workspace of its own, allocated per call.
double SwPartitionFunctionCertified(const Sequence& first, const Sequence& second,
                                    const BoltzmannWeight& weights, int open, int ext);

// SwPartitionFunctionCertified's value with the interval its proof puts the
// exact kernel's value in: low <= SwPartitionFunctionExact(...) <= high. For
// what must be computed from the exact value (statistics), without running
// the exact kernel when the interval settles the result: where the fast
// sweep answered, [low, high] is a few units of the sixth digit wide at
// most; where the exact kernel ran, low = high = value, the exact value.
struct VellicorInterval {
  double value;  // what SwPartitionFunctionCertified returns
  double low, high;
};
VellicorInterval SwPartitionFunctionInterval(const Sequence& first, const Sequence& second,
                                             const BoltzmannWeight& weights, int open, int ext,
                                             PartitionWorkspace& workspace, PartitionStats* stats = nullptr);

// SwPartitionFunctionInterval of `first` against each of `seconds` at the
// same weights and gap costs, in intervals[k] for seconds[k], each under the
// same contract and with the same errors, thrown before any is computed.
// Faster where the targets are many and short: targets of up to 1000
// letters with AVX-512, 500 otherwise, share sweeps, one target in each lane
// (eight in every build), each lane
// computing what the sweep of its pair alone with one lane would; a value
// so computed may differ from SwPartitionFunctionInterval's beyond the
// printed digits (so do those of different builds), never in what it
// prints, and its interval holds the exact value as that one's does.
void SwPartitionFunctionIntervals(const Sequence& first, const std::vector<const Sequence*>& seconds,
                                  const BoltzmannWeight& weights, int open, int ext,
                                  PartitionWorkspace& workspace, std::vector<VellicorInterval>& intervals,
                                  PartitionStats* stats = nullptr);

#endif
