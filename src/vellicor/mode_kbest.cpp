#include <algorithm>

#include "kbest/kbest_alignments.h"
#include "traceback/alignment_summary.h"
#include "vellicor/modes.h"

KBestResult ComputeKBest(const RunModel& model, const ProteinSequence& first, const ProteinSequence& second) {
  // Refuses a K that cannot be met or held before the table is allocated.
  KBestAlignments::CheckCount(model.kbest, first.Length(), second.Length(), model.open, model.ext);
  KBestResult result;
  result.scores.assign(static_cast<std::size_t>(model.kbest), 0);
  KBestAlignments engine;
  if (!model.align) {
    AlignSequence<AlignEntry> alignment;  // shared by all slots: only the scores are reported
    for (int& slot : result.scores) engine.AddAlignment(slot, alignment);
    engine.KBest(first, second, model.matrix, model.open, model.ext);
    return result;
  }
  std::vector<AlignSequence<AlignEntry>> records(result.scores.size());
  for (std::size_t k = 0; k < records.size(); ++k) engine.AddAlignment(result.scores[k], records[k]);
  engine.KBest(first, second, model.matrix, model.open, model.ext);
  result.alignments.resize(records.size());
  for (std::size_t k = 0; k < records.size(); ++k) {
    result.alignments[k].score = result.scores[k];
    result.alignments[k].columns.reserve(records[k].Size());
    // The engine records an alignment from its end back to its start.
    for (auto entry = records[k].entries.rbegin(); entry != records[k].entries.rend(); ++entry)
      result.alignments[k].columns.push_back({entry->first, entry->second});
    CheckNoGapLetter(result.alignments[k].columns, first, second);
  }
  return result;
}
