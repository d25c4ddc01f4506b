#include "vellicor/modes.h"

PairResult ComputePair(const RunModel& model, const ProteinSequence& first, const ProteinSequence& second,
                       PairWorkspace& workspace, unsigned shuffleThreads) {
  switch (model.mode) {
    case Mode::temperature:
      return ComputeTemperature(model, first, second, workspace, shuffleThreads);
    case Mode::kbest:
      return ComputeKBest(model, first, second);
    case Mode::shuffle:
      return ComputeShuffle(model, first, second, workspace);
    case Mode::entropy:
      break;
  }
  return ComputeEntropy(first, second);
}
