/*
 * Checks the shuffle driver from outside, with real scores and with small stand-alone scorers.
 * TwoScores supplies the observed values of a pair and a scorer that computes the same two
 * statistics for each shuffle; the driver's summaries must equal those of shuffles made one by one
 * in the test, whatever the thread count. The remaining tests cover the count limits, an exception
 * from a scorer, degenerate samples, and pairs that should or should not look related.
 */
#include "stats/significance.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "align/optimal/smith_waterman.h"
#include "align/partition/partition_function.h"
#include "proteinmatrix/protein_matrix.h"
#include "seqtools/sequence_testing.h"
#include "stats/null_statistics.h"
#include "stats/shuffle.h"

namespace {
// The largest thread count used with TwoScores. Worker numbers index its workspaces, so a test
// with more threads has to raise this.
constexpr unsigned maxThreads = 4;

// Initialised once, even if several workers get here together, and then shared by reference. The
// workers only read it. A failed load ends the test program.
const ScoreMatrix& Blosum62() {
  static const ScoreMatrix matrix = [] {
    ScoreMatrix loaded(proteinAlphabet, proteinAlphabet);
    if (!GetProteinMatrix("blosum62", loaded)) std::abort();
    return loaded;
  }();
  return matrix;
}

// A bitwise comparison lets two NaNs of the same bits match and tells 0.0 from -0.0, neither of
// which == does.
bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

void ExpectSameBits(const NullSummary& a, const NullSummary& b) {
  EXPECT_TRUE(SameBits(a.mean, b.mean)) << a.mean << " " << b.mean;
  EXPECT_TRUE(SameBits(a.sd, b.sd)) << a.sd << " " << b.sd;
  EXPECT_TRUE(SameBits(a.z, b.z)) << a.z << " " << b.z;
  EXPECT_TRUE(SameBits(a.gumbel.location, b.gumbel.location));
  EXPECT_TRUE(SameBits(a.gumbel.scale, b.gumbel.scale));
  EXPECT_TRUE(SameBits(a.gumbelP, b.gumbelP));
  EXPECT_TRUE(SameBits(a.empiricalP, b.empiricalP));
}

// The two statistics of a pair: the optimal score and the exact vellicor,
// each worker with its own rows.
class TwoScores {
 public:
  // Both arguments are kept as references, so they must outlive this object; a temporary passed
  // here would dangle.
  TwoScores(const Sequence& query, const BoltzmannWeight& weightsAtT)
      : first(query), weights(weightsAtT), workspaces(maxThreads) {}
  std::vector<double> Observed(const Sequence& second) const {
    return {double(SmithWaterman(first, second, Blosum62(), 11, 1)),
            SwPartitionFunctionExact(first, second, weights, 11, 1)};
  }
  // The scorer holds `this`, so the object must outlive each run that uses it. Worker w touches
  // workspaces[w] alone, and the driver gives a worker one shuffle at a time, which is why the
  // workers need no lock.
  ShuffleScorer Scorer() {
    return [this](unsigned worker, const Sequence& shuffled, std::vector<double>& scores) {
      EXPECT_LT(worker, maxThreads);
      EXPECT_EQ(scores.size(), 2u);
      scores[0] = SmithWaterman(first, shuffled, Blosum62(), 11, 1);
      // The same kernel as in Observed, but working in the worker's own rows. The order of the two
      // scores must match Observed, since the driver pairs them with the observed values by
      // position.
      scores[1] = SwPartitionFunctionExact(first, shuffled, weights, 11, 1, workspaces[worker]);
    };
  }

 private:
  const Sequence& first;
  const BoltzmannWeight& weights;
  std::vector<PartitionWorkspace> workspaces;
};

struct Seeded {
  const char* name;
  std::size_t window;  // 0: the whole sequence
};
// gtest finds this by argument-dependent lookup and prints the case's name in its messages instead
// of the bytes of the struct.
void PrintTo(const Seeded& c, std::ostream* out) { *out << c.name; }

class ShuffleDriver : public testing::TestWithParam<Seeded> {};

// The figures are those of N separate uniform permutations, shuffle i made
// with the generator seeded with i, scored by the allocating kernels, on any
// number of threads, to the bit.
TEST_P(ShuffleDriver, EqualsSeparateSeededShufflesOnAnyThreads) {
  const std::size_t window = GetParam().window;
  const ProteinSequence first = Protein(myoglobin), second = Protein(betaGlobin);
  const BoltzmannWeight weights(Blosum62(), 1.0);
  TwoScores scores(first, weights);
  const std::vector<double> observed = scores.Observed(second);
  constexpr std::uint32_t count = 30;

  std::vector<double> optScores, vellicors;
  for (std::uint32_t seed = 1; seed <= count; ++seed) {
    ProteinSequence shuffled;
    shuffled.codes = second.codes;
    // Seeded directly and not through ShuffleGenerator, so the test also fixes which generator
    // belongs to shuffle i.
    DRand48 random(seed);
    PermuteWithinWindows(shuffled, window, random);
    optScores.push_back(SmithWaterman(first, shuffled, Blosum62(), 11, 1));
    vellicors.push_back(SwPartitionFunctionExact(first, shuffled, weights, 11, 1));
  }
  // The expected scores are computed once, outside the loop, so every thread count is held to the
  // same bits.
  for (const unsigned threads : {1u, 3u, maxThreads}) {
    const std::vector<NullSummary> summaries =
        ShuffleSignificance(second, window, count, observed, threads, scores.Scorer());
    ASSERT_EQ(summaries.size(), 2u);
    ExpectSameBits(summaries[0], SummarizeNull(optScores, observed[0]));
    ExpectSameBits(summaries[1], SummarizeNull(vellicors, observed[1]));
    // z is worked out once more from the single functions, because the two comparisons above rely
    // on SummarizeNull on both sides.
    const double mean = SampleMean(vellicors);
    EXPECT_TRUE(
        SameBits(summaries[1].z, ZScore(observed[1], mean, SampleStandardDeviation(vellicors, mean))));
  }
}

INSTANTIATE_TEST_SUITE_P(Shuffles, ShuffleDriver, testing::Values(Seeded{"Whole", 0}, Seeded{"Windows", 20}),
                         [](const testing::TestParamInfo<Seeded>& entry) { return entry.param.name; });

TEST(ShuffleDriver, CountOutsideTheRangeThrowsBeforeAnyWork) {
  const ProteinSequence second = Protein(betaGlobin);
  // Any call of this scorer fails the test, which is how "before any work" is checked: the
  // exception has to come before the first shuffle is scored.
  const ShuffleScorer never = [](unsigned, const Sequence&, std::vector<double>&) { ADD_FAILURE(); };
  EXPECT_THROW(ShuffleSignificance(second, 0, 0, {0.0}, 1, never), ShuffleCountError);
  EXPECT_THROW(ShuffleSignificance(second, 0, minShuffles - 1, {0.0}, 1, never), ShuffleCountError);
  const ShuffleScorer zero = [](unsigned, const Sequence&, std::vector<double>& scores) { scores[0] = 0; };
  // The lower limit itself is accepted: 19 throws above, 20 runs here and gives one summary for
  // the one observed value.
  EXPECT_EQ(ShuffleSignificance(second, 0, minShuffles, {0.0}, 2, zero).size(), 1u);
  EXPECT_THROW(ShuffleSignificance(second, 0, maxShuffles + std::uint64_t{1}, {0.0}, 2, never),
               ShuffleCountError);
  EXPECT_EQ(ShuffleCountError(0).Message(), "Number of shuffles 0 is not in 20..1000000");
}

// A shuffle whose scoring throws ends the run with that exception, on one
// thread or several, and the shuffles after it are not waited for.
TEST(ShuffleDriver, AShufflesErrorLeavesAsItself) {
  const ProteinSequence second = Protein(betaGlobin);
  for (const unsigned threads : {1u, 3u}) {
    // Atomic because several workers count in it at once. The pre-increment hands each call its
    // own number, so exactly one call sees 5 and throws, though with three threads it need not be
    // scoring shuffle 5.
    std::atomic<int> calls{0};
    const ShuffleScorer failing = [&](unsigned, const Sequence&, std::vector<double>&) {
      if (++calls == 5) throw std::runtime_error("shuffle 5");
    };
    try {
      ShuffleSignificance(second, 0, 1000, {0.0}, threads, failing);
      // Reached only if nothing was thrown. An exception of another type passes the handler below
      // and fails the test through gtest.
      ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& error) {
      EXPECT_STREQ(error.what(), "shuffle 5");
    }
    // Fewer than 1000 calls shows that the run was cut short. No exact number is asked for, since
    // other workers may have started more shuffles before the error was noticed.
    EXPECT_LT(calls.load(), 1000);
  }
}

TEST(ShuffleDriver, OneScoreAndIdenticalShufflesGiveTheStatedDegenerateFigures) {
  const ProteinSequence first = Protein(myoglobin);
  const BoltzmannWeight weights(Blosum62(), 1.0);
  TwoScores scores(first, weights);
  const NullSummary one = SummarizeNull({30.0}, 80);  // the driver needs minShuffles; the summary does not
  // With one value the divisor N - 1 is 0, so there is no spread, and z, which divides by it, is
  // undefined too.
  EXPECT_TRUE(std::isnan(one.sd));
  EXPECT_TRUE(std::isnan(one.z));
  EXPECT_EQ(one.gumbel.scale, 0.0);
  EXPECT_EQ(one.gumbelP, 0.0);  // above the point mass of the one score
  // The single score 30 does not reach 80, which gives (0 + 1) / (1 + 1).
  EXPECT_EQ(one.empiricalP, 0.5);

  // Every shuffle of a one-letter sequence is the sequence.
  const ProteinSequence repeated = Protein("WWWWWWWWWWWW");
  const std::vector<NullSummary> same =
      ShuffleSignificance(repeated, 0, minShuffles, {11, 12.0}, 2, scores.Scorer());
  EXPECT_EQ(same[0].sd, 0.0);
  EXPECT_EQ(same[0].gumbel.scale, 0.0);
  EXPECT_EQ(same[0].gumbel.location, same[0].mean);
  // Without any spread the fit is a step at the mean: p is 1 if the observed 11 does not exceed it
  // and 0 if it does. The test takes the mean from the summary, so it holds for either outcome.
  EXPECT_EQ(same[0].gumbelP, same[0].mean >= 11 ? 1.0 : 0.0);
  EXPECT_EQ(same[1].sd, 0.0);
}

// One temperature of the sweep. Only the vellicor depends on the temperature, so it alone has a
// bound per case; the optimal score has to stay below 1e-5 in all four.
struct Related {
  const char* name;
  double temperature;
  double vellicorBound;  // the vellicor blurs into the sum over many alignments as T grows
};

class RelatedGlobins : public testing::TestWithParam<Related> {};

TEST_P(RelatedGlobins, AreSurprising) {
  const Related& related = GetParam();
  const ProteinSequence first = Protein(myoglobin), second = Protein(betaGlobin);
  const BoltzmannWeight weights(Blosum62(), related.temperature);
  // The observed values and the shuffles' scores come from the same object, so both use the same
  // query, matrix, gap arguments and weights, without which the p-values would mean nothing.
  TwoScores scores(first, weights);
  const std::vector<NullSummary> summaries =
      ShuffleSignificance(second, 0, 60, scores.Observed(second), 2, scores.Scorer());
  EXPECT_LT(summaries[0].gumbelP, 1e-5);
  EXPECT_LT(summaries[1].gumbelP, related.vellicorBound);
  EXPECT_GT(summaries[0].z, 4.0);
  // (0 + 1) / (60 + 1) is the smallest value 60 shuffles allow: not one of them may reach the
  // observed score.
  EXPECT_EQ(summaries[0].empiricalP, 1.0 / 61.0);
  EXPECT_EQ(summaries[1].empiricalP, 1.0 / 61.0);
}

INSTANTIATE_TEST_SUITE_P(Temperatures, RelatedGlobins,
                         testing::Values(Related{"Half", 0.5, 1e-5}, Related{"One", 1.0, 1e-5},
                                         Related{"Two", 2.0, 1e-4}, Related{"Five", 5.0, 1e-2}),
                         [](const testing::TestParamInfo<Related>& entry) { return entry.param.name; });

// A uniformly random permutation (Fisher-Yates from the generator): the
// shuffle mode's n transpositions would leave about e^-2 of the letters in
// place, on the main diagonal against the original, which is no null pair.
ProteinSequence Permuted(const Sequence& sequence, std::uint32_t seed) {
  ProteinSequence permuted;
  permuted.codes = sequence.codes;
  DRand48 random(seed);
  // Each step settles position i - 1 by a swap with one of 0 .. i - 1, itself included. For i = 5
  // and a draw of 0.5, 2.5 truncates to j = 2, so positions 4 and 2 are exchanged.
  for (std::size_t i = permuted.Length(); i > 1; --i) {
    const auto j = static_cast<std::size_t>(random.Next() * static_cast<double>(i));
    std::swap(permuted.codes[i - 1], permuted.codes[j]);
  }
  return permuted;
}

TEST(ShuffleDriver, ASequenceAgainstAPermutationOfItselfIsNotSurprising) {
  for (const char* letters : {myoglobin, betaGlobin}) {
    const ProteinSequence first = Protein(letters);
    // The observed pair is itself a shuffle, which the driver then permutes afresh 60 times, so
    // its scores should lie among theirs. Seed 424242 is fixed, so the same permutation is tested
    // on each run.
    const ProteinSequence second = Permuted(first, 424242);
    const BoltzmannWeight weights(Blosum62(), 1.0);
    TwoScores scores(first, weights);
    const std::vector<NullSummary> summaries =
        ShuffleSignificance(second, 0, 60, scores.Observed(second), 1, scores.Scorer());
    EXPECT_GT(summaries[0].gumbelP, 0.01) << summaries[0].gumbelP;
    EXPECT_GT(summaries[1].gumbelP, 0.01) << summaries[1].gumbelP;
    EXPECT_GT(summaries[0].empiricalP, 0.01);
  }
}
}  // namespace
