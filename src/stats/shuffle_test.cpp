#include "stats/shuffle.h"

#include <gtest/gtest.h>

#include <algorithm>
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
  return std::equal(random.state, random.state + 3, reference.state);
}

TEST(ShuffleResidues, DrawsTwicePerLetterWhateverTheLengthAndSeed) {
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

TEST(ShuffleWithinWindows, WindowZeroOrAtLeastTheLengthShufflesTheWhole) {
  const ProteinSequence original = Random(120, 9);
  ProteinSequence whole = original;
  DRand48 wholeRandom(3);
  ShuffleResidues(whole, wholeRandom);
  for (std::size_t window : {std::size_t{0}, std::size_t{120}, std::size_t{121}, std::size_t{100000}}) {
    ProteinSequence windowed = original;
    DRand48 random(3);
    ShuffleWithinWindows(windowed, window, random);
    EXPECT_EQ(windowed.codes, whole.codes) << "window " << window;
  }
}

TEST(ShuffleWithinWindows, EachWindowIsShuffledInTurnFromOneGenerator) {
  // 25 letters in windows of 10: [0, 10), [10, 20), then the shorter [20, 25).
  const ProteinSequence original = Random(25, 4);
  ProteinSequence windowed = original;
  DRand48 random(8);
  ShuffleWithinWindows(windowed, 10, random);
  EXPECT_TRUE(SameState(random, 8, 50));

  DRand48 reference(8);
  ProteinSequence expected(original);
  for (std::size_t start : {0, 10, 20}) {
    const std::size_t width = std::min<std::size_t>(10, 25 - start);
    ProteinSequence piece;
    piece.codes.assign(original.codes.begin() + start, original.codes.begin() + start + width);
    ShuffleResidues(piece, reference);
    std::copy(piece.codes.begin(), piece.codes.end(), expected.codes.begin() + start);
  }
  EXPECT_EQ(windowed.codes, expected.codes);
}

TEST(ShuffleWithinWindows, KeepsTheLettersOfEveryWindow) {
  const ProteinSequence original = Random(333, 12);
  for (std::size_t window : {1, 2, 10, 50, 332}) {
    ProteinSequence windowed = original;
    DRand48 random(21);
    ShuffleWithinWindows(windowed, window, random);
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
