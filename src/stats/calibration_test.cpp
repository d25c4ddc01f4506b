// On unrelated pairs the p-values are calibrated: the share of pairs with
// p < alpha is alpha within the binomial error. Small and fixed-seed; the
// larger table over temperatures and real proteins is bench/calibration.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "align/optimal/smith_waterman.h"
#include "align/partition/partition_function.h"
#include "proteinmatrix/protein_matrix.h"
#include "stats/background.h"
#include "stats/significance.h"

namespace {
// Each random pair gets two scores, the optimal one and the partition function, and each score is
// judged against 40 shuffles. The test then counts how often the p-value falls below 0.5 and 0.1.
TEST(Calibration, RandomUnrelatedPairsGetUniformGumbelPValues) {
  constexpr unsigned pairs = 200, length = 40, shuffles = 40;
  ScoreMatrix matrix(proteinAlphabet, proteinAlphabet);
  ASSERT_TRUE(GetProteinMatrix("blosum62", matrix));
  const BoltzmannWeight weights(matrix, 1.0);
  const double alphas[] = {0.5, 0.1};
  unsigned optBelow[2] = {0, 0}, vellicorBelow[2] = {0, 0};
  for (unsigned k = 0; k < pairs; ++k) {
    // A seed of its own makes each pair independent of how many numbers earlier pairs consumed.
    DRand48 random(1000003u + k);
    const ProteinSequence first = RandomProtein(length, random);
    const ProteinSequence second = RandomProtein(length, random);
    PartitionWorkspace workspace;
    // The slots must follow the order of the observed scores passed below, optimal first, because
    // summaries[0] and summaries[1] are read in that order. The workspace is captured by
    // reference, so the calls for one pair reuse it.
    const ShuffleScorer score = [&](unsigned, const Sequence& shuffled, std::vector<double>& scores) {
      scores[0] = SmithWaterman(first, shuffled, matrix, 11, 1);
      scores[1] = SwPartitionFunctionExact(first, shuffled, weights, 11, 1, workspace);
    };
    const std::vector<NullSummary> summaries =
        ShuffleSignificance(second, 0, shuffles,
                            {double(SmithWaterman(first, second, matrix, 11, 1)),
                             SwPartitionFunctionExact(first, second, weights, 11, 1)},
                            1, score);
    for (int a = 0; a < 2; ++a) {
      optBelow[a] += summaries[0].gumbelP < alphas[a] ? 1 : 0;
      vellicorBelow[a] += summaries[1].gumbelP < alphas[a] ? 1 : 0;
    }
  }
  for (int a = 0; a < 2; ++a) {
    const double alpha = alphas[a];
    // Standard deviation of a share over 200 pairs. For alpha 0.5 it is about 0.035, so shares
    // from 0.39 to 0.61 pass; for alpha 0.1 it is about 0.021, which allows 0.04 to 0.16.
    const double sd = std::sqrt(alpha * (1.0 - alpha) / pairs);
    EXPECT_NEAR(optBelow[a] / double(pairs), alpha, 3.0 * sd) << "optimal score, alpha " << alpha;
    EXPECT_NEAR(vellicorBelow[a] / double(pairs), alpha, 3.0 * sd) << "vellicor, alpha " << alpha;
  }
}
}  // namespace
