#ifndef VELLICOR_VELLICOR_RUN_PAIRS_H
#define VELLICOR_VELLICOR_RUN_PAIRS_H

// The one path of every run's computation: the pairs of a pair set (a single
// pair is a set of one) on a pool of threads, each pair's outcome handed to
// the writer in pair order, optionally one shard of the pairs.
//
// A pair whose computation fails is an outcome too: the writer is given it
// (the text report of a single pair rethrows its error, the other writers
// record it), then it is reported on `errors` with the pair's names; the
// other pairs go on, and the run returns 8.

#include <functional>
#include <optional>
#include <ostream>

#include "vellicor/hit_list.h"
#include "vellicor/pair_result.h"
#include "vellicor/pair_source.h"
#include "vellicor/result_writer.h"
#include "vellicor/run_model.h"
#include "vellicor/search_statistics.h"

struct PairRunSettings {
  unsigned threads = 0;                     // 0: every core the process may use
  bool progress = false;                    // the progress line on standard error (many pairs only)
  unsigned shardIndex = 1, shardCount = 1;  // 1-based
  double evalueTargets = 0;                 // the E-values' multiplier; 0: no E-values
  // A many-pairs run in temperature mode: the E-values and bits without
  // shuffles. With a fit to the run, the rows wait for the last pair.
  SearchStatistics* search = nullptr;
  // Many pairs: the pairs reach the writer through a hit list (hit_list.h).
  std::optional<HitListSettings> hits;
  // Called with each computed pair before the writer is: the files a
  // single-pair run writes beside its report. May throw.
  std::function<void(const PairLabel&, const PairResult&)> beforeWriter;
};

// The pairs of `slice` of the pair set, computed on `threads` threads (0:
// every core, never more than the pairs; a lone pair spreads its shuffles
// over them instead), each outcome handed to `write` on the calling thread in
// position order; `tick` as RunOrdered's. A pair's error is its outcome; an
// exception from `write` or `tick` stops the workers after their current pair
// and leaves here. Significance gets E-values against `evalueTargets` (0:
// none). The loop beneath RunPairs, for callers with writers of their own.
using PairWriter =
    std::function<void(const PairPosition& pair, const PairLabel& label, PairOutcome&& outcome)>;
// With `search`, each temperature result gets its figures; when some wait
// for a fit to the run's own pairs, the outcomes are held (memory grows with
// the pairs) until the last is computed, then fitted and handed over in order.
// With `formatAhead`, each worker gives the outcomes it computes their text
// as that writer writes it (ResultWriter::FormatAhead), once their figures
// are final.
void ComputePairs(const RunModel& model, const PairSet& pairs, PairSpace::Slice slice, unsigned threads,
                  double evalueTargets, const PairWriter& write, const std::function<void()>& tick,
                  SearchStatistics* search = nullptr, const ResultWriter* formatAhead = nullptr);

// Returns the run's status: 0 when every pair has its result, 8 when some
// pair failed. Errors that stop the whole run are thrown; `writer` writes
// to `sink`, which is checked after each pair.
int RunPairs(const RunModel& model, const PairSet& pairs, ResultWriter& writer, std::ostream& sink,
             const PairRunSettings& settings, std::ostream& errors);

// The cores this process may run on (sched_getaffinity), at least 1.
unsigned AvailableCores();

#endif
