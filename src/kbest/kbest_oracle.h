#ifndef VELLICOR_KBEST_KBEST_ORACLE_H
#define VELLICOR_KBEST_KBEST_ORACLE_H

// Test oracles for the k-best engine, written without its machinery: a full
// quadratic dynamic program with forbidden pairs, an enumeration of every
// chain of pairs, and a checker of alignment records. For tiny inputs only.
// Positions are 0-based.

#include <algorithm>
#include <cstddef>
#include <limits>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "kbest/align_sequence.h"
#include "seqtools/alphabet_vector.h"

namespace kbest_oracle {

using PairSet = std::set<std::pair<int, int>>;
using Chain = std::vector<std::pair<int, int>>;  // pairs, ascending in both positions

struct Scoring {
  const ScoreMatrix* matrix;
  int open;
  int ext;
  long Gap(long length) const { return length <= 0 ? 0 : open + length * ext; }
};

// Best local alignment score avoiding `used` (0 when none is positive). Every
// alignment ends with a pair; gap runs of both kinds may follow each other in
// either order, each paying open + L * ext.
inline long BestLocalScore(const std::vector<int>& a, const std::vector<int>& b, const Scoring& scoring,
                           const PairSet& used) {
  const long none = std::numeric_limits<long>::min() / 4;
  const std::size_t m = a.size(), n = b.size();
  const long first = scoring.open + scoring.ext;
  // pair: ends with a pair; down: ends with a letter of `a` against a gap;
  // across: ends with a letter of `b` against a gap.
  std::vector<std::vector<long>> pair(m + 1, std::vector<long>(n + 1, none)), down = pair, across = pair;
  long best = 0;
  for (std::size_t i = 1; i <= m; ++i) {
    for (std::size_t j = 1; j <= n; ++j) {
      if (!used.count({static_cast<int>(i - 1), static_cast<int>(j - 1)})) {
        const long before = std::max({0L, pair[i - 1][j - 1], down[i - 1][j - 1], across[i - 1][j - 1]});
        pair[i][j] = (*scoring.matrix)[a[i - 1]][b[j - 1]] + before;
        best = std::max(best, pair[i][j]);
      }
      down[i][j] = std::max({pair[i - 1][j] - first, down[i - 1][j] - scoring.ext, across[i - 1][j] - first});
      across[i][j] =
          std::max({pair[i][j - 1] - first, across[i][j - 1] - scoring.ext, down[i][j - 1] - first});
    }
  }
  return best;
}

inline long ChainScore(const std::vector<int>& a, const std::vector<int>& b, const Scoring& scoring,
                       const Chain& chain) {
  long score = 0;
  for (std::size_t k = 0; k < chain.size(); ++k) {
    score += (*scoring.matrix)[a[chain[k].first]][b[chain[k].second]];
    if (k > 0) {
      score -= scoring.Gap(chain[k].first - chain[k - 1].first - 1);
      score -= scoring.Gap(chain[k].second - chain[k - 1].second - 1);
    }
  }
  return score;
}

// Every non-empty chain of pairs (i1 < i2 < ..., j1 < j2 < ...): every local
// alignment, its gaps between pairs placed optimally.
inline std::vector<Chain> AllChains(std::size_t m, std::size_t n) {
  std::vector<Chain> chains;
  Chain current;
  auto extend = [&](auto& self, int fromRow, int fromCol) -> void {
    for (int i = fromRow; i < static_cast<int>(m); ++i) {
      for (int j = fromCol; j < static_cast<int>(n); ++j) {
        current.push_back({i, j});
        chains.push_back(current);
        self(self, i + 1, j + 1);
        current.pop_back();
      }
    }
  };
  extend(extend, 0, 0);
  return chains;
}

inline bool Disjoint(const Chain& chain, const PairSet& used) {
  for (const auto& pair : chain)
    if (used.count(pair)) return false;
  return true;
}

// Every score sequence that "repeatedly take a best alignment sharing no pair
// with those taken" can yield, over all choices among equal-scoring
// alignments, cut at `limit` alignments. Exponential: tiny inputs only.
inline std::set<std::vector<long>> GreedySequences(const std::vector<int>& a, const std::vector<int>& b,
                                                   const Scoring& scoring, std::size_t limit) {
  const std::vector<Chain> chains = AllChains(a.size(), b.size());
  std::vector<long> chainScores;
  for (const Chain& chain : chains) chainScores.push_back(ChainScore(a, b, scoring, chain));
  std::set<std::vector<long>> sequences;
  std::set<std::pair<PairSet, std::vector<long>>> seen;
  std::vector<long> taken;
  PairSet used;
  auto step = [&](auto& self) -> void {
    if (!seen.insert({used, taken}).second) return;
    long best = 0;
    for (std::size_t c = 0; c < chains.size(); ++c)
      if (chainScores[c] > best && Disjoint(chains[c], used)) best = chainScores[c];
    if (best <= 0 || taken.size() == limit) {
      sequences.insert(taken);
      return;
    }
    for (std::size_t c = 0; c < chains.size(); ++c) {
      if (chainScores[c] != best || !Disjoint(chains[c], used)) continue;
      taken.push_back(best);
      for (const auto& pair : chains[c]) used.insert(pair);
      self(self);
      for (const auto& pair : chains[c]) used.erase(pair);
      taken.pop_back();
    }
  };
  step(step);
  return sequences;
}

// Checks that `record` lists a local alignment from its end to its start as
// the engine writes it (pairs descending in both positions; between two pairs
// the letters of `b` against gaps, descending, then those of `a`, all weights
// 0.0) and returns its pairs in ascending order. Appends to `error` otherwise.
inline Chain RecordPairs(const AlignSequence<AlignEntry>& record, std::size_t m, std::size_t n,
                         std::string& error) {
  std::ostringstream problems;
  Chain pairs;
  std::pair<int, int> later{-1, -1};
  int expectSecond = -1, expectFirst = -1;  // next gap letters expected
  for (std::size_t k = 0; k < record.Size(); ++k) {
    const AlignEntry& entry = record[k];
    if (entry.weight != 0.0) problems << "weight at " << k << "; ";
    if (entry.first >= 0 && entry.second >= 0) {
      if (entry.first >= static_cast<int>(m) || entry.second >= static_cast<int>(n))
        problems << "pair outside at " << k << "; ";
      if (later.first >= 0) {
        if (entry.first >= later.first || entry.second >= later.second)
          problems << "pairs out of order at " << k << "; ";
        if (expectSecond != entry.second || expectFirst != entry.first)
          problems << "gap letters missing before " << k << "; ";
      }
      pairs.push_back({entry.first, entry.second});
      later = {entry.first, entry.second};
      expectSecond = entry.second - 1;
      expectFirst = entry.first - 1;
    } else if (entry.first < 0 && entry.second >= 0) {
      if (later.first < 0 || entry.second != expectSecond || expectFirst != later.first - 1)
        problems << "misplaced gap of the second sequence at " << k << "; ";
      --expectSecond;
    } else if (entry.first >= 0 && entry.second < 0) {
      if (later.first < 0 || entry.first != expectFirst) problems << "misplaced gap at " << k << "; ";
      --expectFirst;
    } else {
      problems << "empty column at " << k << "; ";
    }
  }
  if (!record.Empty() && (record[record.Size() - 1].first < 0 || record[record.Size() - 1].second < 0))
    problems << "does not start with a pair; ";
  if (record.Empty()) problems << "empty record; ";
  error += problems.str();
  std::reverse(pairs.begin(), pairs.end());
  return pairs;
}

}  // namespace kbest_oracle

#endif
