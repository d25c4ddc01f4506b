/*
 * Checks the null-sample summaries on small samples worked by hand, mostly by exact equality and
 * not within a tolerance.
 */
#include "stats/null_statistics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

TEST(SampleMean, HandWorkedSample) {
  const std::vector<double> values{2, 4, 4, 4, 5, 5, 7, 9};
  // The differences from the first value, 2, sum to 24, so the mean is 2 + 24/8 = 5.
  const double mean = SampleMean(values);
  EXPECT_EQ(mean, 5.0);
  // Squared deviations sum to 32; divisor N - 1 = 7.
  EXPECT_DOUBLE_EQ(SampleStandardDeviation(values, mean), std::sqrt(32.0 / 7.0));
}

TEST(SampleMean, ShiftedByTheFirstValueSoEqualValuesGiveThemselves) {
  // A plain sum would give 0.30000000000000004 / 3, not 0.1.
  const std::vector<double> values{0.1, 0.1, 0.1};
  // Each difference from the first value is 0, so the mean is 0.1 + 0/3.
  const double mean = SampleMean(values);
  EXPECT_EQ(mean, 0.1);
  EXPECT_EQ(SampleStandardDeviation(values, mean), 0.0);
}

TEST(SampleMean, LargeScoresWithASmallSpreadKeepTheirDigits) {
  const std::vector<double> values{1e15 + 1, 1e15 + 2, 1e15 + 3};
  // Differences 0, 1, 2 sum to 3, giving 1e15 + 1 + 3/3; the deviations -1, 0, 1 then give
  // sqrt(2/2) = 1.
  const double mean = SampleMean(values);
  EXPECT_EQ(mean, 1e15 + 2);
  EXPECT_EQ(SampleStandardDeviation(values, mean), 1.0);
}

TEST(SampleMean, DegenerateSamples) {
  EXPECT_TRUE(std::isnan(SampleMean({})));
  EXPECT_EQ(SampleMean({3.5}), 3.5);
  EXPECT_TRUE(std::isnan(SampleStandardDeviation({3.5}, 3.5)));
  EXPECT_TRUE(std::isnan(SampleStandardDeviation({}, 0.0)));
}

TEST(ZScore, QuotientAndItsDegenerateCases) {
  EXPECT_EQ(ZScore(7.0, 5.0, 2.0), 1.0);
  EXPECT_EQ(ZScore(3.0, 5.0, 2.0), -1.0);
  // With sd 0 the result is NaN whether the observed score lies above, below or on the mean; plain
  // division would give an infinity in the first two cases.
  EXPECT_TRUE(std::isnan(ZScore(6.0, 5.0, 0.0)));
  EXPECT_TRUE(std::isnan(ZScore(4.0, 5.0, 0.0)));
  EXPECT_TRUE(std::isnan(ZScore(5.0, 5.0, 0.0)));
  // A NaN sd, which a sample of fewer than two values yields, fails the sd > 0 test too.
  EXPECT_TRUE(std::isnan(ZScore(5.0, 5.0, std::nan(""))));
}

TEST(EmpiricalPValue, CountsTiesAsAsHighAndTheObservedAsOneDraw) {
  const std::vector<double> values{1, 2, 3, 3, 4};
  EXPECT_EQ(EmpiricalPValue(values, 3.0), 4.0 / 6.0);  // 3, 3, 4 and the observed
  EXPECT_EQ(EmpiricalPValue(values, 4.5), 1.0 / 6.0);  // above every shuffle
  EXPECT_EQ(EmpiricalPValue(values, 0.0), 1.0);        // below every shuffle
  EXPECT_EQ(EmpiricalPValue({}, 1.0), 1.0);
}

TEST(EValue, ProbabilityTimesTargets) {
  EXPECT_EQ(EValue(0.001, 5000), 5.0);
  // With a single target the E-value equals the p-value.
  EXPECT_EQ(EValue(0.25, 1), 0.25);
}
}  // namespace
