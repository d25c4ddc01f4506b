#include "vellicor/search_statistics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "align/partition/partition_function.h"
#include "seqtools/sequence_testing.h"
#include "stats/karlin_altschul.h"
#include "stats/karlin_altschul_fit.h"
#include "vellicor/number_format.h"

namespace {

// The figures print as those of the exact vellicor, whatever interval the
// result carries: one that settles them, one so wide that the exact kernel
// must run, and the exact value itself.
TEST(SearchStatistics, FiguresPrintAsTheExactValuesWhateverTheInterval) {
  Options options;
  options.temperatures = {1.0};
  const RunModel model(options);
  const SearchStatistics statistics(model, 10, 30000, 100);
  ASSERT_EQ(statistics.Vellicor()[0].source, StatisticsSource::table);
  const ProteinSequence first = Protein(myoglobin), second = Protein(betaGlobin);
  PairWorkspace workspace;
  const double exact = SwPartitionFunctionExact(first, second, model.Weights(0), 11, 1);
  const KarlinAltschul& p = statistics.Vellicor()[0].parameters;
  const std::string bits = FormatNumber(BitScore(p, exact));
  const std::string evalue = FormatNumber(KarlinAltschulEValue(p, exact, first.Length(), 30000, 100));
  const VellicorInterval certified =
      SwPartitionFunctionInterval(first, second, model.Weights(0), 11, 1, workspace.partition);
  const double intervals[][2] = {{certified.low, certified.high}, {exact - 2, exact + 0.5}, {exact, exact}};
  for (const auto& interval : intervals) {
    TemperatureResult result;
    result.optScore = 114;
    result.vellicors = {{1.0, exact, interval[0], interval[1]}};
    statistics.Fill(result, first, second, workspace);
    ASSERT_TRUE(result.search);
    EXPECT_EQ(FormatNumber(result.search->vellicorBits[0]), bits) << interval[0] << " " << interval[1];
    EXPECT_EQ(FormatNumber(result.search->vellicorEvalue[0]), evalue) << interval[0] << " " << interval[1];
    EXPECT_EQ(result.vellicors[0].exactLow <= exact && exact <= result.vellicors[0].exactHigh, true);
  }
  // Without parameters (above the grid, too few pairs to fit): nan.
  Options hot = options;
  hot.temperatures = {50.0};
  const RunModel hotModel(hot);
  const SearchStatistics none(hotModel, 10, 30000, 100);
  EXPECT_TRUE(none.Missing());
  TemperatureResult result;
  result.vellicors = {{50.0, 3000, 3000, 3000}};
  none.Fill(result, first, second, workspace);
  EXPECT_TRUE(std::isnan(result.search->vellicorEvalue[0]));
  EXPECT_FALSE(std::isnan(result.search->optScoreEvalue));  // the optimal score's table entry
}

// Each score takes the table where it has an entry; the others a fit once the
// run has minRunFitPairs pairs (none with one fewer); the fit leaves the
// tabulated scores' parameters as the table gives them.
TEST(SearchStatistics, TableFirstThenAFitFromTheLeastPairCount) {
  Options options;
  options.temperatures = {1.0, 50.0};  // within the grid, above it
  const RunModel model(options);
  const SearchStatistics few(model, minRunFitPairs - 1, 30000, 100);
  EXPECT_EQ(few.OptScore().source, StatisticsSource::table);
  EXPECT_EQ(few.Vellicor()[0].source, StatisticsSource::table);
  EXPECT_EQ(few.Vellicor()[1].source, StatisticsSource::none);
  EXPECT_FALSE(few.NeedsRunFit());

  SearchStatistics enough(model, minRunFitPairs, 30000, 100);
  EXPECT_EQ(enough.Vellicor()[0].source, StatisticsSource::table);
  EXPECT_EQ(enough.Vellicor()[1].source, StatisticsSource::fit);
  EXPECT_TRUE(enough.NeedsRunFit());
  EXPECT_FALSE(enough.Missing());

  std::vector<TemperatureResult> results(minRunFitPairs);
  std::vector<SearchStatistics::FitPair> fitPairs;
  for (std::size_t i = 0; i < results.size(); ++i) {
    const double score = 20 + static_cast<double>((i * 37) % 50);
    results[i].optScore = static_cast<int>(score);
    results[i].vellicors = {{1.0, score + 3, score + 3, score + 3},
                            {50.0, score * 20, score * 20, score * 20}};
    fitPairs.push_back({&results[i], 150, 150});
  }
  enough.FitToRun(fitPairs);
  const auto table = TabulatedVellicor(model.matrixName, model.open, model.ext, 1.0);
  ASSERT_TRUE(table);
  EXPECT_EQ(enough.Vellicor()[0].parameters.lambda, table->lambda);
  EXPECT_EQ(enough.Vellicor()[0].parameters.k, table->k);
  const auto optimal = TabulatedOptimalScore(model.matrixName, model.open, model.ext);
  ASSERT_TRUE(optimal);
  EXPECT_EQ(enough.OptScore().parameters.lambda, optimal->lambda);
  EXPECT_TRUE(std::isfinite(enough.Vellicor()[1].parameters.lambda));
}
}  // namespace
