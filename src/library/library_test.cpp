// The public calls as a C++ caller meets them: the program's numbers, errors
// by kind with the program's messages, and a batch that hands its pairs out
// in order on any number of threads and stops when the caller's callback
// throws.

#include <gtest/gtest.h>
#include <vellicor/vellicor.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// The shipped pair, read through the library when first asked for (not
// before the library's own tables are made).
const vellicor::Record& Shipped(std::size_t k) {
  // Read once, on the first call, and kept until the program ends, so the references held by the
  // fixture stay valid from test to test.
  static const std::vector<vellicor::Record> globins =
      vellicor::ReadFasta(VELLICOR_SOURCE_DIR "/examples/globins.fa");
  return globins.at(k);
}
// Gives each test the same two records by reference, and Family() for the batches, which need more
// than two.
class Library : public ::testing::Test {
 protected:
  const vellicor::Record& myoglobin = Shipped(0);
  const vellicor::Record& globin = Shipped(1);
  // Eight related records: pieces of the pair.
  std::vector<vellicor::Record> Family() const;
};

std::vector<vellicor::Record> Library::Family() const {
  std::vector<vellicor::Record> records;
  // The m records lose 7 more letters at the front with each copy and the g records 5 more at the
  // end, so copy 3 lacks 21 and 15. The two kinds alternate: m0, g0, m1, g1 and so on.
  for (int copy = 0; copy < 4; ++copy) {
    records.push_back({"m" + std::to_string(copy), myoglobin.residues.substr(copy * 7)});
    records.push_back(
        {"g" + std::to_string(copy), globin.residues.substr(0, globin.residues.size() - copy * 5)});
  }
  return records;
}

// Runs the call and returns the Error it throws.
template <typename Call>
vellicor::Error ErrorOf(Call call) {
  // Only vellicor::Error is caught. An exception of another type leaves the helper and fails the
  // test, which shows that it was not translated.
  try {
    call();
  } catch (const vellicor::Error& error) {
    return error;
  }
  // ADD_FAILURE marks the test as failed without leaving the function, so a value must still be
  // returned; its kind and text carry no meaning.
  ADD_FAILURE() << "no error";
  return vellicor::Error(vellicor::ErrorKind::invalid, "");
}

TEST_F(Library, PairCallsGiveTheProgramsNumbers) {
  const vellicor::Settings settings;
  const vellicor::TemperatureResult result = vellicor::Temperature(myoglobin, globin, settings);
  // An ASSERT, not an EXPECT: the next line indexes points[0] and must not run on an empty list.
  ASSERT_EQ(result.points.size(), 1u);
  EXPECT_EQ(vellicor::FormatNumber(result.points[0].vellicor), "115.889");
  EXPECT_EQ(result.optScore, 114);
  vellicor::Settings three = settings;
  three.kbest = 3;
  // The scores come best first, and the first equals the optimal score 114 found above. Their sum
  // is 114 + 35 + 22 = 171.
  EXPECT_EQ(vellicor::KBest(myoglobin, globin, three).scores, (std::vector<int>{114, 35, 22}));
  EXPECT_EQ(vellicor::KBest(myoglobin, globin, three).sum(), 171);
  const vellicor::Alignment alignment = vellicor::Align(myoglobin, globin, settings);
  EXPECT_EQ(alignment.score, 114);
  EXPECT_EQ(alignment.queryStart, 2);
  EXPECT_EQ(alignment.alignedQuery.size(), alignment.columns.size());
  const vellicor::Posterior posterior = vellicor::Posteriors(myoglobin, globin, settings);
  // The probabilities are one flat table, so its size must be the product of the two dimensions.
  EXPECT_EQ(posterior.rows * posterior.columns, posterior.probability.size());
  // Compared exactly, not within a tolerance: the posterior route and the temperature route must
  // arrive at the same double.
  EXPECT_EQ(posterior.vellicor, result.points[0].vellicor);
  EXPECT_FALSE(vellicor::Version().empty());
}

TEST_F(Library, MatrixFromTableIsTheNamedOne) {
  const vellicor::Matrix named = vellicor::Matrix::Named("pam250");
  // The nested loops below list the scores row by row in this letter order, 23 x 23 = 529 values,
  // which is the order FromTable reads.
  const std::string letters = "ARNDCQEGHILKMFPSTWYVBZX";
  std::vector<int> scores;
  for (const char first : letters)
    for (const char second : letters) scores.push_back(named.Score(first, second));
  vellicor::Settings settings;
  settings.matrix = named;
  const double expected = vellicor::Temperature(myoglobin, globin, settings).points[0].vellicor;
  settings.matrix = vellicor::Matrix::FromTable(letters, scores, "mine");
  EXPECT_EQ(vellicor::Temperature(myoglobin, globin, settings).points[0].vellicor, expected);
  EXPECT_EQ(settings.matrix.Name(), "mine");
  // Three scores cannot fill a table of 23 letters, so the count check refuses them before any
  // text is parsed.
  EXPECT_EQ(ErrorOf([&] {
              vellicor::Matrix::FromTable(letters, {1, 2, 3});
            }).Kind(),
            vellicor::ErrorKind::invalid);
}

TEST_F(Library, ErrorsHaveTheirKindAndTheProgramsMessage) {
  const vellicor::Settings settings;
  // The settings are valid here, so the error can only come from reading the letters of the query.
  vellicor::Error error = ErrorOf([&] { vellicor::Temperature({"a", "HEAJ"}, globin, settings); });
  EXPECT_EQ(error.Kind(), vellicor::ErrorKind::invalid);
  EXPECT_STREQ(error.what(), "Invalid character 'J' in protein");
  vellicor::Settings negative;
  // A negative count is refused while the settings are parsed as options, hence the option's name
  // in the message.
  negative.kbest = -3;
  error = ErrorOf([&] { vellicor::KBest(myoglobin, globin, negative); });
  EXPECT_EQ(error.Kind(), vellicor::ErrorKind::invalid);
  EXPECT_STREQ(error.what(), "vellicor: --kbest must not be negative (got -3)");
  error = ErrorOf([] { vellicor::ReadFasta("/nonexistent/file.fa"); });
  EXPECT_EQ(error.Kind(), vellicor::ErrorKind::file);
  vellicor::Settings cold;
  // A temperature so close to zero is expected to fail as a range error of the computation, not as
  // a refused setting.
  cold.temperatures = {1e-12};
  EXPECT_EQ(ErrorOf([&] { vellicor::Temperature(myoglobin, globin, cold); }).Kind(),
            vellicor::ErrorKind::range);
  EXPECT_EQ(ErrorOf([] { vellicor::Matrix::Named("no such matrix"); }).Kind(), vellicor::ErrorKind::invalid);
}

// The outcomes of a batch as (query, target, first TSV row).
std::vector<std::string> Outcomes(const vellicor::BatchRequest& request, unsigned threads) {
  vellicor::Settings settings;
  settings.threads = threads;
  std::vector<std::string> seen;
  // The callback appends to seen without a lock, so this test also relies on the calls never
  // overlapping, whatever the number of threads.
  vellicor::RunBatch(request, settings, [&](vellicor::PairOutcome&& outcome) {
    EXPECT_TRUE(outcome.temperature.has_value());
    EXPECT_EQ(outcome.tsv.size(), 1u);
    // Cell 5, counted from 0, is the vellicor column, so comparing these strings checks both the
    // order of the pairs and their printed values.
    seen.push_back(std::to_string(outcome.query) + " " + std::to_string(outcome.target) + " " +
                   outcome.tsv.at(0).at(5));
  });
  return seen;
}

TEST_F(Library, BatchHandsOutEveryPairInOrderOnAnyThreads) {
  vellicor::BatchRequest request;
  request.queries = Family();
  const std::vector<std::string> one = Outcomes(request, 1);
  // Without targets the 8 records are compared with each other, each pair once and none with
  // itself: 8 * 7 / 2 = 28 outcomes, from pair 0 1 to pair 6 7.
  ASSERT_EQ(one.size(), 8u * 7 / 2);
  EXPECT_EQ(one.front().substr(0, 4), "0 1 ");
  EXPECT_EQ(one.back().substr(0, 4), "6 7 ");
  for (const unsigned threads : {2u, 3u, 8u}) EXPECT_EQ(Outcomes(request, threads), one);
  // Setting targets turns the same request into a search, where each of the 8 queries meets both
  // targets: 16 outcomes.
  request.targets = {myoglobin, globin};
  const std::vector<std::string> search = Outcomes(request, 4);
  EXPECT_EQ(search.size(), 16u);
  EXPECT_EQ(search, Outcomes(request, 1));
}

TEST_F(Library, BatchColumnsAreTheTsvWritersAndFollowTheSettings) {
  vellicor::BatchRequest request;
  request.queries = Family();
  vellicor::Settings settings;
  const std::vector<std::string> plain = vellicor::TsvColumns(request, settings);
  EXPECT_EQ(plain, (std::vector<std::string>{"query", "target", "query_length", "target_length",
                                             "temperature", "vellicor", "opt_score", "opt_score_bits",
                                             "opt_score_evalue", "vellicor_bits", "evalue"}));
  // Shuffles must add columns of their own, so the list is asked for again after the change.
  settings.shuffles = 20;
  request.targets = {globin};
  const std::vector<std::string> searched = vellicor::TsvColumns(request, settings);
  EXPECT_NE(std::find(searched.begin(), searched.end(), "shuffles"), searched.end());
  EXPECT_NE(std::find(searched.begin(), searched.end(), "evalue"), searched.end());
  std::size_t cells = 0;
  // Each outcome overwrites cells, so the width compared below is that of the last row handed out.
  vellicor::RunBatch(request, settings,
                     [&](vellicor::PairOutcome&& outcome) { cells = outcome.tsv.at(0).size(); });
  EXPECT_EQ(cells, searched.size());
}

TEST_F(Library, BatchStopsWhenTheCallbackThrows) {
  vellicor::BatchRequest request;
  request.queries = Family();
  vellicor::Settings settings;
  settings.threads = 4;
  int visited = 0;
  EXPECT_THROW(vellicor::RunBatch(request, settings,
                                  [&](vellicor::PairOutcome&&) {
                                    // The fifth call throws. That visited is still 5 afterwards
                                    // shows that no further outcome was handed out, although four
                                    // threads were computing.
                                    if (++visited == 5) throw std::runtime_error("enough");
                                  }),
               std::runtime_error);
  EXPECT_EQ(visited, 5);
  int ticks = 0;
  // Here the exception comes from the idle callback, so the run must call it at least once and let
  // its exception through too.
  EXPECT_THROW(vellicor::RunBatch(
                   request, settings, [](vellicor::PairOutcome&&) {},
                   [&] {
                     if (++ticks == 1) throw std::runtime_error("interrupted");
                   }),
               std::runtime_error);
}

TEST_F(Library, BatchRefusesRecordsBeforeAnyPair) {
  vellicor::BatchRequest request;
  // The empty record lies between two good ones. The count of 0 below shows that all records are
  // checked before the first pair is handed out, not as their turn comes.
  request.queries = {myoglobin, {"empty", ""}, globin};
  int visited = 0;
  const vellicor::Error error = ErrorOf([&] {
    vellicor::RunBatch(request, vellicor::Settings{}, [&](vellicor::PairOutcome&&) { ++visited; });
  });
  EXPECT_EQ(error.Kind(), vellicor::ErrorKind::invalid);
  EXPECT_EQ(visited, 0);
  // A single record has no partner when records are not paired with themselves, so the batch is
  // refused rather than run with no pairs.
  request.queries = {myoglobin};
  EXPECT_EQ(ErrorOf([&] {
              vellicor::RunBatch(request, vellicor::Settings{}, [](vellicor::PairOutcome&&) {});
            }).Kind(),
            vellicor::ErrorKind::invalid);
}

}  // namespace
