// A word of k+1 pairs ending at (i, j) scores the sum of those pairs. The
// tables of per-length values that a row-by-row program keeps are not
// needed for integer scores: the sums are formed along the diagonal as the
// lengths grow, exact in 64 bits, so the maximum and its tie-breaking order
// (i, j, then length) are those of the table, with no memory per length.

#include "align/word_align.h"

#include <algorithm>
#include <cstddef>

int WordAlign(const Sequence& s1, const Sequence& s2, const ScoreMatrix& matrix, unsigned minw, unsigned maxw,
              unsigned& count) {
  count = 0;
  long long best = 0;
  const std::size_t rows = s1.Length(), columns = s2.Length();
  const std::size_t firstCounted = static_cast<unsigned>(minw - 1u);  // wraps for minw = 0
  for (std::size_t i = 1; i < rows; ++i) {
    for (std::size_t j = 1; j < columns; ++j) {
      // A word of k+1 pairs fits when it stays in rows and columns 1 and up.
      const std::size_t lengths = std::min<std::size_t>(maxw, std::min(i, j));
      long long sum = 0;
      for (std::size_t k = 0; k < lengths; ++k) {
        sum += matrix[s1.codes[i - k]][s2.codes[j - k]];
        if (k >= firstCounted && sum > best) {
          best = sum;
          count = static_cast<unsigned>(k);
        }
      }
    }
  }
  count += 1;
  return static_cast<int>(best);
}
