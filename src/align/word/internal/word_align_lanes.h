#ifndef VELLICOR_ALIGN_WORD_INTERNAL_WORD_ALIGN_LANES_H
#define VELLICOR_ALIGN_WORD_INTERNAL_WORD_ALIGN_LANES_H

// Inside the align module: what the scalar word kernels (word_align_scalar.cpp,
// word_align_certified.cpp) and their SIMD lanes (word_align_simd.cpp) share.

#include <cstddef>

#include "align/word/word_align.h"

namespace vellicor_word_align {

// The best word so far: the highest score, and among equal scores the word
// ending first in row-major order (a cell offers its shortest best word), so
// that the order of the offers does not matter.
struct BestWord {
  long long score = 0;
  std::size_t row = 0, column = 0, length = 1;

  void Offer(long long candidate, std::size_t candidateRow, std::size_t candidateColumn,
             std::size_t candidateLength) {
    if (candidate < score || candidate <= 0) return;
    if (candidate == score && (candidateRow > row || (candidateRow == row && candidateColumn > column)))
      return;
    score = candidate;
    row = candidateRow;
    column = candidateColumn;
    length = candidateLength;
  }
};

// The sum in doubles of the word weights over every diagonal, as
// word_align_certified.cpp's scalar sum forms it operation for operation
// (each diagonal's in its own order, the diagonals in theirs), so that it is
// the same double. `table` holds the weights as doubles, row-major with
// `tableColumns` per row over `tableRows` rows; 1 <= minw <= widest <=
// min(rows, columns) - 1. The floating-point flags may be raised by
// operations whose results are thrown away (lanes past a diagonal's end):
// a raised flag says only that the scalar sum must be asked.
using WordZLaneKernel = double (*)(const int* rowCodes, std::size_t rows, const int* columnCodes,
                                   std::size_t columns, const double* table, std::size_t tableRows,
                                   std::size_t tableColumns, std::size_t minw, std::size_t widest);

// WordAlignZCertified with the sum in doubles taken from `kernel` (the
// scalar sum when null).
double WordAlignZCertifiedUsing(WordZLaneKernel kernel, const Sequence& s1, const Sequence& s2,
                                const BoltzmannWeight& weights, unsigned minw, unsigned maxw,
                                WordZPaths* paths);

}  // namespace vellicor_word_align

#endif
