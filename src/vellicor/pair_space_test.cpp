#include "vellicor/pair_space.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

// Every pair in order, listed the plain way.
std::vector<PairPosition> Listed(std::size_t queries, std::size_t targets, bool triangle, bool self) {
  std::vector<PairPosition> pairs;
  for (std::size_t i = 0; i < queries; ++i)
    for (std::size_t j = triangle ? (self ? i : i + 1) : 0; j < targets; ++j) pairs.push_back({i, j});
  return pairs;
}

void ExpectSamePairs(const PairSpace& space, const std::vector<PairPosition>& listed) {
  ASSERT_EQ(space.Size(), listed.size());
  for (std::size_t p = 0; p < listed.size(); ++p) {
    EXPECT_EQ(space.At(p).query, listed[p].query) << p;
    EXPECT_EQ(space.At(p).target, listed[p].target) << p;
  }
}

TEST(PairSpace, EnumeratesThePairsInOrder) {
  const std::vector<std::size_t> lengths{5, 0, 7, 3, 1};
  ExpectSamePairs(PairSpace::AllAgainstAll(lengths, false), Listed(5, 5, true, false));
  ExpectSamePairs(PairSpace::AllAgainstAll(lengths, true), Listed(5, 5, true, true));
  ExpectSamePairs(PairSpace::QueryAgainstTarget({4, 2}, {1, 2, 3}), Listed(2, 3, false, false));
  EXPECT_EQ(PairSpace::AllAgainstAll({9}, false).Size(), 0u);
  EXPECT_EQ(PairSpace::AllAgainstAll({9}, true).Size(), 1u);
}

// Shards are contiguous, disjoint and cover every pair, whatever the
// lengths; each holds about 1/N of the cells: at most C/N plus one pair.
TEST(PairSpace, ShardsCoverEveryPairOnceAndBalanceCells) {
  std::mt19937 random(20261223);
  for (int round = 0; round < 50; ++round) {
    std::vector<std::size_t> lengths(1 + random() % 40);
    std::size_t longest = 0;
    for (std::size_t& length : lengths) {
      length = random() % 3 == 0 ? random() % 2000 : random() % 100;
      longest = std::max(longest, length);
    }
    const PairSpace space = PairSpace::AllAgainstAll(lengths, round % 2 == 0);
    const double total = static_cast<double>(space.CellsBefore(space.Size()));
    for (unsigned count : {1u, 2u, 3u, 7u, 64u}) {
      std::size_t expectedBegin = 0;
      for (unsigned index = 1; index <= count; ++index) {
        const PairSpace::Slice slice = space.Shard(index, count);
        EXPECT_EQ(slice.begin, expectedBegin) << "shard " << index << "/" << count;
        EXPECT_LE(slice.begin, slice.end);
        const double cells = static_cast<double>(space.CellsBefore(slice.end)) -
                             static_cast<double>(space.CellsBefore(slice.begin));
        EXPECT_LE(cells, total / count + static_cast<double>(longest) * static_cast<double>(longest) + 1)
            << "shard " << index << "/" << count;
        expectedBegin = slice.end;
      }
      EXPECT_EQ(expectedBegin, space.Size()) << count;
    }
  }
}

TEST(PairSpace, MoreShardsThanPairsLeavesSomeEmpty) {
  const PairSpace space = PairSpace::QueryAgainstTarget({10}, {10, 10});
  std::size_t covered = 0;
  for (unsigned index = 1; index <= 5; ++index) {
    const PairSpace::Slice slice = space.Shard(index, 5);
    covered += slice.end - slice.begin;
  }
  EXPECT_EQ(covered, 2u);
}

}  // namespace
