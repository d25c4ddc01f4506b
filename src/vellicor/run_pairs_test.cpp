#include "vellicor/run_pairs.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "align/partition/partition_function.h"
#include "extended_range/xdouble.h"
#include "seqtools/drand48.h"
#include "seqtools/sequence_testing.h"
#include "vellicor/mode_table.h"
#include "vellicor/modes.h"
#include "vellicor/number_format.h"
#include "vellicor/run.h"

namespace {

SequenceRecord Record(const std::string& id, const std::string& letters) {
  SequenceRecord record;
  record.id = id;
  record.sequence = letters.c_str();
  return record;
}

std::vector<SequenceRecord> Family() {
  return {Record("a", "MKVLAAGLLW"), Record("b", "MKVLSAGLW"), Record("c", "WWPCDE")};
}

// The text the command line writes for `words` on standard input `input`.
std::string CommandLineOutput(std::vector<const char*> words, const std::string& input) {
  words.insert(words.begin(), "vellicor");
  std::istringstream in(input);
  std::ostringstream out, errors;
  EXPECT_EQ(Run(static_cast<int>(words.size()), words.data(), in, out, errors), 0) << errors.str();
  return out.str();
}

// A run driven without a command line: a run model, a pair set made in
// code and a writer give the bytes of the same run from argv.
TEST(RunPairs, ALibraryCallWritesWhatTheCommandLineWrites) {
  Options options;
  options.mode = Mode::kbest;
  options.kbest = 2;
  const RunModel model(options);
  const PairSet pairs = PairSet::AllAgainstAll(Family(), false);
  std::ostringstream out, errors;
  RunDescription run;
  const auto writer = MakeResultWriter("tsv", out, model, run);
  PairRunSettings settings;
  settings.threads = 2;
  EXPECT_EQ(RunPairs(model, pairs, *writer, out, settings, errors), 0);
  EXPECT_EQ(out.str(), CommandLineOutput({"-k", "2", "--all-vs-all", "-i", "-", "--threads", "2"},
                                         ">a\nMKVLAAGLLW\n>b\nMKVLSAGLW\n>c\nWWPCDE\n"));
  EXPECT_EQ(errors.str(), "");
}

// The pair loop beneath hands each outcome over in pair order, positions
// and names with it, whatever the thread count.
TEST(RunPairs, ComputePairsHandsOutcomesInPairOrder) {
  Options options;
  options.mode = Mode::entropy;
  const RunModel model(options);
  const PairSet pairs = PairSet::QueryAgainstTarget(Family(), Family());
  for (const unsigned threads : {1u, 3u}) {
    std::vector<std::string> seen;
    ComputePairs(model, pairs, pairs.Space().Shard(1, 1), threads, 0,
                 [&](const PairPosition& pair, const PairLabel& label, PairOutcome&& outcome) {
                   EXPECT_TRUE(outcome.result.has_value());
                   seen.push_back(std::to_string(pair.query) + label.query + std::to_string(pair.target) +
                                  label.target);
                 },
                 {});
    EXPECT_EQ(seen, (std::vector<std::string>{"0a0a", "0a1b", "0a2c", "1b0a", "1b1b", "1b2c", "2c0a", "2c1b",
                                              "2c2c"}))
        << threads;
  }
}

// The rows a worker formats ahead are the bytes the writer itself writes,
// in every tabular format and mode (a scan with alignments, k-best rows),
// blast7's comment lines and hit counts included.
TEST(RunPairs, RowsFormattedAheadAreTheWritersOwn) {
  const PairSet pairs = PairSet::AllAgainstAll(Family(), false);
  Options scan, kbest, blast;
  scan.temperatures = {0.5, 2.0};
  scan.align = true;
  kbest.mode = Mode::kbest;
  kbest.kbest = 3;
  kbest.align = true;
  // BLAST's own columns need the E-values of a search: others from the alignment.
  const std::vector<std::string> blastColumns = {"qseqid", "sseqid", "pident", "qstart", "send"};
  blast.columns = "qseqid,sseqid,pident,qstart,send";
  const struct {
    const char* format;
    Options options;
  } cases[] = {{"tsv", scan}, {"tsv", kbest}, {"blast6", blast}, {"blast7", blast}};
  for (const auto& c : cases) {
    const RunModel model(c.options);
    RunDescription run;
    if (c.options.columns) run.columns = blastColumns;
    std::vector<std::pair<PairPosition, PairOutcome>> outcomes;
    ComputePairs(model, pairs, pairs.Space().Shard(1, 1), 2, 0,
                 [&](const PairPosition& pair, const PairLabel&, PairOutcome&& outcome) {
                   outcomes.emplace_back(pair, std::move(outcome));
                 },
                 {});
    std::ostringstream itself, ahead;
    const auto writer = MakeResultWriter(c.format, itself, model, run);
    const auto formatter = MakeResultWriter(c.format, ahead, model, run);
    writer->Begin();
    formatter->Begin();
    for (auto& [pair, outcome] : outcomes) {
      writer->Pair(pairs.Label(pair), outcome);
      PairText text;
      ASSERT_TRUE(formatter->FormatAhead(pairs.Label(pair), *outcome.result, text)) << c.format;
      EXPECT_GT(text.rows, 0u);
      outcome.formatted = std::move(text);
      formatter->Pair(pairs.Label(pair), outcome);
    }
    writer->End();
    formatter->End();
    EXPECT_EQ(ahead.str(), itself.str()) << c.format;
    EXPECT_NE(itself.str().find('\n'), std::string::npos) << c.format;
  }
}

// A failed pair: the text report of a single pair ends the run with the
// pair's own error; TSV writes what it has, the error goes to `errors` with
// the pair's names, and the run returns 8.
TEST(RunPairs, AFailedPairEndsTheReportOrIsReported) {
  Options options;
  options.temperatures = {0.0};  // the weights leave the range
  const RunModel model(options);
  const PairSet pairs = PairSet::OnePair(Record("a", "MKV"), Record("b", "MKW"));
  const PairLabel label = pairs.Label({0, 0});
  PairRunSettings settings;
  settings.threads = 1;
  {
    std::ostringstream out, errors;
    RunDescription run;
    run.reportPair = &label;
    const auto report = MakeResultWriter("text", out, model, run);
    EXPECT_THROW(RunPairs(model, pairs, *report, out, settings, errors), XdoubleRangeError);
    EXPECT_EQ(out.str(), "");
  }
  std::ostringstream out, errors;
  const auto tsv = MakeResultWriter("tsv", out, model, RunDescription{});
  EXPECT_EQ(RunPairs(model, pairs, *tsv, out, settings, errors), 8);
  EXPECT_EQ(out.str(), "query\ttarget\tquery_length\ttarget_length\ttemperature\tvellicor\topt_score\n");
  EXPECT_EQ(errors.str(), "vellicor: pair (a, b): xdouble: overflow\n");
}

// Queries against targets of many lengths at a temperature scan: the pairs
// reach the workers in runs whose optimal scores and vellicors are computed
// together (at one thread, runs long enough for the optimal scores' 8-bit
// lanes, a quarter of 64 targets), yet each pair's scores print as computed
// alone, and their intervals hold the exact values, at every thread count;
// an error of the run's weights is every pair's own.
TEST(RunPairs, ManyPairsPrintTheVellicorsOfEachPairAlone) {
  DRand48 random(61);
  std::vector<SequenceRecord> queries, targets;
  const auto randomRecord = [&](const std::string& id, int shortest, int longest) {
    SequenceRecord record;
    record.id = id;
    record.sequence =
        RandomProtein(random, shortest + static_cast<int>(random.Next() * (longest - shortest)));
    return record;
  };
  for (int k = 0; k < 6; ++k) queries.push_back(randomRecord("q" + std::to_string(k), 10, 200));
  for (int k = 0; k < 64; ++k) targets.push_back(randomRecord("t" + std::to_string(k), 1, 600));
  const PairSet pairs = PairSet::QueryAgainstTarget(queries, targets);
  Options options;
  options.temperatures = {0.5, 1.0, 7.0};
  const RunModel model(options);
  PairWorkspace alone;
  for (const unsigned threads : {1u, 4u}) {
    std::size_t seen = 0;
    ComputePairs(model, pairs, pairs.Space().Shard(1, 1), threads, 0,
                 [&](const PairPosition& pair, const PairLabel&, PairOutcome&& outcome) {
                   ASSERT_TRUE(outcome.result.has_value());
                   const auto& result = std::get<TemperatureResult>(*outcome.result);
                   const Sequence& query = pairs.Query(pair).sequence;
                   const Sequence& target = pairs.Target(pair).sequence;
                   const TemperatureResult expected = ComputeTemperatureScores(model, query, target, alone);
                   ASSERT_EQ(result.vellicors.size(), 3u);
                   for (std::size_t t = 0; t < 3; ++t) {
                     EXPECT_EQ(FormatNumber(result.vellicors[t].vellicor),
                               FormatNumber(expected.vellicors[t].vellicor))
                         << threads << " threads, pair " << pair.query << ", " << pair.target;
                     const double exact = SwPartitionFunctionExact(query, target, model.Weights(t),
                                                                   model.open, model.ext, alone.partition);
                     EXPECT_LE(result.vellicors[t].exactLow, exact);
                     EXPECT_GE(result.vellicors[t].exactHigh, exact);
                   }
                   EXPECT_EQ(result.optScore, expected.optScore);
                   EXPECT_EQ(pair.query * targets.size() + pair.target, seen++);
                 },
                 {});
    EXPECT_EQ(seen, queries.size() * targets.size());
  }
  options.temperatures = {0.0};  // the weights leave the range
  const RunModel broken(options);
  std::size_t failed = 0;
  ComputePairs(broken, pairs, pairs.Space().Shard(1, 1), 3, 0,
               [&](const PairPosition&, const PairLabel&, PairOutcome&& outcome) {
                 EXPECT_FALSE(outcome.result.has_value());
                 EXPECT_EQ(outcome.error, "xdouble: overflow");
                 ++failed;
               },
               {});
  EXPECT_EQ(failed, queries.size() * targets.size());
}

}  // namespace
