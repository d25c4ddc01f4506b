#ifndef VELLICOR_ALIGN_PARTITION_INTERNAL_PARTITION_GAP_WEIGHTS_H
#define VELLICOR_ALIGN_PARTITION_INTERNAL_PARTITION_GAP_WEIGHTS_H

// The two gap weights both partition-function kernels (the fast one and the
// reference) compute before their table, in the order the result depends on.

#include "extended_range/xdouble.h"

struct PartitionGapWeights {
  xdouble open;  // exp(-(open + ext)/T): a gap's first letter
  xdouble ext;   // exp(-ext/T): each further one
};

inline PartitionGapWeights GapWeightsAt(double temperature, int open, int ext) {
  const double c = -(1.0 / temperature);
  // The penalties are summed as integers; in 64 bits so that no int pair can overflow.
  const double firstGap = static_cast<double>(static_cast<long long>(open) + ext);
  return {ExpToXdouble(firstGap * c), ExpToXdouble(static_cast<double>(ext) * c)};
}

#endif
