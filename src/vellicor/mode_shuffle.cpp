#include "align/partition_function.h"
#include "align/smith_waterman.h"
#include "seqtools/boltzmann_weight.h"
#include "seqtools/drand48.h"
#include "vellicor/composition.h"
#include "vellicor/modes.h"
#include "vellicor/report.h"

namespace {
constexpr std::uint32_t shuffleSeed = 1;  // every run shuffles the same way
}

void RunShuffleMode(const RunInput& run, std::ostream& out) {
  const Options& options = run.options;
  if (options.verbose) WriteAlgorithm(out, "finite-temper-align shuffled");
  const BoltzmannWeight weights(run.matrix, options.temperature);
  DRand48 random(shuffleSeed);
  if (options.verbose) WriteAlgorithm(out, "finite-temper-align");
  ProteinSequence shuffled = run.second;
  ShuffleSequence(shuffled, random);
  const int optScore = SmithWaterman(run.first, shuffled, run.matrix, options.open, options.ext);
  const double vellicor = SwPartitionFunctionForward(run.first, shuffled, weights, options.open, options.ext);
  WriteTemperatureResult(out, options.temperature, vellicor, optScore);
}
