/*
 * Checks the hit list against hand-written orders and against a plain model that sorts whole rows.
 * Outcome builds results with a chosen headline, TargetsWritten runs them through a HitList and
 * records what comes out, and Expected derives the same record without a heap. Further tests cover
 * failed pairs and the settings taken from the options.
 */
#include "vellicor/hit_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <tuple>
#include <vector>

namespace {

const double none = std::nan("");

// A temperature result whose headline is (evalue, vellicor); NaN: no E-value.
PairOutcome Outcome(double evalue, double vellicor) {
  TemperatureResult result;
  result.vellicors = {{1.0, vellicor}};
  if (!std::isnan(evalue)) {
    Significance significance;
    significance.vellicor.resize(1);
    // A tenth of the E-value against ten targets: the two multiplied give `evalue` again.
    significance.vellicor[0].gumbelP = evalue / 10;
    significance.targets = 10;
    result.significance = significance;
  }
  PairOutcome outcome;
  outcome.result = result;
  return outcome;
}

struct Pair {
  std::size_t query, target;
  double evalue, score;
};

std::vector<std::size_t> TargetsWritten(const HitListSettings& settings, const std::vector<Pair>& pairs) {
  std::vector<std::size_t> written;
  HitList hits(settings, [&](const PairPosition& pair, PairOutcome&&) {
    // Query and target in one number: 1001 is query 1, target 1. Unambiguous while targets stay
    // below 1000.
    written.push_back(pair.query * 1000 + pair.target);
  });
  for (const Pair& pair : pairs) hits.Add({pair.query, pair.target}, Outcome(pair.evalue, pair.score));
  hits.Finish();
  return written;
}

// The list as its contract states it, by sorting everything: per query,
// E-value ascending (none last), score descending, target; cut; reordered.
std::vector<std::size_t> Expected(const HitListSettings& settings, std::vector<Pair> pairs) {
  std::vector<std::size_t> written;
  std::stable_sort(pairs.begin(), pairs.end(),
                   [](const Pair& a, const Pair& b) { return a.query < b.query; });
  for (std::size_t start = 0; start < pairs.size();) {
    std::size_t end = start;
    while (end < pairs.size() && pairs[end].query == pairs[start].query) ++end;
    std::vector<Pair> row;
    // Negated so that NaN, for which the comparison is false, stays in the row, as in
    // HitList::Add.
    for (std::size_t k = start; k < end; ++k)
      if (!(pairs[k].evalue > settings.maxEvalue)) row.push_back(pairs[k]);
    // NaN would break the tuple's ordering, so the flag ranks it last and 0.0 stands in its place;
    // the negated score puts higher scores first.
    const auto key = [](const Pair& p) {
      return std::make_tuple(std::isnan(p.evalue), std::isnan(p.evalue) ? 0.0 : p.evalue, -p.score, p.target);
    };
    std::sort(row.begin(), row.end(), [&](const Pair& a, const Pair& b) { return key(a) < key(b); });
    // Cut while still in rank order; after the sort by target below, the cut would keep the lowest
    // targets instead of the best.
    if (settings.maxHits && row.size() > settings.maxHits) row.resize(settings.maxHits);
    if (!settings.sorted)
      std::sort(row.begin(), row.end(), [](const Pair& a, const Pair& b) { return a.target < b.target; });
    for (const Pair& p : row) written.push_back(p.query * 1000 + p.target);
    start = end;
  }
  return written;
}

TEST(HitList, RanksByEvalueThenScoreThenTarget) {
  const std::vector<Pair> pairs = {
      {0, 0, none, 50}, {0, 1, 1e-3, 20}, {0, 2, 1e-9, 10}, {0, 3, 1e-3, 30},
      {0, 4, 1e-3, 30}, {1, 0, none, 5},  {1, 1, none, 7},
  };
  // Target 2 leads with 1e-9; 3 and 4 tie at 1e-3 and 30 and go by target, ahead of 1 with score
  // 20; 0 comes last despite its 50, having no E-value. Query 1 has no E-values, so 7 precedes 5.
  EXPECT_EQ(TargetsWritten({}, pairs), (std::vector<std::size_t>{2, 3, 4, 1, 0, 1001, 1000}));
}

TEST(HitList, CutsAndOrdersAsSortingEverything) {
  std::mt19937 random(7);
  std::uniform_int_distribution<int> coarse(0, 5);  // ties on purpose
  // Covers sorted and unsorted output, with and without each limit. In the last row, maxEvalue 0
  // leaves just the pairs without an E-value, since the generated ones are positive.
  const HitListSettings table[] = {
      {true, HUGE_VAL, 0}, {true, HUGE_VAL, 1},  {true, HUGE_VAL, 3}, {true, 1e-3, 0},
      {true, 1e-3, 2},     {false, HUGE_VAL, 2}, {false, 1e-2, 0},    {true, 0, 0},
  };
  for (const HitListSettings& settings : table) {
    for (int trial = 0; trial < 50; ++trial) {
      std::vector<Pair> pairs;
      // The inner bound is drawn anew at each step, so rows vary in length: a draw of 0 ends one
      // at once, and the largest draw, 5, allows at most ten targets.
      for (std::size_t query = 0; query < 4; ++query)
        for (std::size_t target = 0; target < static_cast<std::size_t>(coarse(random)) * 2; ++target) {
          // Draws 0 to 4 give E-values from 1 down to 1e-8, and 5 gives none.
          const int e = coarse(random);
          pairs.push_back({query, target, e == 5 ? none : std::pow(10.0, -2 * e), double(coarse(random))});
        }
      ASSERT_EQ(TargetsWritten(settings, pairs), Expected(settings, pairs))
          << "sorted " << settings.sorted << " maxEvalue " << settings.maxEvalue << " maxHits "
          << settings.maxHits << " trial " << trial;
    }
  }
}

TEST(HitList, FailedPairGoesOnAtOnceAheadOfItsQuerysHits) {
  std::vector<std::size_t> written;
  HitList hits({true, HUGE_VAL, 1}, [&](const PairPosition& pair, PairOutcome&&) {
    written.push_back(pair.query * 1000 + pair.target);
  });
  hits.Add({0, 0}, Outcome(1, 10));
  PairOutcome failed;
  failed.error = "xdouble: overflow";
  hits.Add({0, 1}, std::move(failed));
  // Target 0 is still held at this point, so the failure alone has been written.
  EXPECT_EQ(written, (std::vector<std::size_t>{1}));
  // E-value 0.5 beats the held 1, and with maxHits 1 target 0 is dropped without being written.
  hits.Add({0, 2}, Outcome(0.5, 10));
  hits.Finish();
  EXPECT_EQ(written, (std::vector<std::size_t>{1, 2}));
}

TEST(HitList, SettingsFollowTheRun) {
  Options search, allVsAll;
  search.query = "q.fa";
  allVsAll.allVsAll = true;
  EXPECT_FALSE(HitListOf(search, true));
  EXPECT_TRUE(HitListOf(search, false)->sorted);
  EXPECT_FALSE(HitListOf(allVsAll, false)->sorted);
  allVsAll.sortHits = true;
  EXPECT_TRUE(HitListOf(allVsAll, false)->sorted);
}

}  // namespace
