#include "kbest/kbest_alignments.h"
#include "vellicor/modes.h"

KBestResult ComputeKBest(const RunModel& model, const ProteinSequence& first, const ProteinSequence& second) {
  // Refuses a K that cannot be met or held before the table is allocated.
  KBestAlignments::CheckCount(model.kbest, first.Length(), second.Length(), model.open, model.ext);
  KBestResult result;
  result.scores.assign(static_cast<std::size_t>(model.kbest), 0);
  AlignSequence<AlignEntry> alignment;  // shared by all slots: only the scores are reported
  KBestAlignments engine;
  for (int& slot : result.scores) engine.AddAlignment(slot, alignment);
  engine.KBest(first, second, model.matrix, model.open, model.ext);
  return result;
}
