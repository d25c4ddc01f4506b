#ifndef VELLICOR_ALIGN_PARTITION_INTERNAL_TARGET_LANES_TESTING_H
#define VELLICOR_ALIGN_PARTITION_INTERNAL_TARGET_LANES_TESTING_H

// Hooks for tests into the sweep over several targets at once that
// SwPartitionFunctionIntervals runs (doc/certified_partition_function.md):
// each of its lanes must compute exactly what the sweep with one lane
// computes for that lane's pair.

#include <cstdint>
#include <vector>

#include "seqtools/boltzmann_weight.h"
#include "seqtools/sequence.h"

// The lanes of the target-lanes build `target` (as
// PartitionWorkspace::sweepTarget).
int TargetLanesCount(std::int64_t target);

// ln Z_f of `first` against each of `seconds` (at most the build's lanes,
// each at least one letter long) from one run of
// the target-lanes build `target` (as PartitionWorkspace::sweepTarget), and
// each lane's largest row unit in `topUnits`, the unit of each of its rows
// in `rowUnits` (one vector a lane) and the log2 where the run puts a new
// unit's row sum in `rowTarget`, each if given; empty when the run gives up
// or raises a flag.
std::vector<double> TargetLanesLnZ(const Sequence& first, const std::vector<const Sequence*>& seconds,
                                   const BoltzmannWeight& weights, int open, int ext, std::int64_t target,
                                   std::vector<long long>* topUnits = nullptr,
                                   std::vector<std::vector<long long>>* rowUnits = nullptr,
                                   int* rowTarget = nullptr);

// ln Z_f of the pair from the sweep with a single lane, its multiply-adds
// fused (as in the builds with FMA) or not (the portable build), and its
// largest row unit in `topUnit` and the unit of each row in `rowUnits` if
// given; NaN when it gives up, raises a flag or flushes a value. A new
// unit puts its row sum at 2^rowTarget units, or where the pair's own sweep
// puts it for a rowTarget below 0.
double OneLaneSweepLnZ(const Sequence& first, const Sequence& second, const BoltzmannWeight& weights,
                       int open, int ext, bool fused, long long* topUnit = nullptr,
                       std::vector<long long>* rowUnits = nullptr, int rowTarget = -1);

#endif
