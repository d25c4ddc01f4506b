#ifndef VELLICOR_ALIGN_PARTITION_INTERNAL_UPPER_SWEEP_TESTING_H
#define VELLICOR_ALIGN_PARTITION_INTERNAL_UPPER_SWEEP_TESTING_H

// A hook for tests into the bound of flushed values of
// SwPartitionFunctionCertified (doc/certified_partition_function.md, (B5)).

#include <cstdint>
#include <vector>

#include "seqtools/boltzmann_weight.h"
#include "seqtools/sequence.h"

// For each row k of `first`, the bound r_k that the sweep over both
// sequences reversed, rounding upward, gives of R_k: the sum of exp(score/T)
// over the local alignments whose first pair lies in row k. r_k >= R_k for
// every k, whatever the sweep flushes (as a long double, whose range holds
// small pairs at any temperature the sweep runs at; infinite beyond it). `target` picks the build as
// PartitionWorkspace::sweepTarget does (0: the best one). Empty when the
// sweep cannot run (a weight out of its range, an overflow) or a sequence is
// empty.
std::vector<long double> UpperRowStartSums(const Sequence& first, const Sequence& second,
                                           const BoltzmannWeight& weights, int open, int ext,
                                           std::int64_t target);

#endif
