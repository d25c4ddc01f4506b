/*
 * Turns the stream of outcomes of a search into per-query lists of hits. Add takes outcomes in
 * pair order and holds those that pass the E-value limit, in a heap when their number is bounded;
 * a change of query, or Finish, has EmitQuery order them and hand them on. Finish must follow the
 * last Add, or the last query's hits stay held.
 */
#include "vellicor/hit_list.h"

#include <algorithm>
#include <cmath>
#include <utility>

HitRank RankOf(const PairResult& result) {
  const double none = std::nan("");
  if (const auto* temperature = std::get_if<TemperatureResult>(&result)) {
    // The `evalue` column's: from the shuffles with --shuffles, else the
    // search statistics'.
    double evalue = none;
    // With shuffles but no target count the E-value stays NaN: the search statistics are consulted
    // only when there is no significance at all.
    if (temperature->significance && temperature->significance->targets > 0)
      evalue = temperature->significance->Evalue(temperature->significance->vellicor.front());
    else if (temperature->significance == std::nullopt && temperature->search)
      evalue = temperature->search->vellicorEvalue.front();
    return {evalue, temperature->vellicors.front().vellicor};
  }
  if (const auto* kbest = std::get_if<KBestResult>(&result))
    return {none, kbest->scores.empty() ? 0.0 : static_cast<double>(kbest->scores.front())};
  return {none, std::get<EntropyResult>(result).score};
}

std::optional<HitListSettings> HitListOf(const Options& options, bool singlePair) {
  if (singlePair) return std::nullopt;
  return HitListSettings{options.sortHits.value_or(!options.allVsAll), options.maxEvalue, options.maxHits};
}

PairSpace::Slice ShardOf(const PairSpace& space, unsigned index, unsigned count,
                         const std::optional<HitListSettings>& hits) {
  // A limit on the E-value alone judges a pair by itself, so such a run may still split a row
  // between shards.
  return space.Shard(index, count, hits && hits->NeedsWholeQueries());
}

HitList::HitList(const HitListSettings& settings, Emit emit, QueryDone queryDone)
    : settings_(settings), emit_(std::move(emit)), queryDone_(std::move(queryDone)) {}

// Ascending E-value, a missing one last; then descending score; then target.
bool HitList::Better(const Hit& a, const Hit& b) {
  // NaN compares false with everything, so it is ranked apart first; the sort and the heap need a
  // consistent order.
  const bool aHas = !std::isnan(a.rank.evalue), bHas = !std::isnan(b.rank.evalue);
  if (aHas != bHas) return aHas;
  if (aHas && a.rank.evalue != b.rank.evalue) return a.rank.evalue < b.rank.evalue;
  if (a.rank.score != b.rank.score) return a.rank.score > b.rank.score;
  return a.pair.target < b.pair.target;
}

void HitList::Add(const PairPosition& pair, PairOutcome&& outcome) {
  if (anyPair_ && pair.query != query_) EmitQuery();
  anyPair_ = true;
  query_ = pair.query;
  last_ = pair;
  if (!outcome.result) {
    emit_(pair, std::move(outcome));
    return;
  }
  // Braced initializers run left to right, so RankOf reads the outcome before it is moved from.
  Hit hit{RankOf(*outcome.result), pair, std::move(outcome)};
  if (hit.rank.evalue > settings_.maxEvalue) return;  // false for NaN: kept
  if (settings_.maxHits == 0) {
    kept_.push_back(std::move(hit));
    return;
  }
  if (kept_.size() == settings_.maxHits) {
    // With maxHits 2 and scores 50 and 30 held, both without E-values, a 40 replaces the 30 at the
    // front, while a 20 returns here.
    if (!Better(hit, kept_.front())) return;
    std::pop_heap(kept_.begin(), kept_.end(), Better);
    kept_.back() = std::move(hit);
  } else {
    kept_.push_back(std::move(hit));
  }
  std::push_heap(kept_.begin(), kept_.end(), Better);
}

void HitList::Finish() {
  if (anyPair_) EmitQuery();
  // Makes a second Finish do nothing.
  anyPair_ = false;
}

void HitList::EmitQuery() {
  // Indices sorted, not the hits: a hit holds its whole outcome.
  order_.resize(kept_.size());
  for (std::size_t k = 0; k < order_.size(); ++k) order_[k] = k;
  if (settings_.sorted)
    std::sort(order_.begin(), order_.end(),
              [&](std::size_t a, std::size_t b) { return Better(kept_[a], kept_[b]); });
  else
    std::sort(order_.begin(), order_.end(),
              [&](std::size_t a, std::size_t b) { return kept_[a].pair.target < kept_[b].pair.target; });
  for (const std::size_t k : order_) emit_(kept_[k].pair, std::move(kept_[k].outcome));
  // The outcomes were moved out, so the emptied hits must go before the next query's pairs arrive.
  kept_.clear();
  if (queryDone_) queryDone_(last_);
}
