#ifndef VELLICOR_STATS_SHUFFLE_STATISTICS_H
#define VELLICOR_STATS_SHUFFLE_STATISTICS_H

// How surprising the scores of a pair are: `first` against N shuffles of
// `second`, shuffle i (i = 1..N) made by ShuffleWithinWindows with the
// generator seeded with i (shuffle 1 with window 0 is the shuffle mode's), and
// the optimal score and the vellicor of each summarised against the observed
// ones. Threads may split the shuffles of one pair: ScoreShuffle computes one
// shuffle's two numbers with a workspace of the caller's, and
// SummarizeShuffles reduces the N results in index order, so the figures do
// not depend on who computed which shuffle.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "align/partition/partition_function.h"
#include "exceptions/exception_base.h"
#include "seqtools/alphabet_vector.h"
#include "seqtools/boltzmann_weight.h"
#include "seqtools/sequence.h"
#include "stats/gumbel.h"

// The most shuffles of one pair: bounds the memory of the null sample
// (16 bytes per shuffle, 16 more while it is summarised).
constexpr std::uint32_t maxShuffles = 1000000;

// "Number of shuffles N is not in 1..1000000".
class ShuffleCountError : public ExceptionBase {
 public:
  explicit ShuffleCountError(std::uint64_t count);
};

// One pair and the scoring of it, as the kernels take them; the objects are
// not owned and must outlive every use. `window` as ShuffleWithinWindows
// takes it: 0 shuffles the whole sequence.
struct ShuffleProblem {
  const Sequence& first;
  const Sequence& second;
  const ScoreMatrix& matrix;
  const BoltzmannWeight& weights;
  int open;
  int ext;
  std::size_t window;
};

struct ShuffleScores {
  int optScore;     // SmithWaterman of first against the shuffle
  double vellicor;  // SwPartitionFunctionForward of the same
};

// What one thread reuses from shuffle to shuffle: the shuffled copy and the
// partition function's rows, so that a run allocates only at its first
// shuffle. One per thread.
struct ShuffleWorkspace {
  explicit ShuffleWorkspace(const Alphabet& over) : shuffled(over) {}
  Sequence shuffled;
  PartitionWorkspace partition;
};

// The two scores of shuffle `index` (>= 1) of problem.second. Re-entrant with
// distinct workspaces. Throws what the kernels throw (Alphabet::MatchError,
// ScoreOutOfRange, the extended range's errors).
ShuffleScores ScoreShuffle(const ShuffleProblem& problem, std::uint32_t index, ShuffleWorkspace& workspace);

// One statistic (the optimal score or the vellicor) against its null sample.
// Degenerate samples as null_statistics.h and gumbel.h state them: sd and z
// NaN for one shuffle; z +-inf or NaN and a point-mass fit (scale 0, p 1 or 0)
// when every shuffle scores the same.
struct NullSummary {
  double mean;        // SampleMean
  double sd;          // SampleStandardDeviation, divisor N - 1
  double z;           // ZScore of the observed value
  GumbelFit gumbel;   // FitGumbel of the sample
  double gumbelP;     // GumbelPValue of the observed value
  double empiricalP;  // EmpiricalPValue of the observed value
};

// Summarises `values` (a null sample in index order) against `observed`.
NullSummary SummarizeNull(const std::vector<double>& values, double observed);

struct ShuffleStatistics {
  NullSummary optScore;
  NullSummary vellicor;
};

// Summaries of shuffles 1..N from scores[i - 1] = shuffle i, against the
// observed optimal score and vellicor of the pair. scores non-empty.
ShuffleStatistics SummarizeShuffles(const std::vector<ShuffleScores>& scores, int observedOptScore,
                                    double observedVellicor);

// Shuffles 1..count on this thread, then SummarizeShuffles. Throws
// ShuffleCountError unless 1 <= count <= maxShuffles, before any work.
ShuffleStatistics RunShuffles(const ShuffleProblem& problem, std::uint64_t count, int observedOptScore,
                              double observedVellicor);

#endif
