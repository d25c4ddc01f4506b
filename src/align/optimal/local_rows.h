#ifndef VELLICOR_ALIGN_OPTIMAL_LOCAL_ROWS_H
#define VELLICOR_ALIGN_OPTIMAL_LOCAL_ROWS_H

// The local recurrences of SmithWaterman between two rows, handed from one
// kernel to another: the lanes of one width stop before a row that could
// reach their top, and the next width (or the 64-bit scalar pass) goes on
// from that row instead of from the start.
//
// After `done` rows of `first`: `above[j]` is T = max(M, V, H) of row done-1,
// column j, `vertical[j]` is V of row `done`, and `best` the best M of the
// rows done (never below 0). With `done` 0 the vectors are empty: nothing is
// above row 0. Values from the lanes are exact where the true value is above
// 0 and at most 0 where it is not, which is all the recurrences need of them
// while the penalties are not negative (see smith_waterman_simd.cpp); so a
// state handed on by the lanes is for non-negative penalties only.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "seqtools/alphabet_vector.h"

struct LocalRowsDone {
  std::size_t done = 0;
  std::int64_t best = 0;
  std::vector<std::int64_t> above, vertical;
};

// Rows rows.done .. m-1 of `first` against `second` in 64-bit scalar
// arithmetic, from `rows`; returns the best local score, exact for every int
// penalty when rows.done is 0 (then as SmithWatermanScalar), or throws
// ScoreOutOfRange. The codes are not checked. `rows` is left spent.
int LocalScoreFromRows(const int* firstCodes, std::size_t m, const int* secondCodes, std::size_t n,
                       const ScoreMatrix& matrix, int open, int ext, LocalRowsDone& rows);

#endif
