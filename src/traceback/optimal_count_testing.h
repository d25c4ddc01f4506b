#ifndef VELLICOR_TRACEBACK_OPTIMAL_COUNT_TESTING_H
#define VELLICOR_TRACEBACK_OPTIMAL_COUNT_TESTING_H

// For tests: how many optimal local alignments a pair has, to tell where an
// optimum is unique and two aligners must agree on it. Only the tests include
// it.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "seqtools/alphabet_vector.h"
#include "seqtools/sequence.h"

// The number of optimal local alignments of positive score, 2 standing for
// "two or more", 0 when the best is 0: the local program with, beside each
// state's best score, the number of alignments reaching it (starting at a
// pair is one more way when the best before it is not above 0).
inline int CountOptimal(const Sequence& first, const Sequence& second, const ScoreMatrix& matrix, int open,
                        int ext) {
  using Score = std::int64_t;
  constexpr Score impossible = -(Score{1} << 62);
  struct Counted {
    Score value;
    int count;
  };
  const auto add = [](Counted& best, Counted candidate) {
    if (candidate.value > best.value) {
      best = candidate;
    } else if (candidate.value == best.value) {
      best.count = std::min(2, best.count + candidate.count);
    }
  };
  struct CountedCell {
    Counted match, vertical, horizontal;
  };
  const Score firstGap = Score{open} + ext;
  const Counted none{impossible, 0};
  const std::size_t n = second.Length();
  std::vector<CountedCell> previous(n + 1, {none, none, none}), current(n + 1, {none, none, none});
  Counted total{0, 0};
  for (std::size_t i = 0; i < first.Length(); ++i) {
    for (std::size_t j = 1; j <= n; ++j) {
      const CountedCell &diag = previous[j - 1], &up = previous[j], &left = current[j - 1];
      Counted before{0, 1};
      add(before, diag.match);
      add(before, diag.vertical);
      add(before, diag.horizontal);
      CountedCell& cell = current[j];
      cell.match = {before.value + matrix[first[i]][second[j - 1]], before.count};
      cell.vertical = none;
      add(cell.vertical, {up.match.value - firstGap, up.match.count});
      add(cell.vertical, {up.vertical.value - ext, up.vertical.count});
      cell.horizontal = none;
      add(cell.horizontal, {left.match.value - firstGap, left.match.count});
      add(cell.horizontal, {left.vertical.value - firstGap, left.vertical.count});
      add(cell.horizontal, {left.horizontal.value - ext, left.horizontal.count});
      add(total, cell.match);
    }
    std::swap(previous, current);
  }
  return total.value > 0 ? total.count : 0;  // the empty alignment alone
}

#endif
