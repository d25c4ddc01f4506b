// A word of k+1 pairs ending at (i, j) scores the sum of those pairs. The
// tables of per-length values that a row-by-row program keeps are not
// needed for integer scores: the sums are formed along the diagonal as the
// lengths grow, exact in 64 bits, so the maximum and its tie-breaking order
// (i, j, then length) are those of the table, with no memory per length.

#include "align/word/word_align.h"

#include <algorithm>
#include <cstddef>
#include <limits>
#include <sstream>
#include <vector>

#include "seqtools/score_out_of_range.h"

int WordAlignReference(const Sequence& s1, const Sequence& s2, const ScoreMatrix& matrix, unsigned minw,
                       unsigned maxw, unsigned& count) {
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
  if (best > std::numeric_limits<int>::max()) throw ScoreOutOfRange(best);
  return static_cast<int>(best);
}

namespace {
// Values kept per cell: the longest word that fits inside rows and columns 1
// and beyond has min(m, n) - 1 pairs.
std::size_t WordDepth(std::size_t rows, std::size_t columns, unsigned maxw) {
  const std::size_t shorter = std::min(rows, columns);
  return shorter == 0 ? 0 : std::min<std::size_t>(maxw, shorter - 1);
}
}  // namespace

void CheckWordWorkspace(std::size_t firstLength, std::size_t secondLength, unsigned maxw) {
  const std::size_t depth = WordDepth(firstLength, secondLength, maxw);
  const std::size_t bytesPerColumn = 2 * sizeof(xdouble) * depth;
  if (depth == 0 || secondLength <= wordWorkspaceLimit / bytesPerColumn) return;
  const std::size_t bytes = secondLength > std::numeric_limits<std::size_t>::max() / bytesPerColumn
                                ? std::numeric_limits<std::size_t>::max()
                                : bytesPerColumn * secondLength;
  throw WorkspaceTooLarge(bytes, maxw);
}

WorkspaceTooLarge::WorkspaceTooLarge(std::size_t bytes, unsigned maxw) {
  std::stringstream text;
  text << "vellicor: words of up to " << maxw << " pairs need a workspace of " << bytes / (1 << 20)
       << " MiB, more than the " << wordWorkspaceLimit / (1 << 20) << " MiB allowed";
  SetMessage(text);
}

// q_k(i, j), the weight of the word of k+1 pairs ending at (i, j), is
// w(i, j) · q_{k-1}(i-1, j-1). Words that would reach row or column 0 have
// weight 0 and adding 0 leaves Z as it is, so only k < min(i, j) is stored
// and summed: the sums are those of the full table, bit for bit.
double WordAlignZExact(const Sequence& s1, const Sequence& s2, const BoltzmannWeight& weights, unsigned minw,
                       unsigned maxw) {
  const std::size_t rows = s1.Length(), columns = s2.Length();
  CheckWordWorkspace(rows, columns, maxw);
  const std::size_t depth = WordDepth(rows, columns, maxw);
  std::vector<xdouble> previous(columns * depth), current(columns * depth);  // the only allocations
  const std::size_t firstCounted = static_cast<unsigned>(minw - 1u);         // wraps for minw = 0
  xdouble z(0.0);
  for (std::size_t i = 1; i < rows; ++i) {
    const xdouble* weightRow = weights[s1.codes[i]].values.data();
    for (std::size_t j = 1; j < columns; ++j) {
      const xdouble pairWeight = weightRow[s2.codes[j]];
      const std::size_t lengths = std::min(depth, std::min(i, j));
      xdouble* cell = current.data() + j * depth;  // data(): the rows are empty when depth is 0
      const xdouble* diagonal = previous.data() + (j - 1) * depth;
      for (std::size_t k = 0; k < lengths; ++k) {
        cell[k] = k == 0 ? pairWeight : pairWeight * diagonal[k - 1];
        if (k >= firstCounted) z = z + cell[k];
      }
    }
    std::swap(previous, current);
  }
  return weights.temperature * log(z);
}
