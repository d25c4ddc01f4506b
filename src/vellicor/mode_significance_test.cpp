/*
 * Checks shuffle significance by repeating it the slow way: the test permutes, scores and
 * summarizes one seed at a time, then demands the same bits from ComputeSignificance. The scores
 * themselves are compared with the reference kernels, so both the sampling and the scoring are
 * covered. A last test checks that two related globins score far above their shuffles.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "align/partition/partition_function.h"
#include "align/word/word_align.h"
#include "seqtools/sequence_testing.h"
#include "stats/shuffle.h"
#include "vellicor/modes.h"

namespace {

// Stricter than ==: 0.0 and -0.0 differ here, while a NaN equals another of the same bits.
bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

void ExpectSame(const NullSummary& a, const NullSummary& b) {
  // The first element names std::pair so that the list's type can be deduced; the braced ones
  // after it follow that type.
  for (const auto& [x, y] : {std::pair{a.mean, b.mean},
                             {a.sd, b.sd},
                             {a.z, b.z},
                             {a.gumbel.location, b.gumbel.location},
                             {a.gumbel.scale, b.gumbel.scale},
                             {a.gumbelP, b.gumbelP},
                             {a.empiricalP, b.empiricalP}})
    EXPECT_TRUE(SameBits(x, y)) << x << " " << y;
}

// One parameter set of the suite; two temperatures make the run a scan.
struct Case {
  const char* name;
  std::vector<double> temperatures;
  int word;         // 0: gapped
  unsigned window;  // 0: whole sequence
};
// GoogleTest finds this by its name and uses it to print the parameter in failure messages.
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class ShuffleSignificance : public testing::TestWithParam<Case> {};

// The figures equal those computed from N separate uniform permutations,
// shuffle i made with the generator seeded with i, scored by the exact
// kernels; the thread count changes no bit.
TEST_P(ShuffleSignificance, EqualsSeparateSeededShufflesOnAnyThreads) {
  const Case& c = GetParam();
  Options options;
  options.temperatures = c.temperatures;
  options.shuffles = minShuffles;
  options.shuffleWindow = c.window;
  // Without a word length the options keep their defaults, which the gapped kernels serve.
  if (c.word > 0) {
    options.word = c.word;
    options.wordGiven = true;
  }
  const RunModel model(options);
  const ProteinSequence first = Protein(myoglobin), second = Protein(betaGlobin);
  PairWorkspace workspace;
  const TemperatureResult observed =
      ComputeTemperatureScores(model, first, second, workspace, VellicorDigits::exact);

  std::vector<double> optScores;
  std::vector<std::vector<double>> vellicors(c.temperatures.size());
  for (std::uint32_t seed = 1; seed <= options.shuffles; ++seed) {
    // A fresh copy of the original each time: permuting the previous shuffle again would make
    // sample i depend on all the seeds before it.
    ProteinSequence shuffled = second;
    DRand48 random(seed);
    PermuteWithinWindows(shuffled, c.window, random);
    // A workspace of its own, so nothing left by an earlier shuffle can influence the expected
    // values.
    PairWorkspace own;
    const TemperatureResult scores =
        ComputeTemperatureScores(model, first, shuffled, own, VellicorDigits::exact);
    optScores.push_back(scores.optScore);
    for (std::size_t k = 0; k < c.temperatures.size(); ++k)
      vellicors[k].push_back(scores.vellicors[k].vellicor);
    // Three seeds compare the scoring function with the plain kernels; the remaining seeds go
    // through the same function.
    if (seed <= 3) {  // the values are the plain kernels' own, bit for bit
      for (std::size_t k = 0; k < c.temperatures.size(); ++k) {
        const double plain =
            c.word > 0
                ? WordAlignZExact(first, shuffled, model.Weights(k), model.minWord, *model.maxWord)
                : SwPartitionFunctionReference(first, shuffled, model.Weights(k), model.open, model.ext);
        EXPECT_TRUE(SameBits(scores.vellicors[k].vellicor, plain)) << "shuffle " << seed;
      }
    }
  }
  for (std::size_t k = 0; k < c.temperatures.size(); ++k) {
    const double plain =
        c.word > 0 ? WordAlignZExact(first, second, model.Weights(k), model.minWord, *model.maxWord)
                   : SwPartitionFunctionReference(first, second, model.Weights(k), model.open, model.ext);
    EXPECT_TRUE(SameBits(observed.vellicors[k].vellicor, plain));
    // The call without VellicorDigits::exact must report the same bits for the observed pair.
    EXPECT_TRUE(SameBits(ComputeTemperature(model, first, second, workspace).vellicors[k].vellicor, plain));
  }
  // The expected samples are computed once, before this loop, so agreement for both counts also
  // shows that one and three threads agree with each other.
  for (const unsigned threads : {1u, 3u}) {
    const Significance significance = ComputeSignificance(model, first, second, observed, threads, workspace);
    EXPECT_EQ(significance.shuffles, options.shuffles);
    ExpectSame(significance.optScore, SummarizeNull(optScores, observed.optScore));
    // An assertion, not an expectation, because the loop below indexes by this size.
    ASSERT_EQ(significance.vellicor.size(), c.temperatures.size());
    for (std::size_t k = 0; k < c.temperatures.size(); ++k)
      ExpectSame(significance.vellicor[k], SummarizeNull(vellicors[k], observed.vellicors[k].vellicor));
  }
}

INSTANTIATE_TEST_SUITE_P(Runs, ShuffleSignificance,
                         testing::Values(Case{"gapped", {1.0}, 0, 0}, Case{"scan", {0.5, 2.0}, 0, 0},
                                         Case{"words", {1.0}, 4, 0}, Case{"window", {1.0}, 0, 25}),
                         [](const testing::TestParamInfo<Case>& test) {
                           // Becomes part of the test's name, so case names must be unique and
                           // hold just letters, digits or underscores.
                           return std::string(test.param.name);
                         });

// Related proteins stand far out of their null samples.
TEST(ShuffleSignificance, GlobinsAreSurprising) {
  Options options;
  // Forty samples resolve a counted fraction in steps of 1/40 = 0.025, so the 1e-6 bounds below
  // are put on gumbelP rather than on empiricalP.
  options.shuffles = 40;
  const RunModel model(options);
  PairWorkspace workspace;
  const TemperatureResult result =
      ComputeTemperature(model, Protein(myoglobin), Protein(betaGlobin), workspace, 2);
  // Stops here when there is no significance, since the lines below dereference it.
  ASSERT_TRUE(result.significance);
  EXPECT_LT(result.significance->optScore.gumbelP, 1e-6);
  EXPECT_LT(result.significance->vellicor[0].gumbelP, 1e-6);
  EXPECT_GT(result.significance->vellicor[0].z, 8);
}

}  // namespace
