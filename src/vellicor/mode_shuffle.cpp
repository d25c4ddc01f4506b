/*
 * Scores the first sequence against a shuffled copy of the second, by Smith-Waterman and by the
 * partition function. Both use the same copy, so the two figures describe one pair.
 */
#include "align/optimal/smith_waterman.h"
#include "align/partition/partition_function.h"
#include "seqtools/drand48.h"
#include "stats/shuffle.h"
#include "vellicor/modes.h"

namespace {
constexpr std::uint32_t shuffleSeed = 1;  // every run shuffles the same way
}

TemperatureResult ComputeShuffle(const RunModel& model, const ProteinSequence& first,
                                 const ProteinSequence& second, PairWorkspace& workspace) {
  const BoltzmannWeight& weights = model.Weights();
  // Seeded afresh per call, so a pair's shuffle doesn't depend on the pairs computed before it.
  DRand48 random(shuffleSeed);
  ProteinSequence shuffled = second;
  ShuffleResidues(shuffled, random);
  TemperatureResult result;
  result.vellicors.resize(1);  // shuffle mode has one temperature
  result.vellicors[0].temperature = model.temperatures.front();
  result.optScore = SmithWaterman(first, shuffled, model.matrix, model.open, model.ext);
  result.vellicors[0].vellicor =
      SwPartitionFunctionCertified(first, shuffled, weights, model.open, model.ext, workspace.partition);
  return result;
}
