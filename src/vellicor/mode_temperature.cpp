#include <string>

#include "align/partition_function.h"
#include "align/smith_waterman.h"
#include "align/word_align.h"
#include "seqtools/boltzmann_weight.h"
#include "vellicor/modes.h"
#include "vellicor/report.h"

void RunTemperatureMode(const RunInput& run, std::ostream& out) {
  const Options& options = run.options;
  const BoltzmannWeight weights(run.matrix, options.temperature);
  if (!options.wordGiven) {
    if (options.verbose) WriteAlgorithm(out, "finite-temper-align");
    const int optScore = SmithWaterman(run.first, run.second, run.matrix, options.open, options.ext);
    const double vellicor =
        SwPartitionFunctionForward(run.first, run.second, weights, options.open, options.ext);
    WriteTemperatureResult(out, options.temperature, vellicor, optScore);
    return;
  }
  if (options.verbose) WriteAlgorithm(out, "finite-temper-align word-size=" + std::to_string(options.word));
  // Both word sizes were refused on the command line when negative.
  const auto minw = static_cast<unsigned>(options.minw), maxw = static_cast<unsigned>(options.word);
  CheckWordWorkspace(run.first.Length(), run.second.Length(), maxw);
  unsigned wordLength = 0;
  const int wordScore = WordAlign(run.first, run.second, run.matrix, minw, maxw, wordLength);
  const double vellicor = WordAlignZ(run.first, run.second, weights, minw, maxw);
  WriteWordResult(out, options.temperature, vellicor, wordScore, wordLength);
}
