/*
 * Checks the residue shuffle against fixed permutations and exact generator use, and the
 * composition score against printed values. The shuffle tests rely on a generator started from a
 * known state, so changing the number or order of draws changes their expected strings. The score
 * tests compare text, except for one that compares with a closed form.
 */
#include "stats/composition.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>

#include "seqtools/sequence_testing.h"
#include "stats/shuffle.h"

namespace {
std::string Letters(const Sequence& sequence) {
  std::ostringstream out;
  out << sequence;
  return out.str();
}

// The generator is created anew in each call, so equal input gives equal output whatever ran
// before.
std::string Shuffled(const char* letters) {
  ProteinSequence sequence = Protein(letters);
  DRand48 random(1);
  ShuffleResidues(sequence, random);
  return Letters(sequence);
}

// Default stream formatting keeps six significant digits, which is why the expected texts are
// short and 1e10 reads "1e+10".
std::string Formatted(double value) {
  std::ostringstream out;
  out << value;
  return out.str();
}
}  // namespace

TEST(ShuffleResidues, KnownPermutationsFromSeedOne) {
  EXPECT_EQ(Shuffled("AC"), "CA");
  EXPECT_EQ(Shuffled("ACDEF"), "CEDFA");
  EXPECT_EQ(Shuffled("ACDEFGHIKL"), "LEIFADHKCG");
}

TEST(ShuffleResidues, SwapsFollowTheDraws) {
  // The ten transpositions of a ten-letter shuffle, drawn by hand from erand48.
  const int swaps[10][2] = {{0, 4}, {8, 3}, {5, 0}, {1, 9}, {7, 3}, {3, 5}, {1, 0}, {9, 1}, {5, 2}, {8, 1}};
  DRand48 random(1);
  for (const auto& swap : swaps) {
    // The two expectations consume consecutive draws, so their order matters: the first gives the
    // left index of the pair, the second the right one, each in 0 to 9.
    EXPECT_EQ(static_cast<int>(std::floor(10 * random.Next())), swap[0]);
    EXPECT_EQ(static_cast<int>(std::floor(10 * random.Next())), swap[1]);
  }
}

// The index floor(n * r) is taken exactly from the 48-bit state: here the
// first draw's double product 73 * r rounds up to 64.0 while the exact index
// is 63, the W, which the first step swaps away; with the rounded index it
// would stay, and would not end at index 2.
TEST(ShuffleResidues, IndexIsExactWhereTheDoubleProductRoundsUp) {
  // 63 + 1 + 9 = 73 letters, with the W at index 63.
  ProteinSequence sequence = Protein((std::string(63, 'A') + "W" + std::string(9, 'A')).c_str());
  DRand48 random(1);
  // Replaces the state set by the seed, so the next draw is the one whose product sits at the
  // rounding edge.
  random.state[0] = 0x386c;
  random.state[1] = 0xe2ef;
  random.state[2] = 0x1827;
  ShuffleResidues(sequence, random);
  EXPECT_EQ(Letters(sequence).find('W'), 2u) << Letters(sequence);
}

TEST(ShuffleResidues, DrawsTwicePerLetterAndNoneForEmpty) {
  ProteinSequence empty;
  DRand48 random(1), reference(1);
  ShuffleResidues(empty, random);
  // Two generators with the same seed agree on their next value only if the shuffle of the empty
  // sequence drew nothing.
  EXPECT_EQ(random.Next(), reference.Next());
  ProteinSequence one = Protein("W");
  DRand48 afterOne(1), skipped(1);
  ShuffleResidues(one, afterOne);
  skipped.Next();
  skipped.Next();
  EXPECT_EQ(afterOne.Next(), skipped.Next());
  EXPECT_EQ(Letters(one), "W");
}

TEST(ShuffleResidues, KeepsCompositionAndIsReproducible) {
  const char* letters = "MVLSEGEWQLVLHVWAKVEADVAGHGQDILIRLFKSHPETLEKFDRVKHLKTEAEMKASEDLKKHG";
  const std::string once = Shuffled(letters), twice = Shuffled(letters);
  EXPECT_EQ(once, twice);
  std::string sortedIn(letters), sortedOut(once);
  std::sort(sortedIn.begin(), sortedIn.end());
  std::sort(sortedOut.begin(), sortedOut.end());
  // Equal sorted letters show that the shuffle only rearranged them, without losing or duplicating
  // one.
  EXPECT_EQ(sortedIn, sortedOut);
  EXPECT_NE(once, letters);
}

struct EntropyCase {
  const char* first;
  const char* second;
  const char* printed;
};

// GoogleTest finds this overload by argument-dependent lookup and uses it to show the parameter in
// messages.
void PrintTo(const EntropyCase& c, std::ostream* out) { *out << c.first << "/" << c.second; }

class Entropy : public testing::TestWithParam<EntropyCase> {};

// Worked case AAC against ACC: both averages are 1/2, so the divergence is 2/3 ln(4/3) + 1/3
// ln(2/3) = 0.056633, and its reciprocal prints as 17.6575.
TEST_P(Entropy, PrintsAsExpected) {
  const EntropyCase& c = GetParam();
  EXPECT_EQ(Formatted(EntropyScore(Protein(c.first), Protein(c.second))), c.printed);
}

INSTANTIATE_TEST_SUITE_P(Compositions, Entropy,
                         testing::Values(EntropyCase{"A", "C", "1.4427"},
                                         EntropyCase{"AAC", "ACC", "17.6575"},
                                         EntropyCase{"ACDE", "ACDF", "5.77078"},
                                         EntropyCase{"ACD", "DCA", "1e+10"}, EntropyCase{"", "ACD", "1e+10"},
                                         EntropyCase{"ACD", "", "1e+10"}, EntropyCase{"", "", "1e+10"}),
                         [](const testing::TestParamInfo<EntropyCase>& entry) {
                           // Test names must be unique and made of letters, digits and
                           // underscores; a zero-length text is spelled out as a word.
                           const auto letters = [](const char* text) {
                             return *text ? std::string(text) : std::string("empty");
                           };
                           return letters(entry.param.first) + "_" + letters(entry.param.second);
                         });

// With no shared letter each average is half of the one nonzero fraction, so every logarithm is ln
// 2 and the divergence reaches its maximum, whatever the counts are.
TEST(Entropy, DisjointCompositionsGiveTheSmallestScore) {
  EXPECT_DOUBLE_EQ(EntropyScore(Protein("AAAR"), Protein("WWY")), 1.0 / std::log(2.0));
}
