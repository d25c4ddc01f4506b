#include "stats/karlin_altschul.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "proteinmatrix/matrix_testing.h"
#include "seqtools/drand48.h"
#include "stats/background.h"
#include "stats/karlin_altschul_fit.h"
#include "stats/null_simulation.h"

namespace {
constexpr double infinity = std::numeric_limits<double>::infinity();

// BLAST+ prints these ungapped lambdas for the Robinson and Robinson
// background: an outside value the root must reproduce. (Not blosum80: the
// catalogue's is the 1/3-bit Blocks matrix, BLAST+'s a half-bit one.)
TEST(UngappedLambda, MatchesThePublishedValuesAndSolvesItsEquation) {
  const struct {
    const char* matrix;
    double lambda;
  } cases[] = {{"blosum62", 0.3176}, {"blosum45", 0.2291}, {"pam30", 0.3400}};
  const Frequencies& p = ProteinBackground();
  for (const auto& c : cases) {
    const ScoreMatrix matrix = CatalogueMatrix(c.matrix);
    const double lambda = UngappedLambda(matrix, p);
    EXPECT_NEAR(lambda, c.lambda, 6e-4) << c.matrix;
    double moment = 0;
    for (int a = 0; a < 20; ++a)
      for (int b = 0; b < 20; ++b)
        moment += p.probabilities[a] * p.probabilities[b] * std::exp(lambda * matrix[a][b]);
    EXPECT_NEAR(moment, 1.0, 1e-12) << c.matrix;
  }
  ScoreMatrix positive = CatalogueMatrix("blosum62");
  for (int a = 0; a < 20; ++a)
    for (int b = 0; b < 20; ++b) positive[a][b] = 1;
  EXPECT_TRUE(std::isnan(UngappedLambda(positive, p)));
}

TEST(KarlinAltschulEValue, FollowsTheFormulaWithItsClampsAndBits) {
  const KarlinAltschul plain = {0.25, 0.05, infinity};
  EXPECT_DOUBLE_EQ(KarlinAltschulEValue(plain, 40, 200, 1e6, 3000), 0.05 * 200 * 1e6 * std::exp(-10.0));
  const KarlinAltschul edged = {0.25, 0.05, 0.5};
  // l = 0.25 * 40 / 0.5 = 20 residues off each record and the query.
  EXPECT_DOUBLE_EQ(LengthAdjustment(edged, 40), 20);
  EXPECT_DOUBLE_EQ(SearchSpace(edged, 40, 200, 1e6, 3000), 180 * (1e6 - 3000 * 20));
  // A score whose alignment outgrows the sequences keeps 1 residue of each.
  EXPECT_DOUBLE_EQ(SearchSpace(edged, 1000, 200, 1e6, 3000), 1 * 3000.0);
  EXPECT_DOUBLE_EQ(SearchSpace(edged, -5, 200, 1e6, 3000), 200 * 1e6);
  // E = m' n' 2^-bits.
  const double bits = BitScore(edged, 40);
  EXPECT_NEAR(KarlinAltschulEValue(edged, 40, 200, 1e6, 3000),
              SearchSpace(edged, 40, 200, 1e6, 3000) * std::exp2(-bits),
              1e-12 * KarlinAltschulEValue(edged, 40, 200, 1e6, 3000));
}

// What is computed at any score of [low, high] lies within the bounds, also
// where the effective lengths are clamped and where the interval is one
// double wide; beyond the interval's own spread (E moves with the score
// and with the length adjustment) they add little.
TEST(KarlinAltschulFiguresWithin, BoundTheFiguresOfEveryScoreInTheInterval) {
  const KarlinAltschul p = {0.2894, 0.0848, 0.466};
  DRand48 random(17);
  for (int i = 0; i < 3000; ++i) {
    const double low = 5 + random.Next() * 800;
    const double high = i % 3 == 0 ? std::nextafter(low, HUGE_VAL) : low * (1 + random.Next() * 1e-8);
    const double m = 20 + random.Next() * 2000, records = 1 + std::floor(random.Next() * 5000);
    const double residues = records * (20 + random.Next() * 600);
    const KarlinAltschulBounds bounds = KarlinAltschulFiguresWithin(p, low, high, m, residues, records);
    EXPECT_LT(bounds.evalueHigh / bounds.evalueLow - 1, 10 * p.lambda / p.h * (high - low) + 1e-9);
    for (int k = 0; k <= 8; ++k) {
      const double score = k == 8 ? high : low + (high - low) * k / 8;
      const double e = KarlinAltschulEValue(p, score, m, residues, records);
      const double bits = BitScore(p, score);
      ASSERT_TRUE(bounds.evalueLow <= e && e <= bounds.evalueHigh) << low << " " << high << " " << m;
      ASSERT_TRUE(bounds.bitsLow <= bits && bits <= bounds.bitsHigh) << low << " " << high;
    }
  }
}

// A temperature of the grid, the first one included, gives its entry's own
// parameters, not an interpolation that rounds near them.
TEST(KarlinAltschulTable, GridTemperaturesGiveTheirEntriesExactly) {
  std::size_t count = 0;
  const KarlinAltschulEntry* table = KarlinAltschulTable(count);
  for (std::size_t i = 0; i < count; ++i) {
    if (table[i].temperature == 0) continue;
    const std::optional<KarlinAltschul> found =
        TabulatedVellicor(table[i].matrix, table[i].open, table[i].ext, table[i].temperature);
    ASSERT_TRUE(found) << table[i].matrix << " T=" << table[i].temperature;
    EXPECT_EQ(found->lambda, table[i].parameters.lambda) << table[i].matrix << " T=" << table[i].temperature;
    EXPECT_EQ(found->k, table[i].parameters.k) << table[i].matrix << " T=" << table[i].temperature;
    EXPECT_EQ(found->h, table[i].parameters.h) << table[i].matrix << " T=" << table[i].temperature;
  }
}

TEST(KarlinAltschulTable, HoldsTheCommonSettingsAndInterpolatesTheVellicor) {
  for (const char* matrix :
       {"blosum45", "blosum50", "blosum62", "blosum80", "blosum90", "pam30", "pam70", "pam250"}) {
    bool found = false;
    std::size_t count = 0;
    const KarlinAltschulEntry* table = KarlinAltschulTable(count);
    for (std::size_t i = 0; i < count; ++i)
      if (table[i].temperature == 0 && std::string(table[i].matrix) == matrix) {
        found = true;
        const KarlinAltschul& p = table[i].parameters;
        EXPECT_TRUE(p.lambda > 0.1 && p.lambda < 1 && p.k > 0 && p.k < 1 && p.h > 0) << matrix;
      }
    EXPECT_TRUE(found) << matrix;
  }
  const std::optional<KarlinAltschul> opt = TabulatedOptimalScore("blosum62", 11, 1);
  ASSERT_TRUE(opt);
  EXPECT_FALSE(TabulatedOptimalScore("blosum62", 12, 1));
  EXPECT_FALSE(TabulatedOptimalScore("my.matrix", 11, 1));

  const std::optional<KarlinAltschul> at1 = TabulatedVellicor("blosum62", 11, 1, 1.0);
  const std::optional<KarlinAltschul> at2 = TabulatedVellicor("blosum62", 11, 1, 2.0);
  const std::optional<KarlinAltschul> between = TabulatedVellicor("blosum62", 11, 1, std::sqrt(2.0));
  ASSERT_TRUE(at1 && at2 && between);
  // Half way in ln T between 1 and 1.5: lambda*T, ln K and ln H half way.
  const std::optional<KarlinAltschul> at15 = TabulatedVellicor("blosum62", 11, 1, 1.5);
  const std::optional<KarlinAltschul> middle = TabulatedVellicor("blosum62", 11, 1, std::sqrt(1.5));
  ASSERT_TRUE(at15 && middle);
  EXPECT_NEAR(middle->lambda * std::sqrt(1.5), (at1->lambda + at15->lambda * 1.5) / 2, 1e-12);
  EXPECT_NEAR(std::log(middle->k), (std::log(at1->k) + std::log(at15->k)) / 2, 1e-12);
  EXPECT_NEAR(std::log(middle->h), (std::log(at1->h) + std::log(at15->h)) / 2, 1e-12);
  // Below the grid: linear in T from the optimal score's entry.
  const std::optional<KarlinAltschul> first = TabulatedVellicor("blosum62", 11, 1, 0.25);
  const std::optional<KarlinAltschul> low = TabulatedVellicor("blosum62", 11, 1, 0.125);
  ASSERT_TRUE(first && low);
  EXPECT_NEAR(low->lambda, (opt->lambda + first->lambda) / 2, 1e-12);
  EXPECT_NEAR(std::log(low->k), (std::log(opt->k) + std::log(first->k)) / 2, 1e-12);
  EXPECT_NEAR(TabulatedVellicor("blosum62", 11, 1, 1e-9)->lambda, opt->lambda, 1e-9);
  EXPECT_FALSE(TabulatedVellicor("blosum62", 11, 1, 0));
  EXPECT_FALSE(TabulatedVellicor("blosum62", 11, 1, -1));
  EXPECT_FALSE(TabulatedVellicor("blosum62", 11, 1, 100));
  EXPECT_FALSE(TabulatedVellicor("blosum62", 11, 1, std::nan("")));
  EXPECT_FALSE(TabulatedVellicor("blosum62", 7, 1, 1.0));
}

// Scores drawn from the law itself, by inverting P(S >= x) = 1 - e^{-E(x)}
// (E decreases in x): continuous, or the integer s with
// P(S >= s + 1) < u <= P(S >= s).
std::vector<NullScore> LawSample(const KarlinAltschul& p, bool integers, int perLength, std::uint32_t seed) {
  DRand48 random(seed);
  std::vector<NullScore> sample;
  for (const double length : {60.0, 120.0, 240.0, 480.0})
    for (int j = 0; j < perLength; ++j) {
      double u = random.Next();
      while (u == 0) u = random.Next();
      const double target = -std::log1p(-u);  // E(x) at the draw: P(S >= x) = u
      double low = -100, high = 1000;
      for (int step = 0; step < 200; ++step) {
        const double middle = (low + high) / 2;
        (KarlinAltschulEValue(p, middle, length, length, 1) > target ? low : high) = middle;
      }
      sample.push_back({integers ? std::floor(low) : low, length, length});
    }
  return sample;
}

// lambda within 3 %, K within a factor 1.35; H, which only the spread of the
// lengths tells, within 35 %; and the fit's likelihood at least the truth's.
TEST(FitKarlinAltschul, RecoversTheLawItIsDrawnFrom) {
  const KarlinAltschul truth = {0.27, 0.05, 0.4};
  for (const bool integers : {false, true})
    for (std::uint32_t seed = 1; seed <= 4; ++seed) {
      KarlinAltschulFitOptions options;
      options.integerScores = integers;
      const std::vector<NullScore> sample = LawSample(truth, integers, 2000, seed);
      const KarlinAltschul fit = FitKarlinAltschul(sample, options);
      EXPECT_NEAR(fit.lambda, truth.lambda, 0.03 * truth.lambda) << integers << " seed " << seed;
      EXPECT_NEAR(std::log(fit.k), std::log(truth.k), 0.3) << integers << " seed " << seed;
      EXPECT_NEAR(fit.h, truth.h, 0.35 * truth.h) << integers << " seed " << seed;
      EXPECT_LE(KarlinAltschulNegativeLogLikelihood(sample, options, fit),
                KarlinAltschulNegativeLogLikelihood(sample, options, truth));
    }
}

// High scores of related pairs among the null ones: cut off, they no longer
// pull lambda down.
TEST(FitKarlinAltschul, CensoringKeepsRelatedPairsOutOfTheFit) {
  const KarlinAltschul truth = {0.27, 0.05, infinity};
  std::vector<NullScore> sample = LawSample(truth, true, 500, 11);
  for (int j = 0; j < 60; ++j) sample.push_back({80.0 + j, 240, 240});
  KarlinAltschulFitOptions options;
  options.lengthAdjustment = false;
  const KarlinAltschul open = FitKarlinAltschul(sample, options);
  options.truncateAt = 60;
  const KarlinAltschul cut = FitKarlinAltschul(sample, options);
  EXPECT_LT(open.lambda, 0.9 * truth.lambda);
  EXPECT_NEAR(cut.lambda, truth.lambda, 0.04 * truth.lambda);
  EXPECT_EQ(cut.h, infinity);
  // A run's fit cuts off its top tenth, inside the null bulk: the rest must
  // be fitted as the law below the cut, or lambda comes out far too high.
  const KarlinAltschul run = FitRunScores(sample, true);
  EXPECT_NEAR(run.lambda, truth.lambda, 0.05 * truth.lambda);
  EXPECT_NEAR(std::log(run.k), std::log(truth.k), 0.3);
  EXPECT_TRUE(std::isnan(FitRunScores(LawSample(truth, true, 100, 3), true).lambda));  // 400 < 500 pairs
  EXPECT_TRUE(std::isnan(FitKarlinAltschul({{3, 10, 10}, {3, 10, 10}}, options).lambda));
  EXPECT_TRUE(std::isnan(FitKarlinAltschul({{3, 10, 10}}, options).lambda));
}

// A short re-simulation at lengths the table was not fitted at (new pairs):
// the share of pairs the table gives p < 0.1 is 0.1 within 3.5 binomial
// standard errors. A lambda off by 5 %, or K off by a factor 2, moves it
// out of that band.
TEST(KarlinAltschulTable, AgreesWithAShortReSimulation) {
  const ScoreMatrix blosum62 = Blosum62();
  const ScoreMatrix blosum50 = CatalogueMatrix("blosum50");
  const struct {
    const ScoreMatrix& matrix;
    const char* name;
    int open, ext;
    double temperature;
  } cases[] = {
      {blosum62, "blosum62", 11, 1, 0}, {blosum50, "blosum50", 13, 2, 0}, {blosum62, "blosum62", 11, 1, 1}};
  constexpr unsigned pairs = 600;
  for (const auto& c : cases) {
    const std::optional<KarlinAltschul> parameters =
        c.temperature == 0 ? TabulatedOptimalScore(c.name, c.open, c.ext)
                           : TabulatedVellicor(c.name, c.open, c.ext, c.temperature);
    ASSERT_TRUE(parameters) << c.name;
    const NullSimulation simulation{c.matrix, c.open, c.ext, c.temperature, {100, 300}, pairs, 4};
    const std::vector<NullScore> scores = SimulateNullScores(simulation);
    for (int length = 0; length < 2; ++length) {
      double below = 0;
      for (unsigned j = 0; j < pairs; ++j) {
        const NullScore& s = scores[length * pairs + j];
        const double p =
            -std::expm1(-KarlinAltschulEValue(*parameters, s.score, s.firstLength, s.secondLength, 1));
        below += p < 0.1 ? 1 : 0;
      }
      below /= pairs;
      EXPECT_NEAR(below, 0.1, 3.5 * std::sqrt(0.09 / pairs))
          << c.name << " T " << c.temperature << " length " << simulation.lengths[length];
    }
  }
}
}  // namespace
