#ifndef VELLICOR_ALIGN_LOCAL_ALIGNMENT_ORACLE_H
#define VELLICOR_ALIGN_LOCAL_ALIGNMENT_ORACLE_H

// For tests only: every alignment of two tiny sequences, enumerated column by
// column, the oracle the alignment kernels are held to. Exponential in the
// lengths: meant for a handful of letters.
//
// The gap model, as the kernels define it: rows run over `first`, columns over
// `second`. A column pairs two letters, or puts a letter of `first` against a
// gap (vertical) or one of `second` against a gap (horizontal). A run of L gap
// columns of one kind costs open + L*ext. A horizontal run may directly follow
// a vertical one, never the reverse, so each alignment has exactly one form.
// A local alignment begins and ends with a pair; the empty local alignment
// counts too, with score 0 and weight 1.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "seqtools/alphabet_vector.h"
#include "seqtools/sequence.h"

// One column of an enumerated alignment: the letter indices, -1 for a gap.
struct OracleColumn {
  int first;
  int second;
};

namespace local_alignment_oracle_detail {

enum class Kind { none, pair, vertical, horizontal };

template <class Visit>
class Walk {
 public:
  Walk(const Sequence& first, const Sequence& second, const ScoreMatrix& matrix, int open, int ext,
       bool local, Visit& visit)
      : first_(first),
        second_(second),
        matrix_(matrix),
        open_(open),
        ext_(ext),
        local_(local),
        visit_(visit) {}

  void Run() {
    if (!local_) return Extend(0, 0, Kind::none, 0);
    for (std::size_t i = 0; i < first_.Length(); ++i)
      for (std::size_t j = 0; j < second_.Length(); ++j) {
        path_.assign(1, OracleColumn{static_cast<int>(i), static_cast<int>(j)});
        Extend(i + 1, j + 1, Kind::pair, Pair(i, j));
      }
  }

 private:
  std::int64_t Pair(std::size_t i, std::size_t j) const { return matrix_[first_[i]][second_[j]]; }

  // A gap column starts a run (open + ext) or continues one (ext).
  std::int64_t GapCost(Kind last, Kind next) const {
    return last == next ? std::int64_t{ext_} : std::int64_t{open_} + ext_;
  }

  void Extend(std::size_t i, std::size_t j, Kind last, std::int64_t score) {
    if (local_ ? last == Kind::pair : i == first_.Length() && j == second_.Length())
      visit_(score, static_cast<const std::vector<OracleColumn>&>(path_));
    if (i < first_.Length() && j < second_.Length()) {
      path_.push_back({static_cast<int>(i), static_cast<int>(j)});
      Extend(i + 1, j + 1, Kind::pair, score + Pair(i, j));
      path_.pop_back();
    }
    if (i < first_.Length() && last != Kind::horizontal) {
      path_.push_back({static_cast<int>(i), -1});
      Extend(i + 1, j, Kind::vertical, score - GapCost(last, Kind::vertical));
      path_.pop_back();
    }
    if (j < second_.Length()) {
      path_.push_back({-1, static_cast<int>(j)});
      Extend(i, j + 1, Kind::horizontal, score - GapCost(last, Kind::horizontal));
      path_.pop_back();
    }
  }

  const Sequence& first_;
  const Sequence& second_;
  const ScoreMatrix& matrix_;
  const int open_, ext_;
  const bool local_;
  Visit& visit_;
  std::vector<OracleColumn> path_;
};

}  // namespace local_alignment_oracle_detail

// Calls visit(std::int64_t score, const std::vector<OracleColumn>& columns)
// once for every nonempty local alignment (the empty one is left to the
// caller), the starting pairs in row-major order, then depth first: pair,
// vertical, horizontal. Scores are exact in 64 bits for any int penalties.
template <class Visit>
void ForEachLocalAlignment(const Sequence& first, const Sequence& second, const ScoreMatrix& matrix, int open,
                           int ext, Visit visit) {
  local_alignment_oracle_detail::Walk<Visit>(first, second, matrix, open, ext, true, visit).Run();
}

// The same for global alignments: every letter of both sequences in some
// column, end gaps charged like inner ones. Two empty sequences have the one
// empty alignment, visited with score 0.
template <class Visit>
void ForEachGlobalAlignment(const Sequence& first, const Sequence& second, const ScoreMatrix& matrix,
                            int open, int ext, Visit visit) {
  local_alignment_oracle_detail::Walk<Visit>(first, second, matrix, open, ext, false, visit).Run();
}

// What the local enumeration gives at one temperature T (any nonzero value,
// negative ones included): weights are e^(score/T) in long double.
struct LocalAlignmentSums {
  long double temperature = 1;
  std::int64_t best = 0;   // the highest score, the empty alignment's 0 included
  std::int64_t count = 0;  // nonempty alignments
  long double sum = 0;     // their weights: Z less the empty alignment's 1
  // Row-major, first.Length() x second.Length(): the summed weight of the
  // alignments that pair letter i of `first` with letter j of `second`.
  std::vector<long double> pairWeight;
  std::size_t columns = 0;  // second.Length(), the row stride of pairWeight

  long double Z() const { return 1 + sum; }
  // T ln Z, the value the partition kernels return.
  long double Vellicor() const { return temperature * std::log(1.0L + sum); }
  long double Posterior(std::size_t i, std::size_t j) const { return pairWeight[i * columns + j] / Z(); }
};

// One enumeration gives all of it. best and count are exact whatever the
// scores; a weight past the range of long double (score/T above about 11356)
// is infinite, so the sums are meant for scores of a few hundred at most.
inline LocalAlignmentSums EnumerateLocalAlignments(const Sequence& first, const Sequence& second,
                                                   const ScoreMatrix& matrix, int open, int ext,
                                                   long double temperature = 1) {
  LocalAlignmentSums sums;
  sums.temperature = temperature;
  sums.columns = second.Length();
  sums.pairWeight.assign(first.Length() * second.Length(), 0.0L);
  ForEachLocalAlignment(first, second, matrix, open, ext,
                        [&](std::int64_t score, const std::vector<OracleColumn>& columns) {
                          const long double weight = std::exp(static_cast<long double>(score) / temperature);
                          sums.sum += weight;
                          if (score > sums.best) sums.best = score;
                          ++sums.count;
                          for (const OracleColumn& column : columns)
                            if (column.first >= 0 && column.second >= 0)
                              sums.pairWeight[static_cast<std::size_t>(column.first) * sums.columns +
                                              static_cast<std::size_t>(column.second)] += weight;
                        });
  return sums;
}

// The best global score, exact in 64 bits (0 for two empty sequences).
inline std::int64_t BestGlobalScore(const Sequence& first, const Sequence& second, const ScoreMatrix& matrix,
                                    int open, int ext) {
  std::int64_t best = INT64_MIN;
  ForEachGlobalAlignment(first, second, matrix, open, ext,
                         [&](std::int64_t score, const std::vector<OracleColumn>&) {
                           if (score > best) best = score;
                         });
  return best;
}

#endif  // VELLICOR_ALIGN_LOCAL_ALIGNMENT_ORACLE_H
