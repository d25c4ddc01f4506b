#include "vellicor/pair_space.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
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

// With equal lengths L every pair holds L*L cells, so shard k begins at the
// first position p with p*L*L >= floor(C*(k-1)/N), worked by hand: ten pairs
// of 100 cells (C = 1000), bounds on a pair's start (500 of 4 shards) and
// between two (333 of 3); 21 pairs of one cell, bounds rounded down (5.25,
// 10.5 and 15.75 of 4 shards).
TEST(PairSpace, ShardsBeginAtTheCellBoundOfEqualLengths) {
  struct Row {
    std::size_t records, length;
    unsigned count;
    std::vector<std::size_t> begins;  // of shards 1..count
  };
  for (const Row& row :
       {Row{5, 10, 1, {0}}, Row{5, 10, 2, {0, 5}}, Row{5, 10, 3, {0, 4, 7}}, Row{5, 10, 4, {0, 3, 5, 8}},
        Row{5, 10, 7, {0, 2, 3, 5, 6, 8, 9}}, Row{5, 10, 10, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        Row{7, 1, 2, {0, 10}}, Row{7, 1, 4, {0, 5, 10, 15}}}) {
    const PairSpace space =
        PairSpace::AllAgainstAll(std::vector<std::size_t>(row.records, row.length), false);
    const std::size_t pairs = row.records * (row.records - 1) / 2;
    ASSERT_EQ(space.Size(), pairs);
    for (unsigned index = 1; index <= row.count; ++index) {
      const PairSpace::Slice slice = space.Shard(index, row.count);
      const std::string where = "shard " + std::to_string(index) + "/" + std::to_string(row.count) + " of " +
                                std::to_string(pairs) + " pairs";
      EXPECT_EQ(slice.begin, row.begins[index - 1]) << where;
      EXPECT_EQ(slice.end, index == row.count ? pairs : row.begins[index]) << where;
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

// Whole rows: every shard begins at a row's start, the shards still cover
// every pair once, and each begins at the first row start at or after the
// plain shard's begin.
TEST(PairSpace, WholeRowShardsNeverSplitARow) {
  std::mt19937 random(20261225);
  for (int round = 0; round < 40; ++round) {
    std::vector<std::size_t> queries(1 + random() % 6), targets(1 + random() % 30);
    for (std::size_t& length : queries) length = 1 + random() % 500;
    for (std::size_t& length : targets) length = 1 + random() % 500;
    const PairSpace space = round % 2 ? PairSpace::QueryAgainstTarget(queries, targets)
                                      : PairSpace::AllAgainstAll(targets, round % 4 == 0);
    for (unsigned count : {1u, 2u, 3u, 5u, 16u}) {
      std::size_t expectedBegin = 0;
      for (unsigned index = 1; index <= count; ++index) {
        const PairSpace::Slice slice = space.Shard(index, count, true);
        const PairSpace::Slice plain = space.Shard(index, count);
        EXPECT_EQ(slice.begin, expectedBegin);
        if (slice.begin > 0 && slice.begin < space.Size()) {
          EXPECT_NE(space.At(slice.begin - 1).query, space.At(slice.begin).query) << "a row is split";
          EXPECT_GE(slice.begin, plain.begin);
          for (std::size_t p = plain.begin; p < slice.begin; ++p)
            EXPECT_EQ(space.At(p).query, space.At(plain.begin).query) << "moved past more than one row's end";
        }
        expectedBegin = slice.end;
      }
      EXPECT_EQ(expectedBegin, space.Size());
    }
  }
}
