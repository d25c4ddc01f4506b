/*
 * Gives the optimal score and each temperature's vellicor a source of Karlin–Altschul parameters,
 * then turns a pair's scores into bit scores and E-values. The constructor settles the sources,
 * and nothing later changes them. When NeedsRunFit holds, the order is ExactVellicors on each
 * pair, FitToRun over them, and only then Fill, which reads the fitted parameters. Entry k of the
 * member vellicor belongs to entry k of the model's temperatures.
 */
#include "vellicor/search_statistics.h"

#include <cmath>
#include <limits>
#include <sstream>

#include "align/partition/partition_function.h"
#include "align/word/word_align.h"
#include "stats/karlin_altschul_fit.h"
#include "vellicor/number_format.h"

namespace {
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();

// A table entry wins whatever the pair count. Without one, minRunFitPairs pairs give a fit and one
// fewer gives none. A fit leaves the parameters at their defaults until FitToRun sets them.
ScoreStatistics Choose(const std::optional<KarlinAltschul>& tabulated, std::size_t pairs) {
  ScoreStatistics statistics;
  if (tabulated) {
    statistics.source = StatisticsSource::table;
    statistics.parameters = *tabulated;
  } else if (pairs >= minRunFitPairs) {
    statistics.source = StatisticsSource::fit;
  }
  return statistics;
}

// Parameters whose lambda or K is not finite count as absent too, so Fill writes nan for them.
bool Usable(const ScoreStatistics& score) {
  return score.source != StatisticsSource::none && std::isfinite(score.parameters.lambda) &&
         std::isfinite(score.parameters.k);
}
}  // namespace

// The model is held by reference, so it must outlive this object.
SearchStatistics::SearchStatistics(const RunModel& runModel, std::size_t pairCount, double databaseResidues,
                                   double databaseRecords)
    : model(runModel), pairs(pairCount), residues(databaseResidues), records(databaseRecords) {
  // The table covers the gapped scores of catalogue matrices, looked up by
  // the name as given (a matrix file's path never matches one).
  const bool tabulated = !model.maxWord;
  optScore = Choose(tabulated ? TabulatedOptimalScore(model.matrixName, model.open, model.ext) : std::nullopt,
                    pairs);
  for (const double temperature : model.temperatures)
    vellicor.push_back(Choose(
        tabulated ? TabulatedVellicor(model.matrixName, model.open, model.ext, temperature) : std::nullopt,
        pairs));
}

// Stays true after FitToRun, which sets parameters but leaves the source as it is.
bool SearchStatistics::NeedsRunFit() const {
  if (optScore.source == StatisticsSource::fit) return true;
  for (const ScoreStatistics& score : vellicor)
    if (score.source == StatisticsSource::fit) return true;
  return false;
}

// Each score gets its own sample, one entry per pair, and tabulated scores are skipped. The
// vellicor is read from exactLow alone, so an interval not yet collapsed would feed its lower end
// into the fit.
void SearchStatistics::FitToRun(const std::vector<FitPair>& fitPairs) {
  if (optScore.source == StatisticsSource::fit) {
    std::vector<NullScore> sample;
    for (const FitPair& pair : fitPairs)
      sample.push_back({static_cast<double>(pair.result->optScore), pair.queryLength, pair.targetLength});
    optScore.parameters = FitRunScores(sample, true);
  }
  for (std::size_t k = 0; k < vellicor.size(); ++k) {
    if (vellicor[k].source != StatisticsSource::fit) continue;
    std::vector<NullScore> sample;
    for (const FitPair& pair : fitPairs)
      sample.push_back({pair.result->vellicors[k].exactLow, pair.queryLength, pair.targetLength});
    vellicor[k].parameters = FitRunScores(sample, false);
  }
}

void SearchStatistics::ExactVellicors(TemperatureResult& result, const Sequence& query,
                                      const Sequence& target, PairWorkspace& workspace) const {
  for (std::size_t k = 0; k < result.vellicors.size(); ++k) {
    VellicorAt& at = result.vellicors[k];
    // Equal ends mean the value is already exact, so a second call costs no kernel run.
    if (at.exactLow == at.exactHigh) continue;
    const double exact = model.maxWord
                             ? WordAlignZExact(query, target, model.Weights(k), model.minWord, *model.maxWord)
                             : SwPartitionFunctionExact(query, target, model.Weights(k), model.open,
                                                        model.ext, workspace.partition);
    at.exactLow = at.exactHigh = exact;
  }
}

void SearchStatistics::Fill(TemperatureResult& result, const Sequence& query, const Sequence& target,
                            PairWorkspace& workspace) const {
  const double m = static_cast<double>(query.Length());
  SearchFigures figures;
  if (Usable(optScore)) {
    figures.optScoreBits = BitScore(optScore.parameters, result.optScore);
    figures.optScoreEvalue = KarlinAltschulEValue(optScore.parameters, result.optScore, m, residues, records);
  } else {
    figures.optScoreBits = figures.optScoreEvalue = notANumber;
  }
  for (std::size_t k = 0; k < result.vellicors.size(); ++k) {
    VellicorAt& at = result.vellicors[k];
    double bits = notANumber, evalue = notANumber;
    if (Usable(vellicor[k])) {
      const KarlinAltschul& p = vellicor[k].parameters;
      const KarlinAltschulBounds bounds =
          KarlinAltschulFiguresWithin(p, at.exactLow, at.exactHigh, m, residues, records);
      // Both figures must print the same at their two bounds. Bits from 45.35791 to 45.35794 print
      // as 45.3579 either way, while 45.3579 to 45.3581 leaves the last digit open.
      const bool settled =
          PrintsAlike(bounds.evalueLow, bounds.evalueHigh) && PrintsAlike(bounds.bitsLow, bounds.bitsHigh);
      // A figure that prints alike over the interval prints as the exact
      // value's, whatever the interval's point: take its middle's.
      if (!settled) {
        TemperatureResult one;
        one.vellicors = {at};
        ExactVellicors(one, query, target, workspace);
        at.exactLow = at.exactHigh = one.vellicors[0].exactLow;
      }
      const double score = settled ? at.exactLow + (at.exactHigh - at.exactLow) / 2 : at.exactLow;
      bits = BitScore(p, score);
      evalue = KarlinAltschulEValue(p, score, m, residues, records);
      if (settled) {  // the middle's figures print as the bounds do
        // The middle's figure is rounded on its own and could fall across a printing boundary; the
        // low bound then takes its place, so the digits stay those the bounds agreed on.
        bits = PrintsAlike(bits, bounds.bitsLow) ? bits : bounds.bitsLow;
        evalue = PrintsAlike(evalue, bounds.evalueLow) ? evalue : bounds.evalueLow;
      }
    }
    // Pushed even when nan, so that position k keeps matching temperature k.
    figures.vellicorBits.push_back(bits);
    figures.vellicorEvalue.push_back(evalue);
  }
  result.search = std::move(figures);
}

// The number is the pair count given to the constructor, which can exceed the number of pairs
// FitToRun received.
std::string SearchStatistics::Method(const ScoreStatistics& score) const {
  switch (score.source) {
    case StatisticsSource::table:
      return "table";
    case StatisticsSource::fit:
      return "fit to " + std::to_string(pairs) + " pairs";
    case StatisticsSource::none:
      break;
  }
  return "none";
}

std::string SearchStatistics::Describe() const {
  std::ostringstream text;
  text << "opt_score " << Method(optScore);
  for (std::size_t k = 0; k < vellicor.size(); ++k)
    text << "; vellicor at T=" << FormatNumber(model.temperatures[k]) << ' ' << Method(vellicor[k]);
  return text.str();
}

std::string SearchStatistics::MissingScores() const {
  std::vector<std::string> names;
  if (optScore.source == StatisticsSource::none) names.push_back("the optimal score");
  for (std::size_t k = 0; k < vellicor.size(); ++k)
    if (vellicor[k].source == StatisticsSource::none)
      names.push_back("the vellicor at T=" + FormatNumber(model.temperatures[k]));
  std::string text;
  // Three names join as "a, b and c": the last one gets " and ", those between get a comma. A
  // single name has no separator, and no names give an empty text.
  for (std::size_t i = 0; i < names.size(); ++i)
    text += (i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + names[i];
  return text;
}

// Looks at sources only, so a fit that came out non-finite is not reported here although its
// figures are nan.
bool SearchStatistics::Missing() const {
  if (optScore.source == StatisticsSource::none) return true;
  for (const ScoreStatistics& score : vellicor)
    if (score.source == StatisticsSource::none) return true;
  return false;
}

bool HasSearchStatistics(const RunModel& model, bool singlePair) {
  return !singlePair && model.mode == Mode::temperature;
}

std::optional<SearchStatistics> SearchStatisticsOf(const RunModel& model, const Options& options,
                                                   const PairSet& pairs, std::size_t pairCount) {
  if (!HasSearchStatistics(model, pairs.Single())) return std::nullopt;
  const double records = options.databaseSize > 0 ? options.databaseSize : pairs.DatabaseRecords();
  // Scales the residues to keep the mean record length: 300 residues in 2 records with a database
  // size of 100 give 300 * (100 / 2) = 15000, still 150 per record. Without the option the ratio
  // is 1.
  const double residues = pairs.DatabaseResidues() * (records / pairs.DatabaseRecords());
  return SearchStatistics(model, pairCount, residues, records);
}
