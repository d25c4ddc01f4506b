/*
 * Fits lambda, K and optionally H to null scores by maximum likelihood. A Gumbel fit of the scores
 * gives a starting point, a simplex search then minimizes the negative log-likelihood over the
 * logarithms of the parameters, and FromPoint converts back. The likelihood uses the E-value
 * function of the table-based statistics, so fitted and tabulated parameters mean the same thing.
 * FitRunScores wraps this for the scores of one run by choosing a cut and fixing H at infinity.
 */
#include "stats/karlin_altschul_fit.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "stats/gumbel.h"

namespace {
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();

double NegativeLogLikelihood(const std::vector<NullScore>& sample, const KarlinAltschulFitOptions& options,
                             const KarlinAltschul& parameters) {
  // Parameters outside the domain, NaN included, get the worst possible value instead of an error,
  // so a search can simply move away from them.
  if (!(parameters.lambda > 0) || !(parameters.k > 0) || !(parameters.h > 0)) return HUGE_VAL;
  const auto expected = [&](double x, const NullScore& pair) {
    // Each pair counts as a search of one record, with the second sequence as the whole database.
    return KarlinAltschulEValue(parameters, x, pair.firstLength, pair.secondLength, 1);
  };
  double sum = 0;
  for (const NullScore& pair : sample) {
    const double x = pair.score;
    // Scores at or above the cut contribute nothing; the conditioning term below accounts for
    // their absence in the remaining ones.
    if (x >= options.truncateAt) continue;
    // Conditioned on S < truncateAt: + E(truncateAt), as P(S < c) = e^{-E(c)}.
    if (options.truncateAt < HUGE_VAL) sum += expected(options.truncateAt, pair);
    if (options.integerScores) {
      // ln(e^{-E(x+1)} - e^{-E(x)}) = -E(x+1) + ln(1 - e^{-(E(x) - E(x+1))})
      const double here = expected(x, pair), next = expected(x + 1, pair);
      // expm1 keeps the difference accurate when the two E-values are nearly equal, where 1 - exp
      // would cancel to 0 and its logarithm to minus infinity.
      sum += -next + std::log(-std::expm1(next - here));
    } else {
      // The density -dE/dx e^{-E}, E(x) = K (m - l)(n - l) e^{-lambda x}
      // with l = a x, a = lambda/H, while the lengths stay above 1.
      const double a = LengthAdjustment(parameters, 1.0);
      const double m = pair.firstLength - a * x, n = pair.secondLength - a * x;
      const double e = expected(x, pair);
      double slope = parameters.lambda;
      // A length held at its floor of 1 no longer changes with x, so it adds nothing to the
      // derivative.
      if (m > 1) slope += a / m;
      if (n > 1) slope += a / n;
      sum += std::log(slope) + std::log(e) - e;
    }
  }
  // NaN would make every comparison in the simplex search false, so a sum that is not finite
  // becomes HUGE_VAL.
  return std::isfinite(sum) ? -sum : HUGE_VAL;
}

// The coordinates are logarithms, which keeps the parameters positive wherever the search steps.
// The third coordinate is ignored without length adjustment.
KarlinAltschul FromPoint(const std::array<double, 3>& point, bool lengthAdjustment) {
  return {std::exp(point[0]), std::exp(point[1]),
          lengthAdjustment ? std::exp(point[2]) : std::numeric_limits<double>::infinity()};
}

// Nelder–Mead on `dimensions` (2 or 3) coordinates, the usual coefficients
// (reflection 1, expansion 2, contraction 1/2, shrink 1/2).
template <class Objective>
std::array<double, 3> Minimize(const Objective& objective, std::array<double, 3> start, int dimensions) {
  const int vertices = dimensions + 1;
  std::array<std::array<double, 3>, 4> simplex;
  std::array<double, 4> values;
  // Each round builds a fresh simplex around the best point so far, because a simplex can flatten
  // and stall before reaching a minimum. The rounds end early once one of them no longer moves the
  // point.
  for (int restart = 0; restart < 4; ++restart) {
    for (int v = 0; v < vertices; ++v) {
      simplex[v] = start;
      // A step of 0.2 in a logarithm multiplies that parameter by about 1.22.
      if (v > 0) simplex[v][v - 1] += 0.2;
      values[v] = objective(simplex[v]);
    }
    for (int iteration = 0; iteration < 2000; ++iteration) {
      // The best, the worst and the second worst vertex (ties to the lower index).
      int best = 0, worst = 0;
      for (int v = 1; v < vertices; ++v) {
        if (values[v] < values[best]) best = v;
        // With >= the worst index differs from the best even when all values are equal, so the
        // best vertex is not the one replaced.
        if (values[v] >= values[worst]) worst = v;
      }
      int second = worst == 0 ? 1 : 0;
      for (int v = 0; v < vertices; ++v)
        if (v != worst && values[v] > values[second]) second = v;
      // The negated test also stops when all values are HUGE_VAL, as their difference is NaN.
      if (!(std::fabs(values[worst] - values[best]) > 1e-10 * (1 + std::fabs(values[best])))) break;
      std::array<double, 3> centroid = {0, 0, 0};
      for (int v = 0; v < vertices; ++v)
        if (v != worst)
          for (int d = 0; d < dimensions; ++d) centroid[d] += simplex[v][d] / dimensions;
      // t = 1 is the worst vertex and t = 0 the centroid of the others. With the centroid at 0 and
      // the worst at 1, reflection lands on -1, expansion on -2 and the contractions on -0.5 or
      // 0.5.
      const auto along = [&](double t) {
        std::array<double, 3> point = simplex[worst];
        for (int d = 0; d < dimensions; ++d) point[d] = centroid[d] + t * (simplex[worst][d] - centroid[d]);
        return point;
      };
      const std::array<double, 3> reflected = along(-1);
      const double reflectedValue = objective(reflected);
      if (reflectedValue < values[best]) {
        const std::array<double, 3> expanded = along(-2);
        const double expandedValue = objective(expanded);
        if (expandedValue < reflectedValue) {
          simplex[worst] = expanded, values[worst] = expandedValue;
        } else {
          simplex[worst] = reflected, values[worst] = reflectedValue;
        }
      } else if (reflectedValue < values[second]) {
        simplex[worst] = reflected, values[worst] = reflectedValue;
      } else {
        // Contracts on the reflected side if reflection at least beat the worst vertex, otherwise
        // on the worst vertex's own side.
        const std::array<double, 3> contracted = reflectedValue < values[worst] ? along(-0.5) : along(0.5);
        const double contractedValue = objective(contracted);
        if (contractedValue < std::min(reflectedValue, values[worst])) {
          simplex[worst] = contracted, values[worst] = contractedValue;
        } else {
          // No trial point helped, so the other vertices move halfway towards the best one and are
          // evaluated again.
          for (int v = 0; v < vertices; ++v) {
            if (v == best) continue;
            for (int d = 0; d < dimensions; ++d)
              simplex[v][d] = simplex[best][d] + 0.5 * (simplex[v][d] - simplex[best][d]);
            values[v] = objective(simplex[v]);
          }
        }
      }
    }
    int best = 0;
    for (int v = 1; v < vertices; ++v)
      if (values[v] < values[best]) best = v;
    bool moved = false;
    for (int d = 0; d < dimensions; ++d) moved = moved || std::fabs(simplex[best][d] - start[d]) > 1e-7;
    start = simplex[best];
    if (!moved) break;
  }
  return start;
}
}  // namespace

double KarlinAltschulNegativeLogLikelihood(const std::vector<NullScore>& sample,
                                           const KarlinAltschulFitOptions& options,
                                           const KarlinAltschul& parameters) {
  return NegativeLogLikelihood(sample, options, parameters);
}

KarlinAltschul FitKarlinAltschul(const std::vector<NullScore>& sample,
                                 const KarlinAltschulFitOptions& options) {
  const KarlinAltschul none = {notANumber, notANumber, notANumber};
  std::vector<double> below;
  double meanArea = 0;
  for (const NullScore& score : sample)
    if (score.score < options.truncateAt) {
      below.push_back(score.score);
      meanArea += score.firstLength * score.secondLength;
    }
  // One score has no spread from which to estimate a scale.
  if (below.size() < 2) return none;
  meanArea /= static_cast<double>(below.size());
  const GumbelFit gumbel = FitGumbel(below);
  // Equal scores give scale 0 and a failed fit gives NaN; both end here, before the division.
  if (!(gumbel.scale > 0) || !(meanArea > 0)) return none;
  const double lambda = 1 / gumbel.scale;
  // The Gumbel location satisfies K * area * e^{-lambda * location} = 1, hence ln K = lambda *
  // location - ln(area). With lambda 0.25, location 30 and area 10000 this is 7.5 - 9.21 = -1.71,
  // so K starts near 0.18.
  const std::array<double, 3> start = {std::log(lambda), lambda * gumbel.location - std::log(meanArea),
                                       std::log(0.3)};
  const auto objective = [&](const std::array<double, 3>& point) {
    return NegativeLogLikelihood(sample, options, FromPoint(point, options.lengthAdjustment));
  };
  return FromPoint(Minimize(objective, start, options.lengthAdjustment ? 3 : 2), options.lengthAdjustment);
}

KarlinAltschul FitRunScores(const std::vector<NullScore>& sample, bool integerScores) {
  if (sample.size() < minRunFitPairs) return {notANumber, notANumber, notANumber};
  std::vector<double> scores;
  scores.reserve(sample.size());
  for (const NullScore& pair : sample) scores.push_back(pair.score);
  // Only the copy is sorted; the sample keeps its order, on which the rounding of the likelihood
  // sum depends.
  std::sort(scores.begin(), scores.end());
  KarlinAltschulFitOptions options;
  options.integerScores = integerScores;
  options.lengthAdjustment = false;
  // For 1000 scores the cut is the sorted element 900. The fit takes scores strictly below it, so
  // ties with the cut are left out and fewer than nine tenths may remain.
  options.truncateAt = scores[scores.size() * 9 / 10];
  return FitKarlinAltschul(sample, options);
}
