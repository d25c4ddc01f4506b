/*
 * Makes, scores and summarises the shuffles of one sequence. Workers run `compute`, each on its
 * own copy with a generator seeded by the shuffle's index; `collect` files the scores by that
 * index, and each statistic is summarised once the pool is done.
 */
#include "stats/significance.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "pool/ordered_pool.h"
#include "stats/shuffle.h"

namespace {
// One shuffle's scores, or the error its scoring met.
struct ShuffleOutcome {
  std::vector<double> scores;
  std::exception_ptr error;
};
}  // namespace

std::vector<NullSummary> ShuffleSignificance(const Sequence& second, std::size_t window, std::uint64_t count,
                                             const std::vector<double>& observed, unsigned threads,
                                             const ShuffleScorer& score) {
  // Checked first because count sizes the samples; the upper bound also lets every index fit the
  // 32-bit seed.
  if (count < minShuffles || count > maxShuffles) throw ShuffleCountError(count);
  threads = std::max(threads, 1u);
  // samples[s][i - 1]: statistic s of shuffle i.
  std::vector<std::vector<double>> samples(observed.size(), std::vector<double>(count));
  std::vector<Sequence> shuffled(threads, second);  // one copy per worker, its storage reused
  const auto compute = [&](unsigned worker, std::size_t index) {
    ShuffleOutcome outcome;
    try {
      Sequence& copy = shuffled[worker];
      // Restored each time: permuting the previous result would make a shuffle depend on what this
      // worker ran before.
      copy.codes = second.codes;
      DRand48 random = ShuffleGenerator(static_cast<std::uint32_t>(index));
      PermuteWithinWindows(copy, window, random);
      outcome.scores.resize(observed.size());
      score(worker, copy, outcome.scores);
    } catch (...) {
      // Kept in the outcome, so the error travels with its index until `collect` rethrows it.
      outcome.error = std::current_exception();
    }
    return outcome;
  };
  const auto collect = [&](std::size_t index, ShuffleOutcome&& outcome) {
    if (outcome.error) std::rethrow_exception(outcome.error);
    for (std::size_t s = 0; s < samples.size(); ++s) samples[s][index - 1] = outcome.scores[s];
  };
  RunOrdered<ShuffleOutcome>(1, std::size_t{count} + 1, threads, RunOrderedWindow(threads), compute, collect,
                             [] {});

  std::vector<NullSummary> summaries;
  for (std::size_t s = 0; s < samples.size(); ++s)
    summaries.push_back(SummarizeNull(samples[s], observed[s]));
  return summaries;
}
