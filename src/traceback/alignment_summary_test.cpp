/*
 * Checks the summary, the recomputed score, the CIGAR and the text display against results worked
 * out by hand. One small alignment, HandAlignment, serves both the field-by-field summary test and
 * the one-block display test, so a change to its columns changes the expectations of both. The
 * score and the rejection of malformed columns run as parameterized suites, whose case structs
 * share ShownColumns for their failure messages. The sequences are built from short strings, and
 * column indices count from 0 while the reported positions count from 1.
 */
#include "traceback/alignment_summary.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "proteinmatrix/matrix_testing.h"
#include "proteinmatrix/protein_matrix.h"
#include "seqtools/sequence_testing.h"

namespace {

// first  H E A G - W
// second H - A S C W     (0-based: H0 E1 A2 G3 W4 / H0 A1 S2 C3 W4)
Alignment HandAlignment() { return {0, {{0, 0}, {1, -1}, {2, 1}, {3, 2}, {-1, 3}, {4, 4}}}; }

TEST(SummarizeAlignment, HandAlignmentField) {
  const ScoreMatrix matrix = Blosum62();
  const ProteinSequence first = Protein("HEAGW"), second = Protein("HASCW");
  const AlignmentSummary summary = SummarizeAlignment(HandAlignment(), first, second, matrix, 10, 2);
  EXPECT_EQ(summary.queryStart, 1);
  EXPECT_EQ(summary.queryEnd, 5);
  EXPECT_EQ(summary.targetStart, 1);
  EXPECT_EQ(summary.targetEnd, 5);
  EXPECT_EQ(summary.length, 6);
  EXPECT_EQ(summary.identities, 3);    // H-H, A-A, W-W
  EXPECT_EQ(summary.similarities, 3);  // G-S scores 0 in BLOSUM62
  EXPECT_EQ(summary.gaps, 2);
  EXPECT_DOUBLE_EQ(summary.identityPercent, 50.0);
  EXPECT_DOUBLE_EQ(summary.similarityPercent, 50.0);
  EXPECT_DOUBLE_EQ(summary.gapPercent, 100.0 * 2 / 6);
  EXPECT_DOUBLE_EQ(summary.identity, 0.5);
  // The CIGAR groups columns by gap kind only: A-A and the mismatch G-S form one 2M run, while E
  // against a gap gives 1I and C against a gap gives 1D.
  EXPECT_EQ(summary.cigar, "1M1I2M1D1M");
  EXPECT_EQ(summary.alignedFirst, "HEAG-W");
  EXPECT_EQ(summary.alignedSecond, "H-ASCW");
  // H-H 8, A-A 4, G-S 0, W-W 11; two single gaps at 10 + 2 each.
  EXPECT_EQ(summary.score, 8 + 4 + 0 + 11 - 2 * 12);
}

TEST(SummarizeAlignment, EmptyAlignmentIsAllZero) {
  const AlignmentSummary summary =
      SummarizeAlignment(Alignment{}, Protein("HEAGW"), Protein("HASCW"), Blosum62(), 10, 2);
  EXPECT_EQ(summary.queryStart, 0);
  EXPECT_EQ(summary.targetEnd, 0);
  EXPECT_EQ(summary.length, 0);
  // A plain identities / length would be 0.0 / 0 here, a NaN, which compares unequal to 0.0; the
  // empty case needs its own path.
  EXPECT_EQ(summary.identity, 0.0);
  EXPECT_EQ(summary.cigar, "");
  EXPECT_EQ(summary.score, 0);
}

// Adjacent runs of the two kinds each pay their opening, in either order;
// a run of L gaps costs open + L*ext.
struct ScoreCase {
  const char* name;
  std::vector<AlignedColumn> columns;
  long score;
};

// The columns as (first,second) pairs, -1 for a gap.
std::string ShownColumns(const std::vector<AlignedColumn>& columns) {
  std::string text;
  for (const AlignedColumn& c : columns)
    text += "(" + std::to_string(c.first) + "," + std::to_string(c.second) + ")";
  // An empty list gets words of its own, so that a failure message for the case without columns
  // does not show a blank.
  return text.empty() ? "no columns" : text;
}

// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// ScoreCase; a failing case then prints its columns and expected score.
void PrintTo(const ScoreCase& entry, std::ostream* out) {
  *out << entry.name << ": " << ShownColumns(entry.columns) << " scores " << entry.score;
}

class RecomputedScore : public testing::TestWithParam<ScoreCase> {};

TEST_P(RecomputedScore, ChargesEveryRun) {
  // +5 equal letters, -4 different; open 11, ext 1.
  ScoreMatrix matrix(proteinAlphabet, proteinAlphabet);
  for (int a = 0; a < proteinAlphabet.Size(); ++a)
    for (int b = 0; b < proteinAlphabet.Size(); ++b) matrix[a][b] = a == b ? 5 : -4;
  // Both sequences are all A, so every pair scores 5 whatever its indices, and the cases differ
  // only in their gap runs. A run of two costs 11 + 2*1 = 13, whereas two runs of one cost 12
  // each, 24 together.
  EXPECT_EQ(AlignmentScore(GetParam().columns, Protein("AAAAAA"), Protein("AAAAAA"), matrix, 11, 1),
            GetParam().score);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, RecomputedScore,
    testing::Values(ScoreCase{"PairsOnly", {{0, 0}, {1, 1}}, 10},
                    ScoreCase{"OneVerticalRunOfTwo", {{0, 0}, {1, -1}, {2, -1}, {3, 1}}, 10 - 13},
                    ScoreCase{"VerticalThenHorizontal", {{0, 0}, {1, -1}, {-1, 1}, {2, 2}}, 10 - 24},
                    ScoreCase{"HorizontalThenVertical", {{0, 0}, {-1, 1}, {1, -1}, {2, 2}}, 10 - 24},
                    ScoreCase{"TwoRunsSplitByAPair", {{0, 0}, {1, -1}, {2, 1}, {3, -1}, {4, 2}}, 15 - 24},
                    ScoreCase{"Empty", {}, 0}),
    [](const testing::TestParamInfo<ScoreCase>& entry) { return std::string(entry.param.name); });

TEST(AlignmentScore, SumsIn64BitsUnderPenaltiesAtTheEndsOfInt) {
  ScoreMatrix matrix(proteinAlphabet, proteinAlphabet);
  const std::vector<AlignedColumn> columns = {{0, 0}, {1, -1}, {2, -1}, {3, 1}};
  // The matrix is left as constructed and its pairs must add 0. The single run of two gaps costs
  // INT_MIN + 2*INT_MIN, so the score is +6442450944, beyond 32 bits; the L suffix keeps the
  // expected product from overflowing int as well.
  EXPECT_EQ(AlignmentScore(columns, Protein("AAAA"), Protein("AA"), matrix, INT_MIN, INT_MIN), -3L * INT_MIN);
}

struct BadCase {
  const char* name;
  std::vector<AlignedColumn> columns;
};

void PrintTo(const BadCase& entry, std::ostream* out) {
  *out << entry.name << ": " << ShownColumns(entry.columns);
}

class InvalidColumnList : public testing::TestWithParam<BadCase> {};

TEST_P(InvalidColumnList, Throws) {
  // With three letters on each side the valid indices are 0 to 2, and -1 alone marks a gap. Both
  // entry points must refuse the same lists.
  EXPECT_THROW(AlignmentScore(GetParam().columns, Protein("AAA"), Protein("AAA"), Blosum62(), 1, 1),
               InvalidColumns);
  EXPECT_THROW(SummarizeAlignment({0, GetParam().columns}, Protein("AAA"), Protein("AAA"), Blosum62(), 1, 1),
               InvalidColumns);
}

INSTANTIATE_TEST_SUITE_P(
    Bad, InvalidColumnList,
    testing::Values(BadCase{"TwoGaps", {{0, 0}, {-1, -1}}}, BadCase{"PastTheEnd", {{2, 2}, {3, -1}}},
                    BadCase{"BelowMinusOne", {{-2, 0}}}, BadCase{"SkipsALetter", {{0, 0}, {2, 1}}},
                    BadCase{"GoesBack", {{1, 1}, {0, 2}}}),
    [](const testing::TestParamInfo<BadCase>& entry) { return std::string(entry.param.name); });

TEST(InvalidColumns, NamesTheColumns) {
  try {
    AlignmentScore({{0, 0}, {2, 1}}, Protein("AAA"), Protein("AAA"), Blosum62(), 1, 1);
    // Reached only if nothing was thrown; without it the test would pass with the message never
    // compared.
    FAIL();
  } catch (const InvalidColumns& error) {
    EXPECT_EQ(error.Message(), "Alignment column 1 (2, 1) does not follow column 0 (0, 0)");
  }
}

TEST(Cigar, RunLengths) {
  // Cigar receives no sequences, so the runs follow from the indices alone: three pairs, one gap
  // in the second sequence, two in the first, one pair.
  EXPECT_EQ(Cigar({{0, 0}, {1, 1}, {2, 2}, {3, -1}, {-1, 3}, {-1, 4}, {4, 5}}), "3M1I2D1M");
  EXPECT_EQ(Cigar({}), "");
}

TEST(FormatAlignment, OneBlockWithNamesOfDifferentWidths) {
  const ScoreMatrix matrix = Blosum62();
  const ProteinSequence first = Protein("HEAGW"), second = Protein("HASCW");
  // The names are padded to the 10 characters of the longer one and positions take one digit, so
  // the middle line starts with 10 + 1 + 1 + 1 = 13 blanks. G-S scores 0 and is left unmarked.
  EXPECT_EQ(FormatAlignment(HandAlignment(), first, second, matrix, "first", "second_seq"),
            "first      1 HEAG-W 5\n"
            "             | |  |\n"
            "second_seq 1 H-ASCW 5\n");
}

// 130 letters of the first sequence against 2 of the second: the middle block
// holds no residue of the second one, whose line repeats the last position.
TEST(FormatAlignment, BlocksOfSixtyAndAGapOnlyLine) {
  const ScoreMatrix matrix = Blosum62();
  const ProteinSequence first = Protein(std::string(130, 'W')), second = Protein("WS");
  Alignment alignment{0, {{0, 0}}};
  // Adds 128 gap columns, for letters 1 to 128; with a pair at each end that makes 130 columns,
  // split into blocks of 60, 60 and 10.
  for (std::int32_t i = 1; i < 129; ++i) alignment.columns.push_back({i, -1});
  alignment.columns.push_back({129, 1});
  const std::string text = FormatAlignment(alignment, first, second, matrix, "a", "b");
  // The largest position, 130, makes every position three wide, so the middle lines start with 1 +
  // 1 + 3 + 1 = 6 blanks. In the last block S is residue 2 and the line's only letter, hence 2 at
  // both ends; W-S scores below 0, and its blank mark is still written.
  const std::string expected = "a   1 " + std::string(60, 'W') + "  60\n" + "      |" + std::string(59, ' ') +
                               "\n" + "b   1 W" + std::string(59, '-') + "   1\n" + "\n" + "a  61 " +
                               std::string(60, 'W') + " 120\n" + "      " + std::string(60, ' ') + "\n" +
                               "b   1 " + std::string(60, '-') + "   1\n" + "\n" + "a 121 " +
                               std::string(10, 'W') + " 130\n" + "      " + std::string(9, ' ') + " \n" +
                               "b   2 " + std::string(9, '-') + "S   2\n";
  EXPECT_EQ(text, expected);
}

TEST(FormatAlignment, EmptyAlignmentGivesNoText) {
  EXPECT_EQ(FormatAlignment(Alignment{}, Protein("A"), Protein("A"), Blosum62(), "a", "b"), "");
}

}  // namespace
