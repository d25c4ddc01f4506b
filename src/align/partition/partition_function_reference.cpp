// The plain kernel of the local alignment partition function: the recurrence
// of partition_recurrence.h with the general xdouble operations, one cell at
// a time. It defines the result: the tests hold the fast kernels to it, bit
// for bit.

#include "align/partition/partition_function.h"
#include "align/partition/partition_recurrence.h"

double SwPartitionFunctionReference(const Sequence& first, const Sequence& second,
                                    const BoltzmannWeight& weights, int open, int ext) {
  weights.CheckAxes(first.GetAlphabet(), second.GetAlphabet());
  const std::size_t m = first.Length();
  const std::size_t n = second.Length();
  if (m == 0 || n == 0) return 0.0;  // T*ln 1: only the empty alignment

  const double temperature = weights.temperature;
  const PartitionGapWeights gaps = GapWeightsAt(temperature, open, ext);
  PartitionForwardRows rows(first, second, weights, gaps);
  for (std::size_t i = 0; i < m; ++i) rows.Next();
  return temperature * log(rows.z);
}
