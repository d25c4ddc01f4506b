#include "vellicor/run_pairs.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "extended_range/xdouble.h"
#include "vellicor/mode_table.h"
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

}  // namespace
