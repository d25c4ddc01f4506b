#ifndef VELLICOR_KBEST_EDIT_SCRIPT_H
#define VELLICOR_KBEST_EDIT_SCRIPT_H

// The edit script of one alignment as the traceback writes it, left to right:
// 0 for a pair, -L for L deletions (letters of the first sequence against
// gaps), +L for L insertions (letters of the second). Consecutive deletions
// merge; an insertion that follows a deletion is written in front of it, so
// that a later deletion still merges. The script follows its position: the
// last row and column it has covered (1-based, 0 before the first).

#include <vector>

#include "kbest/align_sequence.h"
#include "seqtools/pair.h"

class EditScript {
 public:
  void Reserve(long rows, long cols);
  // Empties the script; its position becomes (row, col).
  void Start(long row, long col);
  void AppendPair();  // advances the row and the column
  void AppendDeletion(long length);
  void AppendInsertion(long length);
  long Row() const { return row; }
  long Col() const { return col; }
  const std::vector<long>& Ops() const { return ops; }

  // Writes the alignment the script describes, over rows startRow.. and
  // columns startCol.. (1-based) and at most m rows and n columns, into
  // `record`: its columns from the last pair back to the first, 0-based
  // positions, -1 on a gap side, the letters of the second sequence before
  // those of the first between two pairs. No pair: an empty record.
  void WriteRecord(long m, long n, long startRow, long startCol, AlignSequence<AlignEntry>& record);
  // Gives back the record's work, which grows with the alignment; the script
  // itself is one line long and is kept.
  void Release();

 private:
  std::vector<long> ops;
  long lastOp = 0;  // the last deletion or insertion, 0 after a pair
  long row = 0, col = 0;
  std::vector<Pair> alignedPairs;  // WriteRecord's work
};

#endif
