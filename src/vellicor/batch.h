#ifndef VELLICOR_VELLICOR_BATCH_H
#define VELLICOR_VELLICOR_BATCH_H

// A run over many pairs: every record of one file against every other, or
// every query record against every target record, on a pool of threads, in
// TSV, JSON Lines or text, optionally one shard of the pairs.
//
// Every record is read before any pair is computed: a record with a letter
// outside the alphabet stops the run (status 8) before any result, unless
// the run skips bad records, each reported on `errors`. A pair whose
// computation fails is reported on `errors` with the pair's names (and as an
// error object in JSON); the other pairs go on, and the run returns 8.

#include <functional>
#include <istream>
#include <ostream>
#include <string>
#include <vector>

#include "seqio/record_reader.h"
#include "vellicor/batch_writer.h"
#include "vellicor/options.h"
#include "vellicor/pair_result.h"
#include "vellicor/pair_space.h"
#include "vellicor/run_model.h"

// Returns the run's status: 0 when every pair has its result, 8 when some
// pair failed. Errors that stop the whole run are thrown.
int RunBatch(const Options& options, const RunModel& model, const std::vector<std::string>& commandLine,
             std::istream& in, std::ostream& out, std::ostream& errors);

// The E-values' multiplier: the stated database size, or the number of
// targets a query meets in a --query/--target run; 0 (no E-values) for the
// others.
double EvalueTargets(const Options& options, std::size_t targets);

// The pairs of `slice` of `space` (indices into `queries` and `targets`),
// computed on `threads` threads (0: every core, never more than the pairs;
// a lone pair spreads its shuffles over them instead), each outcome handed to
// `write` on the calling thread in position order; `tick` as RunOrdered's.
// A pair's error is its outcome; an exception from `write` or `tick` stops
// the workers after their current pair and leaves here. Significance gets
// E-values against `evalueTargets` (0: none).
using PairWriter =
    std::function<void(const PairPosition& pair, const PairLabel& label, PairOutcome&& outcome)>;
void ComputePairs(const RunModel& model, const std::vector<SequenceRecord>& queries,
                  const std::vector<SequenceRecord>& targets, const PairSpace& space, PairSpace::Slice slice,
                  unsigned threads, double evalueTargets, const PairWriter& write,
                  const std::function<void()>& tick);

// The cores this process may run on (sched_getaffinity), at least 1.
unsigned AvailableCores();

#endif
