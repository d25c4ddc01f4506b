/*
 * Checks the generator against two fixed draws and against the C library's erand48, comparing the
 * doubles exactly and the state word by word.
 */
#include "seqtools/drand48.h"

#include <gtest/gtest.h>
#include <stdlib.h>  // erand48, the C library's reference stream

TEST(DRand48, SeedOneGivesKnownDraws) {
  DRand48 random(1);
  EXPECT_EQ(random.state[0], 0x330e);
  EXPECT_EQ(random.state[1], 1);
  EXPECT_EQ(random.state[2], 0);
  EXPECT_EQ(random.Next(), 0.041630344771878214);
  EXPECT_EQ(random.Next(), 0.45449244472862915);
}

TEST(DRand48, MatchesCLibraryErand48) {
  for (unsigned seed : {0u, 1u, 42u, 0xdeadbeefu, 0xffffffffu}) {
    DRand48 random(seed);
    // Starts from the same three words; erand48 advances this array in place, so both streams move
    // one step per iteration.
    unsigned short reference[3] = {random.state[0], random.state[1], random.state[2]};
    for (int draw = 0; draw < 500; ++draw) {
      ASSERT_EQ(random.Next(), erand48(reference)) << "seed " << seed << " draw " << draw;
      ASSERT_EQ(random.state[0], reference[0]);
      ASSERT_EQ(random.state[1], reference[1]);
      ASSERT_EQ(random.state[2], reference[2]);
    }
  }
}

TEST(DRand48, CopyContinuesTheSameStream) {
  DRand48 random(5);
  random.Next();
  // Copied after one draw: the copy takes over the current position, not the seed.
  DRand48 copy = random;
  EXPECT_EQ(copy.Next(), random.Next());
}
