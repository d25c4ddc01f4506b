#ifndef VELLICOR_STATS_GUMBEL_H
#define VELLICOR_STATS_GUMBEL_H

// The Gumbel (type I extreme-value, of maxima) distribution,
// P(X <= x) = exp(-exp(-(x - location) / scale)), the law of the best local
// alignment score of unrelated sequences, fitted to a null sample by maximum
// likelihood.

#include <vector>

struct GumbelFit {
  double location;  // mu
  double scale;     // beta; 0 for a point mass at `location`
};

// The maximum-likelihood fit. The scale is the one root of the increasing
// function
//   g(beta) = beta - mean + sum x_i e^{-x_i/beta} / sum e^{-x_i/beta},
// bracketed by (0, mean - min] (g tends to min - mean < 0 as beta -> 0 and
// g(mean - min) > 0), found by Newton steps that fall back to bisection
// whenever a step leaves the bracket, at most 200 steps; then
//   location = -beta ln((1/N) sum e^{-x_i/beta}).
// The exponentials are taken of -(x_i - min)/beta, so none overflows and the
// sums are at least 1. Sums run in index order: the result depends on the
// values and their order only.
// Degenerate samples: all values equal (N = 1 included) give the point mass
// {that value, 0}, the limit of the likelihood; N = 0 or a value that is not
// finite gives {NaN, NaN}.
GumbelFit FitGumbel(const std::vector<double>& values);

// g(beta) above, computed the same way: the residual of the scale's
// likelihood equation, 0 at the fitted scale up to rounding. beta > 0.
double GumbelScaleResidual(const std::vector<double>& values, double beta);

// P(X >= x) = -expm1(-exp(-(x - location)/scale)), accurate for tiny
// probabilities (about e^{-z} for large z). For a point mass (scale 0): 1 when
// x <= location, else 0. NaN when x or the fit is NaN.
double GumbelPValue(double x, const GumbelFit& fit);

#endif
