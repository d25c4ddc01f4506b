#ifndef VELLICOR_VELLICOR_SEARCH_STATISTICS_H
#define VELLICOR_VELLICOR_SEARCH_STATISTICS_H

// The E-values and bit scores of a many-pairs run in temperature mode,
// without shuffles: Karlin–Altschul statistics (stats/karlin_altschul.h) of
// the optimal score and of the vellicor at each temperature of the run, for
// a query against the run's database (the targets of --query/--target, every
// record of --all-vs-all: its residues and records; with --database-size D,
// D records of the targets' mean length).
//
// Where each score's lambda, K, H come from, in this order:
//   table   the generated table, for a catalogue matrix and penalties it
//           holds (the vellicor at temperatures within its grid); not for
//           --word, whose scores it does not cover;
//   fit     fitted to this run's own pairs (FitRunScores: top tenth cut off),
//           when the run has at least minRunFitPairs pairs;
//   none    no statistics: the columns print nan (null in JSON).
// A fit needs every pair's score first: such a run holds its rows until the
// last pair is computed (memory grows with the pairs), and its vellicors are
// the exact kernel's.
//
// Figures are computed from exact values: the optimal score is exact, and a
// vellicor known only to lie in its certified interval gives a figure only
// when the interval settles its printed digits (the exact kernel runs for
// the pair otherwise).

#include <optional>
#include <string>
#include <vector>

#include "seqtools/sequence.h"
#include "stats/karlin_altschul.h"
#include "vellicor/modes.h"
#include "vellicor/options.h"
#include "vellicor/pair_result.h"
#include "vellicor/pair_source.h"
#include "vellicor/run_model.h"

enum class StatisticsSource { table, fit, none };

// One score's statistics and where they come from.
struct ScoreStatistics {
  StatisticsSource source = StatisticsSource::none;
  KarlinAltschul parameters{};  // with source table or fit (fit: once FitToRun has run)
};

class SearchStatistics {
 public:
  // The statistics of a run of `pairCount` pairs of `model` (temperature
  // mode, not a single pair) against a database of `residues` residues in
  // `records` records.
  SearchStatistics(const RunModel& model, std::size_t pairCount, double residues, double records);

  // Some score waits for the run's own pairs.
  bool NeedsRunFit() const;
  // Fits the scores whose source is `fit` to `results` (the successful
  // pairs, with the query and target lengths of each), from their exact
  // values (ExactVellicors must have run on each).
  struct FitPair {
    const TemperatureResult* result;
    double queryLength, targetLength;
  };
  void FitToRun(const std::vector<FitPair>& pairs);

  // Collapses each vellicor's interval to the exact value (the exact kernel),
  // as a fit to the run needs.
  void ExactVellicors(TemperatureResult& result, const Sequence& query, const Sequence& target,
                      PairWorkspace& workspace) const;

  // Fills result.search for a query of `query`'s length: exact figures, the
  // exact kernel run for a vellicor whose interval does not settle them.
  void Fill(TemperatureResult& result, const Sequence& query, const Sequence& target,
            PairWorkspace& workspace) const;

  // "opt_score: table; vellicor T=1: fit to 1234 pairs" and the like, for
  // the run's description; Missing() says whether any score has none.
  std::string Describe() const;
  std::string Method(const ScoreStatistics& score) const;
  bool Missing() const;
  // "the optimal score and the vellicor at T=20": the scores without any.
  std::string MissingScores() const;

  const ScoreStatistics& OptScore() const { return optScore; }
  const std::vector<ScoreStatistics>& Vellicor() const { return vellicor; }

 private:
  const RunModel& model;
  std::size_t pairs;
  double residues, records;
  ScoreStatistics optScore;
  std::vector<ScoreStatistics> vellicor;  // one per temperature
};

// The statistics of a run: a many-pairs run in temperature mode gets them
// (against its database: the targets, or every record of all against all;
// --database-size D counts D records of the targets' mean length), any other
// nothing. `pairCount` the pairs the run computes (its shard).
bool HasSearchStatistics(const RunModel& model, bool singlePair);
std::optional<SearchStatistics> SearchStatisticsOf(const RunModel& model, const Options& options,
                                                   const PairSet& pairs, std::size_t pairCount);

#endif
