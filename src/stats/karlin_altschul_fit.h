#ifndef VELLICOR_STATS_KARLIN_ALTSCHUL_FIT_H
#define VELLICOR_STATS_KARLIN_ALTSCHUL_FIT_H

// Maximum-likelihood fit of the Karlin–Altschul law (karlin_altschul.h) to
// the scores of unrelated pairs: each pair's score x of lengths m, n is taken
// as a draw of P(S >= x) = 1 - exp(-E(x)), E(x) the KarlinAltschulEValue of
// x for m against one record of n residues. Integer scores (the optimal
// score) are fitted as a law on the integers, P(S = s) = e^{-E(s+1)} - e^{-E(s)};
// other scores (the vellicor) by the density -E'(x) e^{-E(x)}. The high tail
// may be cut off: a score at or above `truncateAt` is left out and the others
// are fitted to the law conditioned on S < truncateAt, so that related pairs
// in a run's own sample (which sit above any null score) do not pull
// the fit. The minimum of the negative log-likelihood over
// (ln lambda, ln K, ln H) — or (ln lambda, ln K) with H = +inf when
// `lengthAdjustment` is false — is found by Nelder–Mead from a start given by
// the Gumbel fit of the pooled scores, restarted until it stops moving; sums
// in index order, so the result depends on the sample and its order only.

#include <cstddef>
#include <limits>
#include <vector>

#include "stats/karlin_altschul.h"

struct NullScore {
  double score;
  double firstLength, secondLength;
};

struct KarlinAltschulFitOptions {
  bool integerScores = true;
  bool lengthAdjustment = true;
  double truncateAt = std::numeric_limits<double>::infinity();
};

// The fit; {NaN, NaN, NaN} when fewer than 2 scores lie below `truncateAt` or
// they are all equal.
KarlinAltschul FitKarlinAltschul(const std::vector<NullScore>& sample,
                                 const KarlinAltschulFitOptions& options);

// The fewest pairs a run's own scores are fitted on.
constexpr std::size_t minRunFitPairs = 500;

// The fit to a run's own pair scores, for settings the table does not hold:
// no length adjustment (H = +inf; the lengths of a run's pairs rarely tell
// it), the top tenth of the scores cut off (truncateAt is the score at rank
// floor(0.9 N) in increasing order), so that up to a tenth of the pairs may
// be related without pulling the fit. NaN parameters for fewer than
// minRunFitPairs scores.
KarlinAltschul FitRunScores(const std::vector<NullScore>& sample, bool integerScores);

// The negative log-likelihood the fit minimises (for tests: the fit is its
// minimum).
double KarlinAltschulNegativeLogLikelihood(const std::vector<NullScore>& sample,
                                           const KarlinAltschulFitOptions& options,
                                           const KarlinAltschul& parameters);

#endif
