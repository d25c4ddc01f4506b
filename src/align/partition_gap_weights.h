#ifndef VELLICOR_ALIGN_PARTITION_GAP_WEIGHTS_H
#define VELLICOR_ALIGN_PARTITION_GAP_WEIGHTS_H

// What both partition-function kernels (the fast one and the reference) do
// before their table: the alphabet checks and the two gap weights, in the
// order the result depends on.

#include "extended_range/xdouble.h"
#include "seqtools/boltzmann_weight.h"
#include "seqtools/sequence.h"

struct PartitionGapWeights {
  xdouble open;  // exp(-(open + ext)/T): a gap's first letter
  xdouble ext;   // exp(-ext/T): each further one
};

// Throws Alphabet::MatchError when a sequence is not over its axis of `weights`.
inline void CheckPartitionAlphabets(const Sequence& first, const Sequence& second, const BoltzmannWeight& weights) {
  if (&first.GetAlphabet() != &weights.RowAlphabet())
    throw Alphabet::MatchError(first.GetAlphabet(), weights.RowAlphabet());
  if (&second.GetAlphabet() != &weights.ColumnAlphabet())
    throw Alphabet::MatchError(second.GetAlphabet(), weights.ColumnAlphabet());
}

inline PartitionGapWeights GapWeightsAt(double temperature, int open, int ext) {
  const double c = -(1.0 / temperature);
  // The penalties are summed as integers; in 64 bits so that no int pair can overflow.
  const double firstGap = static_cast<double>(static_cast<long long>(open) + ext);
  return {ExpToXdouble(firstGap * c), ExpToXdouble(static_cast<double>(ext) * c)};
}

#endif
