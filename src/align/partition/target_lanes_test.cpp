// The sweep over several targets at once (SwPartitionFunctionIntervals):
// each lane bit for bit the sweep with one lane over its pair, in every
// build, and every interval holding the exact value and printing as it.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "align/partition/internal/printed_testing.h"
#include "align/partition/internal/target_lanes_testing.h"
#include "align/partition/partition_function.h"
#include "extended_range/xdouble_testing.h"
#include "proteinmatrix/matrix_testing.h"
#include "proteinmatrix/protein_matrix.h"
#include "seqtools/drand48.h"
#include "seqtools/sequence_testing.h"

namespace {

// Targets whose lengths spread around `center`, and the lanes given to a
// run: a full run, a run with lanes to spare, alike and unlike lengths.
std::vector<ProteinSequence> Targets(DRand48& random, int count, int center, int spread) {
  std::vector<ProteinSequence> targets;
  for (int k = 0; k < count; ++k)
    targets.push_back(
        RandomProtein(random, std::max(1, center + static_cast<int>((random.Next() - 0.5) * 2 * spread))));
  return targets;
}

TEST(TargetLanes, EachLaneIsTheOneLaneSweepOfItsPair) {
  const ScoreMatrix matrix = CatalogueMatrix("blosum62");
  struct Run {
    int count, center, spread;
  };
  for (const SimdTarget& build : PartitionSweepTargets()) {
    const bool fused = build.name != "EMU128";
    const int lanes = TargetLanesCount(build.id);
    DRand48 random(53);
    SCOPED_TRACE(build.name + ", seed 53");
    int runs = 0;
    for (const Run run : {Run{lanes, 80, 70}, Run{lanes - 3, 200, 5}, Run{1, 40, 0}, Run{lanes, 1, 0},
                          Run{lanes, 300, 290}}) {
      for (const double temperature : {0.1, 0.3, 1.0, 2.5, 10.0, 100.0})
        for (const Penalties gaps : {Penalties{11, 1}, Penalties{5, 2}, Penalties{0, 3}}) {
          const BoltzmannWeight weights(matrix, temperature);
          const ProteinSequence query = RandomProtein(random, 1 + static_cast<int>(random.Next() * 150));
          const std::vector<ProteinSequence> targets = Targets(random, run.count, run.center, run.spread);
          std::vector<const Sequence*> seconds;
          for (const ProteinSequence& target : targets) seconds.push_back(&target);
          std::vector<long long> topUnits;
          std::vector<std::vector<long long>> rowUnits;
          int rowTarget = -1;
          const std::vector<double> lanesLnZ = TargetLanesLnZ(query, seconds, weights, gaps.open, gaps.ext,
                                                              build.id, &topUnits, &rowUnits, &rowTarget);
          if (lanesLnZ.empty()) continue;  // given up or flagged: the pairs alone
          ++runs;
          for (std::size_t k = 0; k < targets.size(); ++k) {
            long long topUnit = -1;
            std::vector<long long> oneLaneRowUnits;
            EXPECT_EQ(lanesLnZ[k], OneLaneSweepLnZ(query, targets[k], weights, gaps.open, gaps.ext, fused,
                                                   &topUnit, &oneLaneRowUnits))
                << "T=" << temperature << " lane " << k << " lengths " << query.Length() << " x "
                << targets[k].Length();
            // The units that bound its flushed values, where a run flushes
            // some: the largest (B4) and, from the one-lane sweep with the
            // run's placing of a new unit, each row's (B5).
            EXPECT_EQ(topUnits[k], topUnit) << "T=" << temperature << " lane " << k;
            EXPECT_EQ(lanesLnZ[k], OneLaneSweepLnZ(query, targets[k], weights, gaps.open, gaps.ext, fused,
                                                   nullptr, &oneLaneRowUnits, rowTarget));
            EXPECT_EQ(rowUnits[k], oneLaneRowUnits) << "T=" << temperature << " lane " << k;
          }
        }
    }
    EXPECT_GT(runs, 50);
  }
}

// Many targets of mixed lengths, an empty one and one past the lanes'
// longest (1100 letters) among them, at the temperatures users scan.
TEST(TargetLanes, IntervalsHoldTheExactValueAndPrintAsIt) {
  const ScoreMatrix matrix = CatalogueMatrix("blosum62");
  DRand48 random(59);
  std::vector<ProteinSequence> targets = Targets(random, 45, 120, 110);
  targets.push_back(ProteinSequence());
  targets.push_back(RandomProtein(random, 1100));
  targets.push_back(Protein(betaGlobin));
  std::vector<const Sequence*> seconds;
  for (const ProteinSequence& target : targets) seconds.push_back(&target);
  for (const SimdTarget& build : PartitionSweepTargets()) {
    SCOPED_TRACE(build.name);
    PartitionWorkspace workspace, exactSpace;
    workspace.sweepTarget = build.id;
    // (at T = 0.05 most runs flush values and bound them, B4)
    for (const double temperature : {0.05, 0.2, 1.0, 5.0}) {
      const BoltzmannWeight weights(matrix, temperature);
      for (const ProteinSequence& query : {Protein(myoglobin), RandomProtein(random, 30)}) {
        PartitionStats stats;
        std::vector<VellicorInterval> intervals;
        SwPartitionFunctionIntervals(query, seconds, weights, 11, 1, workspace, intervals, &stats);
        ASSERT_EQ(intervals.size(), seconds.size());
        EXPECT_EQ(stats.certified + stats.exact,
                  static_cast<long long>(seconds.size()) - 1);  // the empty one
        for (std::size_t k = 0; k < seconds.size(); ++k) {
          const double exact = SwPartitionFunctionExact(query, targets[k], weights, 11, 1, exactSpace);
          EXPECT_LE(intervals[k].low, exact);
          EXPECT_GE(intervals[k].high, exact);
          EXPECT_EQ(Printed(intervals[k].value), Printed(exact))
              << "T=" << temperature << " target " << k << " of length " << targets[k].Length();
        }
        if (temperature == 1.0) {
          EXPECT_GT(stats.certified, 40);
        }
      }
    }
  }
}

// A letter pair whose weight leaves the range of the sweep (W against W
// scores 800: e^800 at T = 1) sends the runs holding it to the pairs alone,
// and only those: the runs of the targets without a W still run in the lanes.
TEST(TargetLanes, AWeightOutOfRangeTakesOnlyTheRunsHoldingIt) {
  ScoreMatrix matrix = CatalogueMatrix("blosum62");
  const int w = proteinAlphabet.Code('W');
  matrix.rows[static_cast<std::size_t>(w)].values[static_cast<std::size_t>(w)] = 800;
  const BoltzmannWeight weights(matrix, 1.0);
  DRand48 random(61);
  ProteinSequence query = RandomProtein(random, 90);
  query.codes[40] = w;
  std::vector<ProteinSequence> targets;
  for (int k = 0; k < 16; ++k) {
    // Lengths apart, so that the runs of eight are the eight without and
    // the eight with a W.
    ProteinSequence target = RandomProtein(random, k < 8 ? 50 + k : 80 + k);
    for (int& code : target.codes)
      if (code == w) code = 0;
    if (k >= 8) target.codes[30] = w;
    targets.push_back(target);
  }
  std::vector<const Sequence*> seconds;
  for (const ProteinSequence& target : targets) seconds.push_back(&target);
  for (const SimdTarget& build : PartitionSweepTargets()) {
    SCOPED_TRACE(build.name);
    PartitionWorkspace workspace;
    workspace.sweepTarget = build.id;
    PartitionStats stats;
    std::vector<VellicorInterval> intervals;
    SwPartitionFunctionIntervals(query, seconds, weights, 11, 1, workspace, intervals, &stats);
    EXPECT_EQ(stats.certified, 8);
    EXPECT_EQ(stats.exact, 8);
    for (std::size_t k = 0; k < targets.size(); ++k) {
      const double exact = SwPartitionFunctionExact(query, targets[k], weights, 11, 1);
      EXPECT_LE(intervals[k].low, exact) << "target " << k;
      EXPECT_GE(intervals[k].high, exact) << "target " << k;
      EXPECT_EQ(Printed(intervals[k].value), Printed(exact)) << "target " << k;
    }
  }
}

TEST(TargetLanes, ErrorsAsTheOnePairCall) {
  const BoltzmannWeight weights(CatalogueMatrix("blosum62"), 1.0);
  Sequence dna(dnaAlphabet);
  dna.codes = {0, 1};
  const ProteinSequence some = Protein("ARND");
  PartitionWorkspace workspace;
  std::vector<VellicorInterval> intervals;
  EXPECT_THROW(SwPartitionFunctionIntervals(some, {&some, &dna}, weights, 11, 1, workspace, intervals),
               Alphabet::MatchError);
  ScoreMatrix tens(proteinAlphabet, proteinAlphabet);
  for (auto& row : tens.rows) std::fill(row.values.begin(), row.values.end(), 10);
  const ProteinSequence fifteen = Protein("AAAAAAAAAAAAAAA");
  const BoltzmannWeight hot(tens, 1e-8);
  EXPECT_EQ(RangeErrorOf([&] {
              SwPartitionFunctionIntervals(fifteen, {&fifteen, &fifteen}, hot, 11, 1, workspace, intervals);
            }),
            RangeErrorOf([&] { SwPartitionFunctionExact(fifteen, fifteen, hot, 11, 1); }));
  // An empty query: every value 0, as the one-pair call gives.
  SwPartitionFunctionIntervals(ProteinSequence(), {&some, &some}, weights, 11, 1, workspace, intervals);
  for (const VellicorInterval& interval : intervals) EXPECT_EQ(interval.value, 0.0);
}

}  // namespace
