/*
 * Checks the Gumbel fit and its tail probability. Samples drawn from known parameters go through
 * FitGumbel, and the result is compared with those parameters and put back into
 * GumbelScaleResidual, so the fit is tested both statistically and as the root of its equation.
 * Small fixed samples, an affine change of the data and degenerate inputs cover what random
 * samples do not. The last tests feed hand-made fits to GumbelPValue, including extreme arguments.
 */
#include "stats/gumbel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "seqtools/drand48.h"

namespace {
// n draws by the inverse of the distribution function, u uniform in (0, 1).
std::vector<double> GumbelSample(double location, double scale, int n, std::uint32_t seed) {
  DRand48 random(seed);
  std::vector<double> values(n);
  for (double& x : values) {
    // A draw of exactly 0 is repeated because log(0) would turn the sample value into minus
    // infinity, which FitGumbel answers with NaN.
    double u = random.Next();
    while (u == 0.0) u = random.Next();
    // Solves u = exp(-exp(-(x - location) / scale)) for x. For u = 1/e the inner logarithm is -1
    // and the outer one 0, so x is the location itself.
    x = location - scale * std::log(-std::log(u));
  }
  return values;
}

struct Population {
  const char* name;
  double location, scale;
  int size;
};

class GumbelRecovery : public testing::TestWithParam<Population> {};

// The fit recovers the parameters within 4 asymptotic standard errors
// (var(mu) = 1.1087 beta^2 / n, var(beta) = 0.6079 beta^2 / n) and solves its
// equation to rounding.
TEST_P(GumbelRecovery, FitsWithinSamplingErrorAndSolvesTheEquation) {
  const Population& population = GetParam();
  // The seeds are fixed, so the statistical bounds either hold on every run or fail on every run.
  for (std::uint32_t seed = 1; seed <= 5; ++seed) {
    const std::vector<double> values =
        GumbelSample(population.location, population.scale, population.size, seed);
    const GumbelFit fit = FitGumbel(values);
    const double n = population.size;
    EXPECT_NEAR(fit.location, population.location, 4.0 * population.scale * std::sqrt(1.1087 / n));
    EXPECT_NEAR(fit.scale, population.scale, 4.0 * population.scale * std::sqrt(0.6079 / n));
    // The tolerance grows with the scale and the sample size, as the residual has the unit of the
    // scale and its sums gather rounding from n terms.
    EXPECT_NEAR(GumbelScaleResidual(values, fit.scale), 0.0, 1e-12 * population.scale * n);
  }
}

INSTANTIATE_TEST_SUITE_P(Known, GumbelRecovery,
                         testing::Values(Population{"UnitScale", 0.0, 1.0, 2000},
                                         Population{"AlignmentScores", 35.0, 4.5, 1000},
                                         Population{"FarFromZero", 1e6, 0.25, 500},
                                         Population{"SmallSample", -3.0, 2.0, 50}),
                         [](const testing::TestParamInfo<Population>& entry) { return entry.param.name; });

struct HandCase {
  const char* name;
  std::vector<double> values;
  double location, scale;  // solved independently by bisection to 1e-16
};

class GumbelHandCase : public testing::TestWithParam<HandCase> {};

TEST_P(GumbelHandCase, MatchesIndependentSolution) {
  const HandCase& c = GetParam();
  const GumbelFit fit = FitGumbel(c.values);
  EXPECT_NEAR(fit.scale, c.scale, 1e-12);
  EXPECT_NEAR(fit.location, c.location, 1e-12);
}

// For {0, 1}: beta - 1/2 + 1/(1 + e^{1/beta}) = 0, mu = -beta ln((1 + e^{-1/beta})/2).
INSTANTIATE_TEST_SUITE_P(
    Known, GumbelHandCase,
    testing::Values(HandCase{"ZeroOne", {0, 1}, 0.2526749812809427, 0.4167782798004823},
                    HandCase{"ZeroZeroOne", {0, 0, 1}, 0.12063262610778379, 0.31321568915230547},
                    HandCase{"Skewed", {1, 2, 3, 4, 10}, 2.645185459242939, 2.0329250942007775}),
    [](const testing::TestParamInfo<HandCase>& entry) { return entry.param.name; });

// If every value becomes 3x + 40, the maximum-likelihood scale must become three times as large
// and the location must follow the same map. The tolerances allow for the different rounding of
// the two fits.
TEST(FitGumbel, MovesAndScalesWithTheData) {
  const std::vector<double> values = GumbelSample(0.0, 1.0, 300, 11);
  std::vector<double> moved(values.size());
  for (std::size_t i = 0; i < values.size(); ++i) moved[i] = 3.0 * values[i] + 40.0;
  const GumbelFit fit = FitGumbel(values), movedFit = FitGumbel(moved);
  EXPECT_NEAR(movedFit.scale, 3.0 * fit.scale, 1e-12);
  EXPECT_NEAR(movedFit.location, 3.0 * fit.location + 40.0, 1e-11);
}

// Equal values give a scale of exactly 0, a single value being the same case, while an empty
// sample or one non-finite value makes both fields NaN.
TEST(FitGumbel, DegenerateSamplesGiveStatedResults) {
  const GumbelFit equal = FitGumbel({7.0, 7.0, 7.0});
  EXPECT_EQ(equal.location, 7.0);
  EXPECT_EQ(equal.scale, 0.0);
  const GumbelFit one = FitGumbel({-2.5});
  EXPECT_EQ(one.location, -2.5);
  EXPECT_EQ(one.scale, 0.0);
  const GumbelFit none = FitGumbel({});
  EXPECT_TRUE(std::isnan(none.location) && std::isnan(none.scale));
  const GumbelFit infinite = FitGumbel({1.0, std::numeric_limits<double>::infinity()});
  EXPECT_TRUE(std::isnan(infinite.location) && std::isnan(infinite.scale));
  const GumbelFit notANumber = FitGumbel({1.0, std::nan("")});
  EXPECT_TRUE(std::isnan(notANumber.location) && std::isnan(notANumber.scale));
}

TEST(FitGumbel, OneOutlierAmongEqualValues) {
  // Most weight on the minimum, the root near 0: the bracket holds it.
  std::vector<double> values(999, 0.0);
  // The mean is now 1, so the search bracket is (0, 1]. The moment estimate, sqrt(1000) * 0.78 or
  // about 24.7, falls outside it, and the search has to start from the midpoint 0.5.
  values.push_back(1000.0);
  const GumbelFit fit = FitGumbel(values);
  EXPECT_GT(fit.scale, 0.0);
  EXPECT_TRUE(std::isfinite(fit.location));
  EXPECT_NEAR(GumbelScaleResidual(values, fit.scale), 0.0, 1e-9);
}

TEST(GumbelPValue, KnownValuesAndTails) {
  const GumbelFit fit{10.0, 2.0};
  // At the location z = 0 and p = 1 - e^{-1}; two units further, with scale 2, z = 1.
  EXPECT_DOUBLE_EQ(GumbelPValue(10.0, fit), 1.0 - std::exp(-1.0));
  EXPECT_DOUBLE_EQ(GumbelPValue(12.0, fit), 1.0 - std::exp(-std::exp(-1.0)));
  // Far in the tail p = e^{-z} (1 - e^{-z}/2 + ...): relative accuracy kept.
  EXPECT_NEAR(GumbelPValue(10.0 + 2.0 * 50.0, fit) / std::exp(-50.0), 1.0, 1e-15);
  // e^{-700} is about 1e-304, still a normal double. Computing 1 - exp(-e^{-z}) directly would
  // give 0 here, so this guards the use of expm1.
  EXPECT_NEAR(GumbelPValue(10.0 + 2.0 * 700.0, fit) / std::exp(-700.0), 1.0, 1e-13);
  // Here z = -1000 and exp(1000) overflows to infinity; expm1 of minus infinity is -1, so the
  // result is exactly 1.
  EXPECT_EQ(GumbelPValue(10.0 - 2.0 * 1000.0, fit), 1.0);
  EXPECT_EQ(GumbelPValue(1e308, fit), 0.0);
}

TEST(GumbelPValue, PointMassAndNaN) {
  const GumbelFit pointMass{5.0, 0.0};
  EXPECT_EQ(GumbelPValue(5.0, pointMass), 1.0);
  // The boundary belongs to the upper tail: 4 and 5 give 1, and only values above the point mass
  // give 0.
  EXPECT_EQ(GumbelPValue(4.0, pointMass), 1.0);
  EXPECT_EQ(GumbelPValue(5.5, pointMass), 0.0);
  EXPECT_TRUE(std::isnan(GumbelPValue(std::nan(""), GumbelFit{0.0, 1.0})));
  // The fit of an empty sample can be passed straight on, since its NaN carries through to the
  // probability.
  EXPECT_TRUE(std::isnan(GumbelPValue(1.0, FitGumbel({}))));
}
}  // namespace
