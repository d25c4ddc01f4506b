#include "align/partition_function.h"
#include "align/smith_waterman.h"
#include "align/word_align.h"
#include "vellicor/modes.h"

TemperatureResult ComputeTemperature(const RunModel& model, const ProteinSequence& first,
                                     const ProteinSequence& second, PairWorkspace& workspace) {
  const BoltzmannWeight& weights = model.Weights();
  TemperatureResult result;
  result.temperature = model.temperature;
  if (!model.maxWord) {
    result.optScore = SmithWaterman(first, second, model.matrix, model.open, model.ext);
    result.vellicor =
        SwPartitionFunctionForward(first, second, weights, model.open, model.ext, workspace.partition);
    if (model.align)
      result.alignment =
          OptimalLocalAlignment(first, second, model.matrix, model.open, model.ext, workspace.alignment);
    return result;
  }
  const unsigned maxWord = *model.maxWord;
  CheckWordWorkspace(first.Length(), second.Length(), maxWord);
  unsigned wordLength = 0;
  result.optScore = WordAlign(first, second, model.matrix, model.minWord, maxWord, wordLength);
  result.vellicor = WordAlignZ(first, second, weights, model.minWord, maxWord);
  result.wordLength = wordLength;
  return result;
}
