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

#include <istream>
#include <ostream>
#include <string>
#include <vector>

#include "vellicor/options.h"
#include "vellicor/run_model.h"

// Returns the run's status: 0 when every pair has its result, 8 when some
// pair failed. Errors that stop the whole run are thrown.
int RunBatch(const Options& options, const RunModel& model, const std::vector<std::string>& commandLine,
             std::istream& in, std::ostream& out, std::ostream& errors);

// The cores this process may run on (sched_getaffinity), at least 1.
unsigned AvailableCores();

#endif
