/*
 * Pins the shuffles down to the single letter and the number of random draws, so that a seed keeps
 * giving the same shuffle. ShuffleResidues is checked for its letters and its draws,
 * PermuteUniformly against a Fisher-Yates written out here and by statistics over many seeds, and
 * PermuteWithinWindows against PermuteUniformly run on the pieces.
 */
#include "stats/shuffle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "stats/background.h"

namespace {
ProteinSequence Random(unsigned length, std::uint32_t seed) {
  DRand48 random(seed);
  return RandomProtein(length, random);
}

std::vector<int> Sorted(std::vector<int> codes) {
  std::sort(codes.begin(), codes.end());
  return codes;
}

// The same position after `draws` draws as the generator `random`.
bool SameState(const DRand48& random, std::uint32_t seed, std::size_t draws) {
  DRand48 reference(seed);
  for (std::size_t i = 0; i < draws; ++i) reference.Next();
  // All three words of the state are compared. Equal states give equal draws from here on, so one
  // draw too many or too few shows up.
  return std::equal(random.state, random.state + 3, reference.state);
}

TEST(ShuffleResidues, DrawsTwicePerLetterWhateverTheLengthAndSeed) {
  // The short lengths are the edge cases: length 0 expects no draw, while length 1 expects two
  // although nothing can move. The last seed does not fit a signed 32-bit integer.
  for (unsigned length : {0u, 1u, 2u, 7u, 146u, 1000u}) {
    for (std::uint32_t seed : {1u, 2u, 77u, 4000000000u}) {
      ProteinSequence shuffled = Random(length, 5);
      const std::vector<int> before = Sorted(shuffled.codes);
      DRand48 random = ShuffleGenerator(seed);
      ShuffleResidues(shuffled, random);
      EXPECT_EQ(Sorted(shuffled.codes), before) << "length " << length << " seed " << seed;
      EXPECT_TRUE(SameState(random, seed, 2 * length));
    }
  }
}

// Fisher–Yates as written, with the index from the double product: where
// (k+1)*u stays below 2^53 that is the exact floor, so for short sequences
// an independent statement of the rule.
std::vector<int> FisherYatesByHand(std::vector<int> codes, std::uint32_t seed) {
  DRand48 random(seed);
  // k is tested before it is decremented, so the body sees size - 1 down to 1: 3, 2, 1 for four
  // codes. Sizes 0 and 1 never enter it.
  for (std::size_t k = codes.size(); k-- > 1;) {
    // With k = 3 and a draw of 0.6, 4 * 0.6 = 2.4 gives j = 2. j may equal k; without that, some
    // orders could not come out.
    const auto j = static_cast<std::size_t>(static_cast<double>(k + 1) * random.Next());
    std::swap(codes[k], codes[j]);
  }
  return codes;
}

TEST(PermuteUniformly, IsFisherYatesFromTheEndWithOneDrawPerPosition) {
  for (unsigned length : {0u, 1u, 2u, 7u, 146u, 1000u})
    for (std::uint32_t seed : {1u, 2u, 77u, 4000000000u}) {
      ProteinSequence permuted = Random(length, 5);
      const std::vector<int> before = permuted.codes;
      DRand48 random = ShuffleGenerator(seed);
      PermuteUniformly(permuted, random);
      EXPECT_EQ(permuted.codes, FisherYatesByHand(before, seed)) << "length " << length << " seed " << seed;
      // One draw for each position but the first, 145 for 146 letters. The condition keeps length
      // 0 from wrapping to a huge unsigned count.
      EXPECT_TRUE(SameState(random, seed, length > 1 ? length - 1 : 0));
    }
}

// Every one of the 24 orders of 4 distinct codes comes out about equally
// often (chi-square with 23 degrees of freedom below its 0.1 % point 49.7);
// and, unlike shuffle mode's transpositions, a letter stays in place with
// probability 1/n.
TEST(PermuteUniformly, DrawsEveryOrderAlikeAndMovesLettersAsAUniformPermutation) {
  std::map<std::vector<int>, int> counts;
  constexpr int draws = 24000;
  for (int i = 0; i < draws; ++i) {
    ProteinSequence four;
    four.codes = {0, 1, 2, 3};
    // A new seed for each trial tests the first draws of neighbouring seeds, which is how
    // ShuffleSignificance makes its shuffles, and not one long stream.
    DRand48 random = ShuffleGenerator(static_cast<std::uint32_t>(i + 1));
    PermuteUniformly(four, random);
    ++counts[four.codes];
  }
  // Fatal on purpose: an order that never came out has no entry, and the sum below would leave its
  // share out.
  ASSERT_EQ(counts.size(), 24u);
  double chiSquare = 0;
  // Each order is expected 24000 / 24 = 1000 times; one seen 1030 times adds 30 * 30 / 1000 = 0.9.
  for (const auto& entry : counts) chiSquare += std::pow(entry.second - draws / 24.0, 2) / (draws / 24.0);
  EXPECT_LT(chiSquare, 49.7);

  constexpr unsigned length = 200;
  ProteinSequence positions;
  // Each code is its own index, so a letter that stayed in place is one where codes[i] is still i.
  for (unsigned i = 0; i < length; ++i) positions.codes.push_back(static_cast<int>(i));
  double fixedUniform = 0, fixedTranspositions = 0;
  for (std::uint32_t seed = 1; seed <= 200; ++seed) {
    ProteinSequence uniform = positions, transposed = positions;
    DRand48 a = ShuffleGenerator(seed), b = ShuffleGenerator(seed);
    PermuteUniformly(uniform, a);
    ShuffleResidues(transposed, b);
    for (unsigned i = 0; i < length; ++i) {
      fixedUniform += uniform.codes[i] == static_cast<int>(i) ? 1 : 0;
      fixedTranspositions += transposed.codes[i] == static_cast<int>(i) ? 1 : 0;
    }
  }
  // Both sums run over 200 seeds of 200 letters. The uniform share in place is 1/200 = 0.005; the
  // transpositions leave about e^-2 = 0.135, hence the bound 0.12.
  EXPECT_NEAR(fixedUniform / (200.0 * length), 1.0 / length, 0.003);
  EXPECT_GT(fixedTranspositions / (200.0 * length), 0.12);
}

TEST(PermuteWithinWindows, WindowZeroOrAtLeastTheLengthPermutesTheWhole) {
  const ProteinSequence original = Random(120, 9);
  ProteinSequence whole = original;
  DRand48 wholeRandom(3);
  PermuteUniformly(whole, wholeRandom);
  for (std::size_t window : {std::size_t{0}, std::size_t{120}, std::size_t{121}, std::size_t{100000}}) {
    ProteinSequence windowed = original;
    DRand48 random(3);
    PermuteWithinWindows(windowed, window, random);
    EXPECT_EQ(windowed.codes, whole.codes) << "window " << window;
  }
}

TEST(PermuteWithinWindows, EachWindowIsPermutedInTurnFromOneGenerator) {
  // 25 letters in windows of 10: [0, 10), [10, 20), then the shorter [20, 25).
  const ProteinSequence original = Random(25, 4);
  ProteinSequence windowed = original;
  DRand48 random(8);
  PermuteWithinWindows(windowed, 10, random);
  // A window of w letters takes w - 1 draws, so the widths 10, 10 and 5 take 22.
  EXPECT_TRUE(SameState(random, 8, 9 + 9 + 4));

  // One generator runs through the three pieces without a new seed, so they have to be permuted
  // from left to right.
  DRand48 reference(8);
  ProteinSequence expected(original);
  for (std::size_t start : {0, 10, 20}) {
    const std::size_t width = std::min<std::size_t>(10, 25 - start);
    ProteinSequence piece;
    piece.codes.assign(original.codes.begin() + start, original.codes.begin() + start + width);
    PermuteUniformly(piece, reference);
    std::copy(piece.codes.begin(), piece.codes.end(), expected.codes.begin() + start);
  }
  EXPECT_EQ(windowed.codes, expected.codes);
}

TEST(PermuteWithinWindows, KeepsTheLettersOfEveryWindow) {
  const ProteinSequence original = Random(333, 12);
  // Apart from 1, no width divides 333, so the last window is short: 1, 3, 33 and 1 letters for 2,
  // 10, 50 and 332.
  for (std::size_t window : {1, 2, 10, 50, 332}) {
    ProteinSequence windowed = original;
    DRand48 random(21);
    PermuteWithinWindows(windowed, window, random);
    if (window == 1) {
      EXPECT_EQ(windowed.codes, original.codes);
    }
    for (std::size_t start = 0; start < original.Length(); start += window) {
      const std::size_t end = std::min(original.Length(), start + window);
      EXPECT_EQ(Sorted({windowed.codes.begin() + start, windowed.codes.begin() + end}),
                Sorted({original.codes.begin() + start, original.codes.begin() + end}))
          << "window " << window << " at " << start;
    }
  }
}
}  // namespace
