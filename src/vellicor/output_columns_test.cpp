/*
 * Checks how column words become columns and how cells are written, without running a comparison.
 * Each test builds a RunModel from a few options, wraps it in a ColumnRun and gives words to
 * PickColumns, then looks at the column returned or the exception. The last test also calls the
 * columns' write functions on a hand-made alignment and compares the printed cells.
 */
#include "vellicor/output_columns.h"

#include <gtest/gtest.h>

#include <sstream>

#include "seqtools/sequence_testing.h"
#include "traceback/alignment_summary.h"

namespace {

std::vector<std::string> Names(const std::vector<const Column*>& columns) {
  std::vector<std::string> names;
  for (const Column* column : columns) names.push_back(column->name);
  return names;
}

// Leaves all options but the mode at their defaults, so a test sets only what it is about.
Options InMode(Mode mode) {
  Options options;
  options.mode = mode;
  return options;
}

TEST(ColumnWords, SplitAtCommasAndBlanksSkippingEmptyWords) {
  EXPECT_EQ(ColumnWords("qseqid,sseqid  pident,\tevalue,"),
            (std::vector<std::string>{"qseqid", "sseqid", "pident", "evalue"}));
  EXPECT_TRUE(ColumnWords(" , ").empty());
}

// A name of both families means the format's own; the other family's name
// serves where the run has no column of the first.
TEST(PickColumns, ANameMeansTheFormatsOwnColumn) {
  const RunModel temperature(InMode(Mode::temperature));
  // The flags after the model are evalues and search: this run has a search's own statistics but
  // no shuffles.
  const ColumnRun search{temperature, false, true};
  struct Case {
    const char* word;
    bool blast;
    const char* column;
  };
  // With blast false, bitscore finds no applicable TSV name and falls through to BLAST's, giving
  // opt_score_bits; query_start with blast true falls through the other way.
  for (const Case& c : {Case{"evalue", false, "evalue"}, Case{"evalue", true, "opt_score_evalue"},
                        Case{"bitscore", false, "opt_score_bits"}, Case{"score", false, "opt_score"},
                        Case{"qstart", false, "query_start"}, Case{"query_start", true, "query_start"},
                        Case{"qseqid", false, "query"}})
    EXPECT_EQ(PickColumns({c.word}, c.blast, search).front()->name, c.column) << c.word << ' ' << c.blast;

  const RunModel kbest(InMode(Mode::kbest));
  EXPECT_EQ(PickColumns({"score"}, false, {kbest}).front()->source, ColumnSource::kbest);

  // With --shuffles in a search, BLAST's evalue is the shuffles' E-value of the optimal score.
  Options shuffled = InMode(Mode::temperature);
  shuffled.shuffles = 20;
  const RunModel withShuffles(shuffled);
  const Column* evalue = PickColumns({"evalue"}, true, {withShuffles, true, true}).front();
  EXPECT_EQ(evalue->name, "opt_score_evalue");
  // The search without shuffles above gave a column of this same name, so only the source tells
  // the two apart.
  EXPECT_EQ(evalue->source, ColumnSource::shuffleEvalues);
}

TEST(PickColumns, RefusesUnknownNamesAndColumnsTheRunCannotFill) {
  const RunModel temperature(InMode(Mode::temperature));
  // query is a valid word here, so the exception must come from bitscores.
  EXPECT_THROW(PickColumns({"query", "bitscores"}, false, {temperature, false, true}), UnknownColumn);
  try {
    PickColumns({"evalue"}, true, {temperature});  // a single pair: no search statistics
    FAIL();
  } catch (const ColumnDoesNotApply& error) {
    EXPECT_NE(error.Text().find("evalue needs a search"), std::string::npos) << error.Text();
  }
  Options word = InMode(Mode::temperature);
  word.word = 3;
  word.wordGiven = true;
  const RunModel withWord(word);
  // The search flag is set, so what pident lacks is the alignment, which a --word run does not
  // have.
  EXPECT_THROW(PickColumns({"pident"}, true, {withWord, false, true}), ColumnDoesNotApply);
  EXPECT_EQ(Names(PickColumns({"word_length"}, false, {withWord})), std::vector<std::string>{"word_length"});
}

TEST(ColumnsNeedAlignment, UnderEitherFamilysNames) {
  EXPECT_TRUE(ColumnsNeedAlignment({"query", "cigar"}));
  EXPECT_TRUE(ColumnsNeedAlignment({"sstart"}));
  EXPECT_TRUE(ColumnsNeedAlignment({"gapopen"}));
  EXPECT_FALSE(ColumnsNeedAlignment({"qseqid", "evalue", "score", "bitscore", "qlen"}));
}

// The BLAST counts of one alignment: a query gap beside a target gap opens twice.
//   query  A C D E - F G
//   target A C - - W G H
TEST(BlastColumns, CountsOfAnAlignmentWithAdjacentGapRuns) {
  const ProteinSequence query = Protein("ACDEFG"), target = Protein("ACWGH");
  const std::string queryName = "q", targetName = "t";
  const RunModel model(InMode(Mode::temperature));
  // Each entry is a query index and a target index, both 0-based, with -1 on the side that has the
  // gap.
  const Alignment alignment{0, {{0, 0}, {1, 1}, {2, -1}, {3, -1}, {-1, 2}, {4, 3}, {5, 4}}};
  const AlignmentSummary summary = SummarizeAlignment(alignment, query, target, model.matrix, 11, 1);
  // The counts below depend on this layout, so the test stops here if it differs.
  ASSERT_EQ(summary.cigar, "2M2I1D2M");
  const PairLabel label{queryName, targetName, query, target};
  ColumnRow row{label};
  row.alignment = &summary;
  std::ostringstream out;
  for (const std::string word :
       {"length", "mismatch", "gapopen", "gaps", "nident", "qstart", "qend", "sstart", "send", "pident"}) {
    PickColumns({word}, true, {model}).front()->write(out, row);
    out << ' ';
  }
  // Seven columns hold two identities (A, C) and two mismatches (F/G, G/H); the gaps are 2 + 1 = 3
  // letters in two openings. Positions are 1-based, and pident is 100 * 2 / 7 = 28.5714.
  EXPECT_EQ(out.str(), "7 2 2 3 2 1 6 1 5 28.5714 ");
}

}  // namespace
