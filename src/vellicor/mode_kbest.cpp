#include <vector>

#include "kbest/kbest_alignments.h"
#include "vellicor/modes.h"
#include "vellicor/report.h"

void RunKBestMode(const RunInput& run, std::ostream& out) {
  const Options& options = run.options;
  if (options.verbose) WriteAlgorithm(out, "k-best-align");
  // Refuses a K that cannot be met or held before the table is allocated.
  KBestAlignments::CheckCount(options.kbest, run.first.Length(), run.second.Length(), options.open,
                              options.ext);
  std::vector<int> scores(static_cast<std::size_t>(options.kbest), 0);
  AlignSequence<AlignEntry> alignment;  // shared by all slots: only the scores are reported
  KBestAlignments engine;
  for (int& slot : scores) engine.AddAlignment(slot, alignment);
  engine.KBest(run.first, run.second, run.matrix, options.open, options.ext);
  WriteKBestResult(out, scores);
}
