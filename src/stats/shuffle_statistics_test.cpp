/*
 * Checks the shuffle statistics of two globins against figures worked out in the test itself.
 * Shuffles with seeds 1 to N are made and scored one by one, summarised, and compared with what
 * RunShuffles gives, bit by bit. Other tests split the shuffles over threads, feed degenerate
 * samples, and ask that related sequences come out surprising while a sequence and its own
 * permutation do not. All scoring uses BLOSUM62 with the gap arguments 11 and 1.
 */
#include "stats/shuffle_statistics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

#include "align/optimal/smith_waterman.h"
#include "proteinmatrix/protein_matrix.h"
#include "seqtools/sequence_testing.h"
#include "stats/background.h"
#include "stats/null_statistics.h"
#include "stats/shuffle.h"

namespace {
constexpr const char* myoglobin =
    "GLSDGEWQQVLNVWGKVEADIAGHGQEVLIRLFTGHPETLEKFDKFKHLKTEAEMKASEDLKKHGTVVLTALGGILKKKGHHEAELKPLAQSHATKHKIP"
    "IKYLEFISDAIIHVLHSKHPGNFGADAQGAMTKALELFRNDIAAKYKELGFQG";
constexpr const char* hemoglobinBeta =
    "VHLSSEEKSAVTALWGKVNVEEVGGEALGRLLVVYPWTQRFFESFGDLSSANAVMNNPKVKAHGKKVLAAFSEGLSHLDNLKGTFAKLSELHCDKLHVDP"
    "ENFRLLGNVLVIVLSHHFGKEFTPQVQAAYQKVVAGVANALAHKYH";

// The matrix is loaded on the first call and shared by reference afterwards; if several threads
// make that call, the language lets one initialise the static while the others wait. A failed load
// aborts the test program instead of returning a matrix.
const ScoreMatrix& Blosum62() {
  static const ScoreMatrix matrix = [] {
    ScoreMatrix loaded(proteinAlphabet, proteinAlphabet);
    if (!GetProteinMatrix("blosum62", loaded)) std::abort();
    return loaded;
  }();
  return matrix;
}

// Compares representations, not values: a NaN matches a NaN of the same bits, which == would deny,
// and 0.0 does not match -0.0. The tests can therefore compare undefined figures and notice a
// change in the last bit.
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

// Shuffle i as the shuffle mode computes its one shuffle, with seed i for 1:
// a fresh copy, the shuffle mode's shuffle, the allocating kernels.
ShuffleScores ShuffleModeScores(const Sequence& first, const Sequence& second, const BoltzmannWeight& weights,
                                std::uint32_t seed, int open, int ext) {
  ProteinSequence shuffled;
  // Only the codes are copied and `second` stays as it was, so each seed starts from the original
  // order and not from the previous shuffle.
  shuffled.codes = second.codes;
  DRand48 random(seed);
  ShuffleResidues(shuffled, random);
  return {SmithWaterman(first, shuffled, Blosum62(), open, ext),
          SwPartitionFunctionForward(first, shuffled, weights, open, ext)};
}

TEST(RunShuffles, EqualsSeparateShuffleModeRunsWithSeedsOneToN) {
  const ProteinSequence first = Protein(myoglobin), second = Protein(hemoglobinBeta);
  const BoltzmannWeight weights(Blosum62(), 1.0);
  // The last member is the window: 0 here goes with a shuffle of the whole sequence, and the 20 of
  // the windowed test with ShuffleWithinWindows.
  const ShuffleProblem problem{first, second, Blosum62(), weights, 11, 1, 0};
  const int observedOpt = SmithWaterman(first, second, Blosum62(), 11, 1);
  const double observedVellicor = SwPartitionFunctionForward(first, second, weights, 11, 1);
  constexpr std::uint32_t count = 40;

  std::vector<double> optScores, vellicors;
  // One workspace serves all 40 seeds, so a score that depended on what an earlier shuffle left in
  // it would differ from the separate run, which has none.
  ShuffleWorkspace workspace(second.GetAlphabet());
  for (std::uint32_t seed = 1; seed <= count; ++seed) {
    const ShuffleScores separate = ShuffleModeScores(first, second, weights, seed, 11, 1);
    const ShuffleScores ours = ScoreShuffle(problem, seed, workspace);
    EXPECT_EQ(ours.optScore, separate.optScore);
    EXPECT_TRUE(SameBits(ours.vellicor, separate.vellicor));
    optScores.push_back(separate.optScore);
    vellicors.push_back(separate.vellicor);
  }
  // The driver has to use the seeds 1 to 40 and summarise in the order the vectors were filled,
  // since a floating-point sum can change in its last bits with the order of its terms.
  const ShuffleStatistics statistics = RunShuffles(problem, count, observedOpt, observedVellicor);
  // Pass 0 checks the optimal score, pass 1 the vellicor. The figures are recomputed both from the
  // single functions and through SummarizeNull, so a mix-up in how SummarizeNull hands mean and sd
  // on would show as well.
  for (int which = 0; which < 2; ++which) {
    const std::vector<double>& values = which == 0 ? optScores : vellicors;
    const double observed = which == 0 ? observedOpt : observedVellicor;
    const NullSummary& summary = which == 0 ? statistics.optScore : statistics.vellicor;
    const double mean = SampleMean(values);
    const double sd = SampleStandardDeviation(values, mean);
    EXPECT_TRUE(SameBits(summary.mean, mean));
    EXPECT_TRUE(SameBits(summary.sd, sd));
    EXPECT_TRUE(SameBits(summary.z, ZScore(observed, mean, sd)));
    ExpectSameBits(summary, SummarizeNull(values, observed));
  }
}

// Shuffle i depends on seed i alone here too, with the second sequence cut into windows of 20. The
// observed values 30 and 35.0 need not be real scores, because both sides are summarised against
// the same two numbers.
TEST(RunShuffles, WindowedShufflesAreSeededTheSameWay) {
  const ProteinSequence first = Protein(myoglobin), second = Protein(hemoglobinBeta);
  const BoltzmannWeight weights(Blosum62(), 2.0);
  const ShuffleProblem problem{first, second, Blosum62(), weights, 11, 1, 20};
  std::vector<ShuffleScores> separate;
  for (std::uint32_t seed = 1; seed <= 10; ++seed) {
    ProteinSequence shuffled = second;
    DRand48 random(seed);
    ShuffleWithinWindows(shuffled, 20, random);
    separate.push_back({SmithWaterman(first, shuffled, Blosum62(), 11, 1),
                        SwPartitionFunctionForward(first, shuffled, weights, 11, 1)});
  }
  const ShuffleStatistics statistics = RunShuffles(problem, 10, 30, 35.0);
  const ShuffleStatistics expected = SummarizeShuffles(separate, 30, 35.0);
  ExpectSameBits(statistics.optScore, expected.optScore);
  ExpectSameBits(statistics.vellicor, expected.vellicor);
}

TEST(RunShuffles, ThreadsSplittingTheShufflesGiveTheSameFigures) {
  const ProteinSequence first = Protein(myoglobin), second = Protein(hemoglobinBeta);
  const BoltzmannWeight weights(Blosum62(), 1.0);
  const ShuffleProblem problem{first, second, Blosum62(), weights, 11, 1, 0};
  constexpr std::uint32_t count = 24;
  // Sized before the threads start: they write into existing elements, and a vector that grew
  // meanwhile would move them.
  std::vector<ShuffleScores> scores(count);
  std::vector<std::thread> workers;
  for (std::uint32_t worker = 0; worker < 3; ++worker) {
    // `worker` is captured by value because the loop changes it while the thread runs. Everything
    // captured by reference lives until after the joins.
    workers.emplace_back([&, worker] {
      ShuffleWorkspace workspace(second.GetAlphabet());
      // The workers share the 24 shuffles by stride: worker 0 takes 1, 4, .. 22, worker 1 takes 2,
      // 5, .. 23 and worker 2 takes 3, 6, .. 24. Each index is scored once and slot index - 1 has
      // a single writer, so the vector needs no lock.
      for (std::uint32_t index = 1 + worker; index <= count; index += 3) {
        scores[index - 1] = ScoreShuffle(problem, index, workspace);
      }
    });
  }
  // The joins must come before the scores are read: they make the workers' writes visible to this
  // thread. Destroying a thread that was not joined would terminate the program.
  for (std::thread& worker : workers) worker.join();
  const ShuffleStatistics threaded = SummarizeShuffles(scores, 60, 62.5);
  const ShuffleStatistics alone = RunShuffles(problem, count, 60, 62.5);
  ExpectSameBits(threaded.optScore, alone.optScore);
  ExpectSameBits(threaded.vellicor, alone.vellicor);
}

TEST(RunShuffles, CountOutsideTheRangeThrowsBeforeAnyWork) {
  const ProteinSequence first = Protein(myoglobin), second = Protein(hemoglobinBeta);
  const BoltzmannWeight weights(Blosum62(), 1.0);
  const ShuffleProblem problem{first, second, Blosum62(), weights, 11, 1, 0};
  EXPECT_THROW(RunShuffles(problem, 0, 0, 0.0), ShuffleCountError);
  EXPECT_THROW(RunShuffles(problem, maxShuffles + std::uint64_t{1}, 0, 0.0), ShuffleCountError);
  EXPECT_EQ(ShuffleCountError(0).Message(), "Number of shuffles 0 is not in 1..1000000");
}

TEST(RunShuffles, OneShuffleAndIdenticalShufflesGiveTheStatedDegenerateFigures) {
  const ProteinSequence first = Protein(myoglobin), second = Protein(hemoglobinBeta);
  const BoltzmannWeight weights(Blosum62(), 1.0);
  const ShuffleStatistics one = RunShuffles({first, second, Blosum62(), weights, 11, 1, 0}, 1, 80, 81.0);
  EXPECT_TRUE(std::isnan(one.optScore.sd));
  EXPECT_TRUE(std::isnan(one.optScore.z));
  EXPECT_EQ(one.optScore.gumbel.scale, 0.0);
  EXPECT_EQ(one.optScore.gumbelP, 0.0);  // above the point mass of the one shuffle
  EXPECT_EQ(one.optScore.empiricalP, 0.5);

  // Every shuffle of a one-letter sequence is the sequence.
  const ProteinSequence repeated = Protein("WWWWWWWWWWWW");
  const ShuffleStatistics same = RunShuffles({first, repeated, Blosum62(), weights, 11, 1, 0}, 5, 11, 12.0);
  EXPECT_EQ(same.optScore.sd, 0.0);
  EXPECT_EQ(same.optScore.gumbel.scale, 0.0);
  EXPECT_EQ(same.optScore.gumbel.location, same.optScore.mean);
  EXPECT_EQ(same.optScore.gumbelP, same.optScore.mean >= 11 ? 1.0 : 0.0);
  EXPECT_EQ(same.vellicor.sd, 0.0);
}

// One case of the temperature sweep. The optimal score does not use the Boltzmann weights, so its
// bound is the same in every case and only the vellicor needs one per temperature.
struct Related {
  const char* name;
  double temperature;
  double vellicorBound;  // the vellicor blurs into the sum over many alignments as T grows
};

class RelatedGlobins : public testing::TestWithParam<Related> {};

TEST_P(RelatedGlobins, AreSurprising) {
  const Related& related = GetParam();
  const ProteinSequence first = Protein(myoglobin), second = Protein(hemoglobinBeta);
  const BoltzmannWeight weights(Blosum62(), related.temperature);
  const ShuffleProblem problem{first, second, Blosum62(), weights, 11, 1, 0};
  const ShuffleStatistics statistics =
      RunShuffles(problem, 60, SmithWaterman(first, second, Blosum62(), 11, 1),
                  SwPartitionFunctionForward(first, second, weights, 11, 1));
  EXPECT_LT(statistics.optScore.gumbelP, 1e-5);
  EXPECT_LT(statistics.vellicor.gumbelP, related.vellicorBound);
  EXPECT_GT(statistics.optScore.z, 4.0);
  // 1/61 is the lowest empirical p that 60 shuffles can give, (0 + 1) / (60 + 1), so these two
  // lines demand that no shuffle reaches the observed value.
  EXPECT_EQ(statistics.optScore.empiricalP, 1.0 / 61.0);
  EXPECT_EQ(statistics.vellicor.empiricalP, 1.0 / 61.0);
}

// The lambda names each instance after its case; gtest wants these names unique and made of
// letters and digits.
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
  // Works from the end. A draw u in [0, 1) gives j in 0 .. i - 1, so a letter may also stay where
  // it is: with i = 4 and u = 0.6 the product 2.4 truncates to j = 2, and positions 3 and 2 change
  // places. Lengths 0 and 1 are left alone without a draw.
  for (std::size_t i = permuted.Length(); i > 1; --i) {
    const auto j = static_cast<std::size_t>(random.Next() * static_cast<double>(i));
    std::swap(permuted.codes[i - 1], permuted.codes[j]);
  }
  return permuted;
}

TEST(RunShuffles, ASequenceAgainstAPermutationOfItselfIsNotSurprising) {
  for (const char* letters : {myoglobin, hemoglobinBeta}) {
    const ProteinSequence first = Protein(letters);
    // The permutation keeps the letters but not their order, so this pair should score like one
    // more shuffle. The fixed seed makes the outcome the same on every run.
    const ProteinSequence second = Permuted(first, 424242);
    const BoltzmannWeight weights(Blosum62(), 1.0);
    const ShuffleProblem problem{first, second, Blosum62(), weights, 11, 1, 0};
    const ShuffleStatistics statistics =
        RunShuffles(problem, 60, SmithWaterman(first, second, Blosum62(), 11, 1),
                    SwPartitionFunctionForward(first, second, weights, 11, 1));
    EXPECT_GT(statistics.optScore.gumbelP, 0.01) << statistics.optScore.gumbelP;
    EXPECT_GT(statistics.vellicor.gumbelP, 0.01) << statistics.vellicor.gumbelP;
    EXPECT_GT(statistics.optScore.empiricalP, 0.01);
  }
}
}  // namespace
