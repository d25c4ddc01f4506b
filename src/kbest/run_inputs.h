#ifndef VELLICOR_KBEST_RUN_INPUTS_H
#define VELLICOR_KBEST_RUN_INPUTS_H

// What every part of the k-best engine reads during one run: the two
// sequences' codes, the matrix and the penalties, and the rectangle type the
// parts hand each other. Rows 1..rows run over the first sequence, columns
// 1..cols over the second; row 0 and column 0 are the border.

#include "seqtools/alphabet_vector.h"

struct RunInputs {
  const int* firstCodes = nullptr;   // A[i] = firstCodes[i - 1]
  const int* secondCodes = nullptr;  // B[j] = secondCodes[j - 1]
  const ScoreMatrix* matrix = nullptr;
  long rows = 0, cols = 0;
  long gapOpen = 0, gapExt = 0, gapFirst = 0;  // gapFirst = gapOpen + gapExt

  // The matrix row of A[row]: indexed by a code of the second sequence.
  const int* PairRow(long row) const { return (*matrix)[firstCodes[row - 1]].values.data(); }
  long PairScore(long row, long col) const { return PairRow(row)[secondCodes[col - 1]]; }
  // The cost of a run of `length` gaps; nothing for no gap.
  long Gap(long length) const { return length <= 0 ? 0 : gapOpen + length * gapExt; }
};

// Rows top..bottom and columns left..right, inclusive.
struct Region {
  long top = 0, bottom = 0, left = 0, right = 0;
};

#endif
