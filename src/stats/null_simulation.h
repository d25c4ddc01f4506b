#ifndef VELLICOR_STATS_NULL_SIMULATION_H
#define VELLICOR_STATS_NULL_SIMULATION_H

// The null scores the Karlin–Altschul table is calibrated on: pairs of
// independent random proteins drawn from ProteinBackground(), scored by the
// program's own kernels (SmithWaterman for the optimal score, the exact
// SwPartitionFunctionExact for the vellicor, the value the search's
// statistics are computed from). Pair j of length L is drawn from the
// generator seeded with L * 1000003 + j, first sequence then second, so every
// setting sees the same pairs and any entry can be re-simulated. Threads
// split the pairs, each score goes to its own slot: the sample does not
// depend on the thread count.

#include <vector>

#include "seqtools/alphabet_vector.h"
#include "stats/karlin_altschul_fit.h"

struct NullSimulation {
  const ScoreMatrix& matrix;
  int open, ext;
  double temperature;             // 0: the optimal score; else the vellicor at this temperature
  std::vector<unsigned> lengths;  // both sequences of a pair have the same length
  unsigned pairsPerLength;
  unsigned threads;  // at least 1
};

// The scores, length by length in the order of `lengths`, pair j at slot j
// within its length. Throws what the kernels throw.
std::vector<NullScore> SimulateNullScores(const NullSimulation& simulation);

// The fit of the table: FitKarlinAltschul with the length adjustment, on
// integers for the optimal score.
KarlinAltschul FitSimulation(const NullSimulation& simulation, const std::vector<NullScore>& scores);

#endif
