#ifndef VELLICOR_STATS_SIGNIFICANCE_H
#define VELLICOR_STATS_SIGNIFICANCE_H

// How surprising the scores of a pair are: the same scores for N shuffles of
// the second sequence, each statistic summarised against its null sample
// (SummarizeNull: mean, sd, z, the Gumbel fit and its p-value, the empirical
// p-value). Shuffle i (i = 1..N) is the uniform permutation
// PermuteWithinWindows with ShuffleGenerator(i), so anyone can reproduce it
// (shuffle mode's transpositions are another rule). The shuffles run on a pool of threads and the summaries
// read their scores in index order: the figures do not depend on the thread count. This is the one shuffle
// driver: the program's --shuffles and the calibration both run it.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "seqtools/sequence.h"
#include "stats/shuffle_statistics.h"

// Scores one shuffle: writes the statistics of the pair against `shuffled`
// into `scores` (as many as the observed ones, in their order). A worker
// (0 .. threads - 1) scores one shuffle at a time, so it may keep scratch of
// its own. It may throw.
using ShuffleScorer =
    std::function<void(unsigned worker, const Sequence& shuffled, std::vector<double>& scores)>;

// The summaries of `observed` against `count` shuffles of `second` cut into
// windows of `window` codes (0: the whole sequence), one per statistic, on
// `threads` threads (1: this one). Throws ShuffleCountError unless
// minShuffles <= count <= maxShuffles, before any work; an error of any shuffle's
// scoring leaves as the exception it raised.
std::vector<NullSummary> ShuffleSignificance(const Sequence& second, std::size_t window, std::uint64_t count,
                                             const std::vector<double>& observed, unsigned threads,
                                             const ShuffleScorer& score);

#endif
