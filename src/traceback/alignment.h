#ifndef VELLICOR_TRACEBACK_ALIGNMENT_H
#define VELLICOR_TRACEBACK_ALIGNMENT_H

// One optimal local alignment, column by column, found in linear space.
//
// The model is the one SmithWaterman's score is taken over: rows run over
// `first`, columns over `second`, both 0-based; a run of L gap positions costs
// open + L*ext; an alignment begins and ends with a letter pair; a horizontal
// run (letters of `second` against gaps) may directly follow a vertical run
// (letters of `first` against gaps), never the reverse. `open` and `ext` may
// be any int, zero, negative or huge: scores are summed in 64 bits. Gaps that
// earn (negative penalties) still earn only between two letter pairs, and the
// sequences bound the length of every run, so the optimum is always finite.
//
// Which of several co-optimal alignments is returned:
//  1. its last pair is the best-scoring end that comes first with rows outer
//     and columns inner: the smallest row of `first`, then the smallest column
//     of `second`;
//  2. among the optimal alignments ending there, it starts latest: at the
//     largest row, then the largest column (so a prefix scoring 0 is left
//     out);
//  3. between those two pairs, reading its columns backwards from the end,
//     each column is the first of these that still completes an optimal
//     alignment: a letter pair, a letter of `first` against a gap, a letter
//     of `second` against a gap. Equivalently: the least when the columns are
//     read backwards and compared kind by kind, pair < vertical < horizontal.
//     So a tie between a pair and a gap keeps the pair, and a gap run that
//     could sit at several places for the same score sits as near the start
//     as it can.
//
// When the best score is 0 the result is the empty alignment (score 0, no
// columns), even if some alignment of letters also scores 0.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "exceptions/exception_base.h"
#include "seqtools/alphabet_vector.h"
#include "seqtools/score_out_of_range.h"
#include "seqtools/sequence.h"

// One column: 0-based positions in the whole sequences, -1 for a gap on that
// side (never both).
struct AlignedColumn {
  std::int32_t first = -1;
  std::int32_t second = -1;
};

inline bool operator==(const AlignedColumn& a, const AlignedColumn& b) {
  return a.first == b.first && a.second == b.second;
}
inline bool operator!=(const AlignedColumn& a, const AlignedColumn& b) { return !(a == b); }

struct Alignment {
  long score = 0;
  std::vector<AlignedColumn> columns;  // in order along both sequences
};

// "Sequence of 600000000 letters is too long to align": 2^29 letters or more.
class SequenceTooLong : public ExceptionBase {
 public:
  explicit SequenceTooLong(std::size_t length);
  std::size_t letters;
};

// The buffers of OptimalLocalAlignment, kept by a caller that aligns many
// pairs so that each call reuses them. One per thread; holds no result.
class AlignmentWorkspace {
 public:
  // A box of the path search with at most this many cells (or at most two
  // rows) is solved with a table of one byte per cell; larger ones are split.
  // Bounds that table; tests lower it to exercise the splitting, which gives
  // the same alignment.
  std::size_t tableCells = std::size_t{1} << 22;

  struct Cell64 {
    std::int64_t match, vertical, horizontal;
  };
  struct Labels {  // column * 3 + state of a box's middle row
    std::int32_t match, vertical, horizontal;
  };

  std::vector<Cell64> previous, current;
  std::vector<Labels> previousLabels, currentLabels;
  std::vector<unsigned char> steps;
};

// The optimal local alignment of `first` against `second` under the tie rule
// above; its score equals SmithWaterman(first, second, matrix, open, ext),
// and a best score outside int throws ScoreOutOfRange as that does. Sequences
// over the matrix's row and column alphabets (else Alphabet::MatchError),
// each shorter than 2^29 letters (the range in which SmithWaterman's sums
// are exact; longer ones throw SequenceTooLong). Empty when either sequence
// is empty. Time O(m*n): one pass over the m x n cells for the end, one
// backwards from it that stops at the start, and about two over the box
// between start and end for the path. Memory: rows of n cells, a recursion
// log2(m) deep, and a step table of at most max(tableCells, 2 * n) bytes.
// Re-entrant.
Alignment OptimalLocalAlignment(const Sequence& first, const Sequence& second, const ScoreMatrix& matrix,
                                int open, int ext);
Alignment OptimalLocalAlignment(const Sequence& first, const Sequence& second, const ScoreMatrix& matrix,
                                int open, int ext, AlignmentWorkspace& workspace);

#endif
