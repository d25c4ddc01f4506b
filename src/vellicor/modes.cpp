/*
 * Runs one pair through the function that the mode table holds for the model's mode.
 */
#include "vellicor/modes.h"

#include "vellicor/mode_table.h"

PairResult ComputePair(const RunModel& model, const ProteinSequence& first, const ProteinSequence& second,
                       PairWorkspace& workspace, unsigned shuffleThreads) {
  return DescriptorOf(model.mode).compute(model, first, second, workspace, shuffleThreads);
}
