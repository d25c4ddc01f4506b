#ifndef VELLICOR_VELLICOR_HIT_LIST_H
#define VELLICOR_VELLICOR_HIT_LIST_H

// The hit list of a search: per query, the pairs it reports, ranked.
//
// Pairs arrive in pair order, one query's row after another (pair_space.h).
// When a query's row is complete its kept pairs go on to `emit`: sorted by
// the headline E-value (ascending; a pair without one after those with one),
// ties by the headline score (descending), then in target order; or, with
// `sorted` off, in target order. `maxEvalue` drops pairs whose headline
// E-value is above it (a pair without an E-value is kept), `maxHits` keeps
// the best that many of a query (in the sorted order, whether or not the
// output is sorted). Memory: the kept pairs of one query, at most `maxHits`
// of them.
//
// A failed pair is no hit: it goes on at once, ahead of its query's hits,
// so that its error is reported where it happened.
//
// The headline of a pair: temperature and shuffle mode, the vellicor at the
// run's first temperature and its E-value; k-best mode, the best alignment's
// score; entropy mode, the entropy score. Only the vellicor has an E-value.

#include <cstddef>
#include <functional>
#include <limits>
#include <optional>
#include <vector>

#include "vellicor/options.h"
#include "vellicor/pair_space.h"
#include "vellicor/result_writer.h"

struct HitListSettings {
  bool sorted = true;
  double maxEvalue = std::numeric_limits<double>::infinity();
  std::size_t maxHits = 0;  // 0: every pair
  // A query's pairs must meet in one list: a shard must not split a row.
  bool NeedsWholeQueries() const { return sorted || maxHits != 0; }
};

// A pair's place in its query's list.
struct HitRank {
  double evalue;  // NaN: none
  double score;
};
HitRank RankOf(const PairResult& result);

// The hit list of a run of `options`: none for a single pair; sorted unless
// --sort none, or --all-vs-all without --sort.
std::optional<HitListSettings> HitListOf(const Options& options, bool singlePair);

// The pairs shard `index` of `count` computes (PairSpace::Shard): where the
// hit list ranks a query's pairs together, the slice never splits a query.
PairSpace::Slice ShardOf(const PairSpace& space, unsigned index, unsigned count,
                         const std::optional<HitListSettings>& hits);

class HitList {
 public:
  using Emit = std::function<void(const PairPosition& pair, PairOutcome&& outcome)>;
  // `queryDone`, if given, follows a query's emitted pairs, with the
  // query's last pair, also when none of them was kept (blast7 writes a
  // query without hits too).
  using QueryDone = std::function<void(const PairPosition& lastPair)>;
  HitList(const HitListSettings& settings, Emit emit, QueryDone queryDone = nullptr);

  // The next pair in pair order.
  void Add(const PairPosition& pair, PairOutcome&& outcome);
  // After the last pair: the last query's list.
  void Finish();

 private:
  struct Hit {
    HitRank rank;
    PairPosition pair;
    PairOutcome outcome;
  };
  static bool Better(const Hit& a, const Hit& b);
  void EmitQuery();

  HitListSettings settings_;
  Emit emit_;
  QueryDone queryDone_;
  bool anyPair_ = false;
  std::size_t query_ = 0;
  PairPosition last_{};  // the query's last pair so far
  // With maxHits, a heap whose top is the worst kept hit.
  std::vector<Hit> kept_;
  std::vector<std::size_t> order_;  // the kept hits' indices in output order
};

#endif
