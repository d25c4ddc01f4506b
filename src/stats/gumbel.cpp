// Maximum likelihood for the Gumbel of maxima. With z_i = (x_i - mu)/beta the
// log-likelihood is -N ln beta - sum z_i - sum e^{-z_i}. Setting its
// derivative in mu to 0 gives e^{-mu/beta} = N / sum e^{-x_i/beta}; putting
// that into the derivative in beta leaves one equation in beta alone,
// g(beta) = 0 with g as in the header. The weighted mean
// m(beta) = sum x_i w_i / sum w_i, w_i = e^{-x_i/beta}, rises from min to the
// mean as beta grows (its derivative is the w-weighted variance over beta^2),
// so g' = 1 + var_w / beta^2 > 0: one root, inside the bracket. Shifting every
// x_i by the minimum scales all w_i by one factor, which cancels in m and
// reappears in mu as the added minimum.

#include "stats/gumbel.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr int maxSteps = 200;  // bisection alone would need about 60 to reach rounding

struct ScaleEquation {
  double value;       // g(beta)
  double derivative;  // g'(beta)
};

// g and g' at beta from the values shifted by their minimum (all >= 0) and
// their mean (the shifted mean).
ScaleEquation Evaluate(const std::vector<double>& shifted, double shiftedMean, double beta) {
  double weightSum = 0.0, firstMoment = 0.0, secondMoment = 0.0;
  for (double y : shifted) {
    const double weight = std::exp(-y / beta);
    weightSum += weight;
    firstMoment += y * weight;
    secondMoment += y * y * weight;
  }
  const double weightedMean = firstMoment / weightSum;
  const double weightedVariance = std::max(0.0, secondMoment / weightSum - weightedMean * weightedMean);
  return {beta - shiftedMean + weightedMean, 1.0 + weightedVariance / (beta * beta)};
}

bool AllFinite(const std::vector<double>& values) {
  return std::all_of(values.begin(), values.end(), [](double x) { return std::isfinite(x); });
}
}  // namespace

double GumbelScaleResidual(const std::vector<double>& values, double beta) {
  if (values.empty() || !AllFinite(values)) return notANumber;
  const double minimum = *std::min_element(values.begin(), values.end());
  std::vector<double> shifted(values.size());
  double sum = 0.0;
  for (std::size_t i = 0; i < values.size(); ++i) {
    shifted[i] = values[i] - minimum;
    sum += shifted[i];
  }
  return Evaluate(shifted, sum / static_cast<double>(values.size()), beta).value;
}

GumbelFit FitGumbel(const std::vector<double>& values) {
  if (values.empty() || !AllFinite(values)) return {notANumber, notANumber};
  const double minimum = *std::min_element(values.begin(), values.end());
  const double count = static_cast<double>(values.size());
  std::vector<double> shifted(values.size());
  double sum = 0.0;
  for (std::size_t i = 0; i < values.size(); ++i) {
    shifted[i] = values[i] - minimum;
    sum += shifted[i];
  }
  const double shiftedMean = sum / count;
  if (!(shiftedMean > 0.0)) return {values[0], 0.0};  // all equal: a point mass

  // g(low) < 0 and g(high) >= 0 throughout; low = 0 stands for the limit.
  double low = 0.0, high = shiftedMean;
  double squares = 0.0;
  for (double y : shifted) squares += (y - shiftedMean) * (y - shiftedMean);
  // The moment estimate sd * sqrt(6) / pi starts the search.
  double beta = count > 1.0 ? std::sqrt(squares / (count - 1.0)) * 0.7796968012336761 : 0.0;
  if (!(beta > low && beta < high)) beta = 0.5 * high;
  for (int step = 0; step < maxSteps; ++step) {
    const ScaleEquation equation = Evaluate(shifted, shiftedMean, beta);
    if (equation.value == 0.0) break;
    if (equation.value < 0.0) {
      low = beta;
    } else {
      high = beta;
    }
    double next = beta - equation.value / equation.derivative;
    if (!(next > low && next < high)) next = 0.5 * (low + high);
    const bool converged = std::fabs(next - beta) <= 4.0 * std::numeric_limits<double>::epsilon() * beta;
    beta = next;
    if (converged || !(beta > low && beta < high)) break;  // the bracket closed to rounding
  }

  double weightSum = 0.0;
  for (double y : shifted) weightSum += std::exp(-y / beta);
  return {minimum - beta * std::log(weightSum / count), beta};
}

double GumbelPValue(double x, const GumbelFit& fit) {
  if (std::isnan(x) || std::isnan(fit.location) || std::isnan(fit.scale)) return notANumber;
  if (fit.scale == 0.0) return x <= fit.location ? 1.0 : 0.0;
  const double z = (x - fit.location) / fit.scale;
  return -std::expm1(-std::exp(-z));
}
