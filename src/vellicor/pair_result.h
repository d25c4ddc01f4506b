#ifndef VELLICOR_VELLICOR_PAIR_RESULT_H
#define VELLICOR_VELLICOR_PAIR_RESULT_H

// What a mode computes for one pair, as a value: the writers turn these into
// bytes, the modes print nothing.

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "seqtools/sequence.h"
#include "stats/shuffle_statistics.h"
#include "traceback/alignment.h"

// The vellicor T*ln Z at one temperature. `vellicor` prints as the exact
// kernel's value; the exact value itself lies in [exactLow, exactHigh] (the
// two equal it when the exact kernel ran; -inf and +inf when nothing bounds
// it beyond its printed digits).
struct VellicorAt {
  double temperature = 0.0;
  double vellicor = 0.0;
  double exactLow = 0.0, exactHigh = 0.0;
};

// How surprising the scores are, from shuffles of the second sequence: the
// optimal score and the vellicor at each temperature, each against its null
// sample; E-values when the run knows how many targets a query meets.
struct Significance {
  unsigned shuffles = 0;
  NullSummary optScore{};
  std::vector<NullSummary> vellicor;  // one per temperature, as TemperatureResult::vellicors
  // The shuffles' excess of the vellicor over their own optimal score, per
  // temperature (what a scan's picture draws beside the pair's excess).
  std::vector<NullSummary> excess;
  double targets = 0;  // the E-values' multiplier; 0: no E-values

  // The E-value of one of these summaries: its p-value over `targets` comparisons.
  double Evalue(const NullSummary& summary) const { return summary.gumbelP * targets; }
};

// A search's E-values and bit scores without shuffles (search_statistics.h):
// for the optimal score, and for the vellicor at each temperature; NaN where
// no statistics apply to the run's settings.
struct SearchFigures {
  double optScoreBits = 0, optScoreEvalue = 0;
  std::vector<double> vellicorBits, vellicorEvalue;  // one per temperature, as TemperatureResult::vellicors
};

// Temperature and shuffle mode: the vellicor at each temperature of the run
// (one, or a scan) and the optimal score; with --word the word variants of
// both and the length of the best word.
struct TemperatureResult {
  std::vector<VellicorAt> vellicors;
  int optScore = 0;
  std::optional<unsigned> wordLength;        // with --word only
  std::optional<Alignment> alignment;        // with --align: the optimal alignment, of score optScore
  std::optional<Significance> significance;  // with --shuffles
  std::optional<SearchFigures> search;       // many pairs in temperature mode
};

// K-best mode: the score of each alignment, in the order found.
struct KBestResult {
  std::vector<int> scores;
  std::vector<Alignment> alignments;  // with --align: one per score, in the order found
};

// Entropy mode: 1/D of the two compositions (1e10 when they are alike).
struct EntropyResult {
  double score = 0.0;
};

using PairResult = std::variant<TemperatureResult, KBestResult, EntropyResult>;

// A writer's methods for each result type as one visitor of PairResult
// (std::visit(Overloaded{[&](const TemperatureResult&) {...}, ...}, result)):
// a writer without a method for some mode's result type does not compile.
template <typename... Methods>
struct Overloaded : Methods... {
  using Methods::operator()...;
};
template <typename... Methods>
Overloaded(Methods...) -> Overloaded<Methods...>;

// The two records of a pair as the writers name them.
struct PairLabel {
  const std::string& query;
  const std::string& target;
  const Sequence& querySequence;
  const Sequence& targetSequence;
};

#endif
