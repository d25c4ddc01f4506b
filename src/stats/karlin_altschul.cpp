/*
 * Turns alignment scores into E-values and bit scores, and supplies the parameters this needs. The
 * arithmetic is layered: the length adjustment feeds the search space, which feeds the E-value,
 * and the bounds function calls the same routines at both ends of a score interval. Parameters
 * come from a constant table, by exact match for the optimal score and by interpolation in
 * temperature for the vellicor. The ungapped lambda is computed separately, from a matrix and
 * letter frequencies alone. Nothing here keeps mutable state.
 */
#include "stats/karlin_altschul.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace {
// Row order matters to TabulatedVellicor: within one setting the nonzero temperatures must
// increase, because it stops at the first row past the one it wants.
const KarlinAltschulEntry table[] = {
#include "stats/karlin_altschul_table.inc"
};
constexpr std::size_t tableSize = sizeof table / sizeof table[0];

bool SameSettings(const KarlinAltschulEntry& entry, const std::string& matrix, int open, int ext) {
  // The std::string operand makes the last comparison one of text; two char pointers would be
  // compared by address.
  return entry.open == open && entry.ext == ext && matrix == entry.matrix;
}
}  // namespace

double LengthAdjustment(const KarlinAltschul& parameters, double score) {
  // Both tests are negated so that a NaN h or score also yields 0.
  if (!(parameters.h < std::numeric_limits<double>::infinity()) || !(score > 0)) return 0;
  return parameters.lambda * score / parameters.h;
}

double SearchSpace(const KarlinAltschul& parameters, double score, double queryLength, double residues,
                   double records) {
  const double l = LengthAdjustment(parameters, score);
  // With queryLength 100, residues 10000, records 10 and l = 20 this is 80 * 9800. With l = 150
  // the first factor stops at 1 while the second is 8500.
  return std::fmax(queryLength - l, 1.0) * std::fmax(residues - records * l, records);
}

double KarlinAltschulEValue(const KarlinAltschul& parameters, double score, double queryLength,
                            double residues, double records) {
  return parameters.k * SearchSpace(parameters, score, queryLength, residues, records) *
         std::exp(-parameters.lambda * score);
}

double BitScore(const KarlinAltschul& parameters, double score) {
  return (parameters.lambda * score - std::log(parameters.k)) / std::log(2.0);
}

KarlinAltschulBounds KarlinAltschulFiguresWithin(const KarlinAltschul& p, double low, double high,
                                                 double queryLength, double residues, double records) {
  constexpr double u = 0x1p-53;
  // Relative error of the computed E against the true E at the same score:
  // the length adjustment (3 roundings), the two effective lengths (their
  // subtractions lose up to u times the larger operand over the result), the
  // exponential (its argument rounded: u*lambda*|S|, and the call itself),
  // the products; doubled, and once more for the bound's own roundings.
  const double largest = std::fmax(std::fabs(low), std::fabs(high));
  // The score largest in magnitude gives the longest adjustment, hence the shortest effective
  // lengths, where cancellation in the subtractions costs the most relative accuracy.
  const double l = LengthAdjustment(p, largest);
  const double m = std::fmax(queryLength - l, 1.0), n = std::fmax(residues - records * l, records);
  const double relative = 4 * (4 * u * (queryLength + l) / m + 4 * u * (residues + records * l) / n +
                               4 * u * p.lambda * largest + 16 * u);
  KarlinAltschulBounds bounds;
  // The ends swap: the E-value falls with the score, so its lower bound comes from high and its
  // upper bound from low.
  bounds.evalueLow = KarlinAltschulEValue(p, high, queryLength, residues, records) * (1 - relative);
  bounds.evalueHigh = KarlinAltschulEValue(p, low, queryLength, residues, records) * (1 + relative);
  // The bit-score margin is absolute, since the subtraction of ln K can bring the result near 0,
  // where a relative margin would vanish.
  const double absolute = 16 * u * (p.lambda * largest + std::fabs(std::log(p.k)) + 1);
  bounds.bitsLow = BitScore(p, low) - absolute;
  bounds.bitsHigh = BitScore(p, high) + absolute;
  return bounds;
}

double UngappedLambda(const ScoreMatrix& matrix, const Frequencies& background) {
  const int size = static_cast<int>(background.probabilities.size());
  double expected = 0;
  int highest = std::numeric_limits<int>::min();
  for (int a = 0; a < size; ++a)
    for (int b = 0; b < size; ++b) {
      const double weight = background.probabilities[a] * background.probabilities[b];
      // Pairs that cannot occur are skipped, so a positive score between letters of zero frequency
      // does not count as a reachable one.
      if (weight == 0) continue;
      expected += weight * matrix[a][b];
      if (matrix[a][b] > highest) highest = matrix[a][b];
    }
  // Without a negative mean and a positive score the doubling loop below could run without end or
  // the bisection could settle on no real root.
  if (!(expected < 0) || highest <= 0) return std::numeric_limits<double>::quiet_NaN();
  const auto moment = [&](double lambda) {
    double sum = 0;
    for (int a = 0; a < size; ++a)
      for (int b = 0; b < size; ++b)
        sum += background.probabilities[a] * background.probabilities[b] * std::exp(lambda * matrix[a][b]);
    return sum;
  };
  // The moment is convex, 1 at 0 with a negative slope: below 1 just above 0,
  // above 1 far enough out.
  double low = 0, high = 1;
  while (moment(high) < 1) high *= 2;
  // high keeps a moment of at least 1 throughout. For four equally frequent letters scoring +1 and
  // -1 the equation gives lambda = ln 3, about 1.0986: the moment at 1 is 0.955, so high doubles
  // to 2 and the halving closes in from there.
  for (int step = 0; step < 200; ++step) {
    const double middle = low + (high - low) / 2;
    // The midpoint meets an end once low and high are neighbouring doubles.
    if (middle <= low || middle >= high) break;
    (moment(middle) < 1 ? low : high) = middle;
  }
  return high;
}

std::optional<KarlinAltschul> TabulatedOptimalScore(const std::string& matrix, int open, int ext) {
  for (const KarlinAltschulEntry& entry : table)
    if (entry.temperature == 0 && SameSettings(entry, matrix, open, ext)) return entry.parameters;
  return std::nullopt;
}

std::optional<KarlinAltschul> TabulatedVellicor(const std::string& matrix, int open, int ext,
                                                double temperature) {
  if (!(temperature > 0)) return std::nullopt;
  // Below the grid the vellicor tends to the optimal score as T goes to 0:
  // lambda, ln K and ln H linear in T between the optimal score's entry and
  // the grid's first temperature.
  const KarlinAltschulEntry* optimal = nullptr;
  for (const KarlinAltschulEntry& entry : table)
    if (entry.temperature == 0 && SameSettings(entry, matrix, open, ext)) optimal = &entry;
  for (const KarlinAltschulEntry& entry : table) {
    if (entry.temperature == 0 || !SameSettings(entry, matrix, open, ext)) continue;
    // Only the first grid row of the settings is looked at; at or above its temperature the second
    // loop takes over.
    if (!optimal || temperature >= entry.temperature) break;
    const double t = temperature / entry.temperature;
    const KarlinAltschul& p = optimal->parameters;
    const KarlinAltschul& q = entry.parameters;
    // Linear in the logarithm means geometric for k and h: halfway, k is sqrt(p.k * q.k).
    return KarlinAltschul{p.lambda + t * (q.lambda - p.lambda),
                          std::exp(std::log(p.k) + t * (std::log(q.k) - std::log(p.k))),
                          std::exp(std::log(p.h) + t * (std::log(q.h) - std::log(p.h)))};
  }
  const KarlinAltschulEntry* below = nullptr;
  for (const KarlinAltschulEntry& entry : table) {
    if (entry.temperature == 0 || !SameSettings(entry, matrix, open, ext)) continue;
    // An exact grid temperature returns its row untouched, free of interpolation rounding.
    if (entry.temperature == temperature) return entry.parameters;
    if (entry.temperature < temperature) {
      below = &entry;
    } else if (below) {
      // This is the first row above the temperature, and below holds the last one under it. For T
      // = 2 between rows at 1 and 4, t is 0.5.
      const double t = (std::log(temperature) - std::log(below->temperature)) /
                       (std::log(entry.temperature) - std::log(below->temperature));
      const auto between = [t](double a, double b) { return a + t * (b - a); };
      const KarlinAltschul& p = below->parameters;
      const KarlinAltschul& q = entry.parameters;
      KarlinAltschul result;
      // The product lambda * T is interpolated, then divided by T. Lambdas of 0.3 at T = 1 and
      // 0.05 at T = 4 give products 0.3 and 0.2, so at T = 2 the result is 0.25 / 2 = 0.125.
      result.lambda = between(p.lambda * below->temperature, q.lambda * entry.temperature) / temperature;
      result.k = std::exp(between(std::log(p.k), std::log(q.k)));
      result.h = std::exp(between(std::log(p.h), std::log(q.h)));
      return result;
    } else {
      // The temperature lies under the grid and there was no optimal-score row to interpolate
      // from.
      return std::nullopt;
    }
  }
  return std::nullopt;
}

const KarlinAltschulEntry* KarlinAltschulTable(std::size_t& count) {
  count = tableSize;
  return table;
}
