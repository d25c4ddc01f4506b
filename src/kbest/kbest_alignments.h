#ifndef VELLICOR_KBEST_KBEST_ALIGNMENTS_H
#define VELLICOR_KBEST_KBEST_ALIGNMENTS_H

// The K best local alignments of two sequences that share no aligned pair of
// positions with one another, extracted best first in linear space (the SIM
// algorithm of Huang and Miller).
//
// Use: register K result slots with AddAlignment, slot 0 first, then call
// KBest once. Slot k receives the score of the (k+1)-th alignment and its
// record the alignment's columns. A later run needs fresh registrations.
//
// Scoring: rows run over `first`, columns over `second`; `open` and `ext` are
// subtracted, a run of L gaps costs open + L*ext; gap runs of both kinds may
// follow each other in either order, each paying its own opening. Any int
// penalties are exact (64-bit arithmetic); negative ones make gaps rewards,
// and an alignment may then hold no pair at all.
//
// Memory O(M + N + K + reported pairs), never an M x N table. The engine's
// records are released at the end of every KBest, also when it throws; the
// line vectors keep their storage for a later run. Not thread-safe: one
// object per thread.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "exceptions/exception_base.h"
#include "kbest/align_sequence.h"
#include "seqtools/alphabet_vector.h"
#include "seqtools/pair.h"
#include "seqtools/score_out_of_range.h"
#include "seqtools/sequence.h"

class KBestAlignments {
 public:
  // The most slots one run accepts: each costs about 60 bytes between the
  // caller's table and the engine's candidate list.
  static constexpr long long maxCount = 1LL << 24;

  // For the caller, before it allocates `count` slots: throws ExceptionBase
  // with one line when the count is negative, above maxCount, or, when every
  // run of gaps costs something (ext >= 0 and open + ext > 0), larger than
  // |first| * |second| ("The number of alignments computed is too large",
  // the text the run itself would end with: then every alignment with a
  // positive score holds an aligned pair, and no pair is in two of them).
  // Gaps that cost nothing or earn make alignments of gap runs alone, which
  // use no pair, so there the bound does not hold. Returns normally otherwise.
  static void CheckCount(long long count, std::size_t firstLength, std::size_t secondLength, int open,
                         int ext);

  // Whether every run of gaps costs something: ext >= 0 and open + ext > 0.
  // Only then does each alignment of positive score hold an aligned pair,
  // and the alignments come best first.
  static bool GapsCost(int open, int ext) { return ext >= 0 && static_cast<long long>(open) + ext > 0; }

  KBestAlignments() = default;

  // Appends a slot; both objects must outlive the call to KBest. Several
  // slots may share one record: each alignment then overwrites it.
  void AddAlignment(int& slot, AlignSequence<AlignEntry>& record);

  // Runs with K = the number of registered slots and consumes the
  // registrations. K = 0 computes and writes nothing. Throws ExceptionBase
  // "The number of alignments computed is too large" when fewer than K
  // alignments exist (e.g. a sequence is empty): the slots of the alignments
  // reported before keep their scores, the others their old values. Throws
  // ExceptionBase for K above maxCount (before any work), "Ran out of
  // memory." when an allocation fails, and ScoreOutOfRange for a score an
  // int cannot hold, with the same effect on the slots.
  void KBest(const Sequence& first, const Sequence& second, const ScoreMatrix& matrix, int open, int ext);

 private:
  friend class KBestProbe;  // the tests' window on the internal steps

  struct ScoreAlign {
    int* score;
    AlignSequence<AlignEntry>* align;
  };

  // One candidate alignment, identified by its start point (the cell before
  // its first pair). Rows and columns 1-based, 0 is the border.
  struct Candidate {
    long score;
    std::int32_t startRow, startCol;
    std::int32_t endRow, endCol;            // where `score` was reached
    std::int32_t top, bottom, left, right;  // box of the cells that offered it
  };

  // A value with the point (start or end point) it came from.
  struct ScoredPoint {
    long score;
    std::int32_t row, col;
  };

  // A pair (row, col) of an alignment already reported; rows hold lists.
  struct UsedPair {
    std::int32_t col;
    std::int32_t next;  // index in usedNodes, -1 ends the list
  };

  // Internal steps, in calling order. Rows 1..M over the first sequence,
  // columns 1..N over the second.
  void SIM(const Sequence& first, const Sequence& second, const ScoreMatrix& matrix, int open, int ext,
           long count);
  void big_pass(long capacity);
  long addnode(long score, long startRow, long startCol, long endRow, long endCol, long capacity,
               long threshold);
  Candidate& findmax();
  // Rebuilds an optimal alignment of A[1..m] against B[1..n] avoiding used
  // pairs and appends it to the script; a[0] is A[1], b[0] is B[1]. tb/te:
  // cost of opening a deletion run at the first / last row. Returns its score.
  long diff(const int* a, const int* b, long m, long n, long tb, long te);
  int display(int k, long m, long n, long startRow, long startCol);
  void locate();
  long no_cross();
  void small_pass(long capacity);

  // Helpers of the steps.
  void Prepare(const Sequence& first, const Sequence& second, const ScoreMatrix& matrix, int open, int ext,
               long count);
  // Better-point rule: `kept` becomes the larger of the two by score, then
  // row, then column, whichever order they come in.
  static void TakeBetter(ScoredPoint& kept, const ScoredPoint& offered);
  void ForwardPass(long top, long left, long bottom, long right, long capacity);
  struct LineCell {
    long row, col;
    bool free;
    long pairScore;
  };
  template <typename CellAt>
  bool ReverseLine(long from, long to, ScoredPoint edge, ScoredPoint corner,
                   std::vector<ScoredPoint>& lineScore, std::vector<ScoredPoint>& lineGap,
                   ScoredPoint& crossScore, ScoredPoint& crossGap, CellAt cellAt, bool& reaches);
  bool ReverseRow(long row, bool& reaches);
  bool ReverseColumn(long col, bool& reaches);
  bool Passes(const ScoredPoint& point) const { return point.row > limitRow && point.col > limitCol; }
  void StepCell(ScoredPoint& c, ScoredPoint& f, ScoredPoint& p, ScoredPoint& d, ScoredPoint& lineScore,
                ScoredPoint& lineGap, bool free, long pairScore, long i, long j) const;
  void DiffCell(long& c, long& e, long& u, long& score, long& gap, bool free, long pairScore) const;
  bool IsFree(long row, long col) const;
  void MarkUsed(long row, long col);
  long Gap(long length) const { return length <= 0 ? 0 : gapOpen + length * gapExt; }
  void AppendPair();
  void AppendDeletion(long length);
  void AppendInsertion(long length);
  long PairScore(long row, long col) const;
  void Release();

  std::vector<ScoreAlign> scoreAligns;
  std::vector<std::int32_t> usedHeads;  // M + 1 list heads, -1 = empty; row 0 unused
  std::vector<UsedPair> usedNodes;
  std::vector<Candidate> candidates;  // entries 0..candidateCount-1 are live
  long lowest = -1;                   // entry of the lowest live candidate once full
  long lastFound = -1;                // entry addnode touched last
  long candidateCount = 0;
  std::vector<ScoredPoint> rowScore, rowGapScore;                        // per column, carried along rows
  std::vector<ScoredPoint> colScore, colGapScore;                        // per row, carried down a column
  std::vector<long> forwardScore, forwardGap, reverseScore, reverseGap;  // diff's rows
  std::vector<Pair> alignedPairs;                                        // display's work
  long regionTop = 0, regionBottom = 0, regionLeft = 0, regionRight = 0;
  long limitRow = 0, limitCol = 0;
  long minScore = 0;
  bool recompute = false;
  long zeroPenalty = 0;
  std::vector<long> script;
  long scriptEnd = 0, lastOp = 0, curRow = 0, curCol = 0;
  long gapOpen = 0, gapExt = 0, gapFirst = 0;

  // The run's inputs, valid during SIM only.
  const int* firstCodes = nullptr;   // A[i] = firstCodes[i - 1]
  const int* secondCodes = nullptr;  // B[j] = secondCodes[j - 1]
  const ScoreMatrix* scores = nullptr;
  long rows = 0, cols = 0;
};

#endif
