// K best non-intersecting local alignments in linear space (Huang and Miller).
//
// One forward pass over the whole matrix keeps, for the K best start points
// (the cell before an alignment's first pair), the best score reached from
// that start point, where it was reached and the box of every cell that
// offered it. Every cell carries one value with one point; ties between
// values go to the larger point (row, then column), so the outcome of a
// comparison never depends on its order. The best candidate is rebuilt by
// the linear-space divide and conquer of Myers and Miller inside its own
// rectangle, never pairing two letters already paired by an earlier
// alignment, and its pairs are marked used. A reverse pass over the
// candidate's box, grown upward and leftward while alignments starting in
// the new rows or columns reach into it (and while a live candidate crosses
// it), bounds the cells whose values the new used pairs can change; only
// that region is recomputed forward and its start points offered again.
//
// The order of every comparison, of the candidate list and of its swaps
// fixes which of several equal-scoring alignments is taken, and with it
// every later score: keep it.

#include "kbest/kbest_alignments.h"

#include <algorithm>
#include <limits>
#include <sstream>

#include "exceptions/exception_base.h"

namespace {

const char* const tooManyMessage = "The number of alignments computed is too large";

// Positions are 32-bit; the borders and the sentinels one past the ends too.
constexpr std::size_t maxLength = std::numeric_limits<std::int32_t>::max() - 2;

[[noreturn]] void ThrowMessage(std::stringstream& text) {
  ExceptionBase error;
  error.SetMessage(text);
  throw error;
}

[[noreturn]] void ThrowAboveLimit(long long count) {
  std::stringstream text;
  text << "The number of alignments " << count << " is larger than the limit of "
       << KBestAlignments::maxCount;
  ThrowMessage(text);
}

}  // namespace

void KBestAlignments::CheckCount(long long count, std::size_t firstLength, std::size_t secondLength, int open,
                                 int ext) {
  if (count < 0) {
    std::stringstream text;
    text << "The number of alignments must not be negative: " << count;
    ThrowMessage(text);
  }
  // Saturating |first| * |second|: the most aligned pairs, hence alignments.
  const unsigned long long most = std::numeric_limits<unsigned long long>::max();
  const unsigned long long pairs = firstLength == 0 ? 0
                                   : secondLength > most / firstLength
                                       ? most
                                       : static_cast<unsigned long long>(firstLength) * secondLength;
  const bool enoughPairs = static_cast<unsigned long long>(count) <= pairs;
  if (count > 0 && GapsCost(open, ext) && !enoughPairs) throw ExceptionBase(tooManyMessage);
  if (count > maxCount) ThrowAboveLimit(count);
}

void KBestAlignments::AddAlignment(int& slot, AlignSequence<AlignEntry>& record) {
  scoreAligns.push_back({&slot, &record});
}

void KBestAlignments::KBest(const Sequence& first, const Sequence& second, const ScoreMatrix& matrix,
                            int open, int ext) {
  // Releases the records however the run ends.
  struct ReleaseGuard {
    KBestAlignments& engine;
    ~ReleaseGuard() { engine.Release(); }
  } guard{*this};

  const long count = static_cast<long>(scoreAligns.size());
  if (count == 0) return;  // nothing to report: the passes would need a slot
  if (count > maxCount) ThrowAboveLimit(count);
  if (first.Length() > maxLength || second.Length() > maxLength)
    throw ExceptionBase("Sequence too long for the k-best engine");
  Prepare(first, second, matrix, open, ext, count);
  SIM(count);
}

bool KBestAlignments::HoldsRecords() const {
  return !scoreAligns.empty() || !candidates.Released() || !used.Released();
}

void KBestAlignments::Release() {
  scoreAligns.clear();
  candidates.Release();
  used.Release();
  script.Release();
  inputs = RunInputs{};
}

// Every part a run uses starts afresh; the line vectors keep their storage.
void KBestAlignments::Prepare(const Sequence& first, const Sequence& second, const ScoreMatrix& matrix,
                              int open, int ext, long count) {
  inputs.firstCodes = first.codes.data();
  inputs.secondCodes = second.codes.data();
  inputs.matrix = &matrix;
  inputs.rows = static_cast<long>(first.Length());
  inputs.cols = static_cast<long>(second.Length());
  inputs.gapOpen = open;
  inputs.gapExt = ext;
  inputs.gapFirst = inputs.gapOpen + inputs.gapExt;

  sweep.Reset(inputs, kernelWanted == Kernel::plain);
  traceback.Reserve(inputs.cols);
  script.Reserve(inputs.rows, inputs.cols);
  used.Reset(inputs.rows, inputs.cols, std::min(inputs.rows, inputs.cols));
  candidates.Reset(count, static_cast<long long>(inputs.rows + 1) * (inputs.cols + 1));
}

void KBestAlignments::SIM(long count) {
  big_pass(count);
  for (long k = 0; k < count; ++k) {
    const long remaining = count - 1 - k;
    if (candidates.Count() == 0) throw ExceptionBase(tooManyMessage);
    Candidate best = candidates.TakeBest();
    ++best.startRow;  // from now on the first cell of the alignment
    ++best.startCol;
    const long score = best.score;
    diff(best);
    if (score > std::numeric_limits<int>::max()) throw ScoreOutOfRange(score);
    *scoreAligns[k].score = static_cast<int>(score);
    display(k, best);
    if (remaining == 0) break;
    const RegionSweep::Located located = locate(best);
    if (located.recompute) small_pass(located.region, remaining);
  }
}

void KBestAlignments::big_pass(long capacity) {
  sweep.Forward(inputs, used, candidates, Region{0, inputs.rows, 0, inputs.cols}, capacity);
}

long KBestAlignments::diff(const Candidate& best) {
  script.Start(best.startRow - 1, best.startCol - 1);
  return traceback.Align(inputs, used, script, best.endRow - best.startRow + 1,
                         best.endCol - best.startCol + 1);
}

void KBestAlignments::display(long k, const Candidate& best) {
  script.WriteRecord(best.endRow - best.startRow + 1, best.endCol - best.startCol + 1, best.startRow,
                     best.startCol, *scoreAligns[k].align);
}

RegionSweep::Located KBestAlignments::locate(const Candidate& best) {
  return sweep.Locate(inputs, used, candidates, Region{best.top, best.bottom, best.left, best.right},
                      candidates.Threshold());
}

void KBestAlignments::small_pass(const Region& region, long capacity) {
  sweep.Forward(inputs, used, candidates, region, capacity);
}
