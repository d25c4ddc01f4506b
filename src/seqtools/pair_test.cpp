/*
 * Pins the order that sets of pairs rely on and the exact text of pairs, sets and moves, trailing
 * blank included.
 */
#include "seqtools/pair.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>

TEST(Pair, OrderedByFirstThenSecond) {
  EXPECT_TRUE((Pair{1, 9} < Pair{2, 5}));
  EXPECT_TRUE((Pair{1, 5} < Pair{1, 9}));
  EXPECT_FALSE((Pair{1, 9} < Pair{1, 9}));
  EXPECT_TRUE((Pair{-1, 9} < Pair{0, 0}));
}

TEST(Pair, TextForms) {
  std::ostringstream one, set, moves;
  one << Pair{1, 9};
  EXPECT_EQ(one.str(), "( 1 9 )");
  set << std::set<Pair>{{2, 5}, {1, 9}};
  EXPECT_EQ(set.str(), "( 1 9 ) ( 2 5 ) ");
  // States 0 and 4 print nothing, so five writes leave three letters.
  for (int state = 0; state <= 4; ++state) moves << AlignState{state};
  EXPECT_EQ(moves.str(), "MID");
}
