/*
 * Wraps the EntropyScore of two sequences as the mode's result.
 */
#include "stats/composition.h"
#include "vellicor/modes.h"

EntropyResult ComputeEntropy(const ProteinSequence& first, const ProteinSequence& second) {
  return EntropyResult{EntropyScore(first, second)};
}
