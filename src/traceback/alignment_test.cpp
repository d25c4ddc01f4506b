#include "traceback/alignment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <ostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "align/local_alignment_oracle.h"
#include "align/optimal/smith_waterman.h"
#include "proteinmatrix/protein_matrix.h"
#include "seqtools/sequence_testing.h"
#include "traceback/alignment_summary.h"
#include "traceback/optimal_count_testing.h"

namespace {

ScoreMatrix Catalogue(const std::string& name) {
  ScoreMatrix matrix(proteinAlphabet, proteinAlphabet);
  EXPECT_TRUE(GetProteinMatrix(name, matrix)) << name;
  return matrix;
}

// Not symmetric, so that a row/column mix-up shows; small scores make ties.
ScoreMatrix RandomAsymmetric(unsigned seed, int low, int high) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> score(low, high);
  ScoreMatrix matrix(proteinAlphabet, proteinAlphabet);
  for (int a = 0; a < proteinAlphabet.Size(); ++a)
    for (int b = 0; b < proteinAlphabet.Size(); ++b) matrix[a][b] = score(random);
  return matrix;
}

std::string RandomLetters(std::mt19937& random, const std::string& letters, std::size_t length) {
  std::uniform_int_distribution<std::size_t> pick(0, letters.size() - 1);
  std::string text;
  for (std::size_t k = 0; k < length; ++k) text += letters[pick(random)];
  return text;
}

// A copy of `text` with about one letter in `rate` substituted, deleted or
// followed by an insertion: a related sequence, so alignments are long and
// gapped.
std::string Mutated(std::mt19937& random, const std::string& text, const std::string& letters, int rate) {
  std::uniform_int_distribution<int> event(0, 3 * rate - 1);
  std::uniform_int_distribution<std::size_t> pick(0, letters.size() - 1);
  std::string out;
  for (char letter : text) {
    const int what = event(random);
    if (what == 0) continue;                                  // deletion
    out += what == 1 ? letters[pick(random)] : letter;        // substitution
    if (what == 2) out += RandomLetters(random, letters, 2);  // insertion
  }
  return out.empty() ? text : out;
}

struct Penalties {
  int open, ext;
};

// Ordinary, zero, earning (negative), huge, and at the ends of int.
const Penalties penaltySets[] = {{11, 1},
                                 {0, 0},
                                 {0, 3},
                                 {3, 0},
                                 {1, 1},
                                 {-2, 1},
                                 {2, -1},
                                 {-3, -1},
                                 {-1, 0},
                                 {0, -2},
                                 {5, 2},
                                 {1000000000, 1000000000},
                                 {INT_MAX, INT_MAX},
                                 {INT_MIN, 0},
                                 {-900000000, -900000000}};

std::string Describe(const Sequence& first, const Sequence& second, const Penalties& p) {
  std::ostringstream text;
  text << first << " / " << second << " open " << p.open << " ext " << p.ext;
  return text.str();
}

// ---------------------------------------------------------------------------
// Brute force: every local alignment, column by column (a pair, a letter of
// the first sequence against a gap, or one of the second), starting and
// ending with a pair, a vertical column never directly after a horizontal
// one, enumerated by the shared oracle; then the tie rule applied literally
// to the optimal ones.

enum Kind { pairKind = 0, verticalKind = 1, horizontalKind = 2 };

struct Candidate {
  std::int64_t score;
  std::vector<AlignedColumn> columns;
};

Kind KindOf(const AlignedColumn& column) {
  if (column.first < 0) return horizontalKind;
  return column.second < 0 ? verticalKind : pairKind;
}

// Every nonempty local alignment, with its columns.
std::vector<Candidate> AllLocalAlignments(const Sequence& first, const Sequence& second,
                                          const ScoreMatrix& matrix, Penalties p) {
  std::vector<Candidate> found;
  ForEachLocalAlignment(first, second, matrix, p.open, p.ext,
                        [&](std::int64_t score, const std::vector<OracleColumn>& columns) {
                          Candidate candidate{score, {}};
                          for (const OracleColumn& column : columns)
                            candidate.columns.push_back({column.first, column.second});
                          found.push_back(std::move(candidate));
                        });
  return found;
}

// The tie rule as stated: the best score; the end pair first in row-major
// order; the start pair last in row-major order; then the least reading
// backwards, pair < vertical < horizontal.
Candidate Chosen(const std::vector<Candidate>& all) {
  Candidate chosen{0, {}};
  const auto key = [](const Candidate& c) {
    const AlignedColumn& end = c.columns.back();
    const AlignedColumn& start = c.columns.front();
    std::vector<int> order = {end.first, end.second, -start.first, -start.second};
    for (auto it = c.columns.rbegin(); it != c.columns.rend(); ++it) order.push_back(KindOf(*it));
    return order;
  };
  for (const Candidate& c : all) {
    if (c.score <= 0 || c.score < chosen.score) continue;
    if (c.score > chosen.score || key(c) < key(chosen)) chosen = c;
  }
  return chosen;
}

std::string Shown(const std::vector<AlignedColumn>& columns) {
  std::string text;
  for (const AlignedColumn& c : columns)
    text += "(" + std::to_string(c.first) + "," + std::to_string(c.second) + ")";
  return text;
}

// A workspace whose table holds one cell: every box of more than two rows is
// split, so the halving runs as deep as it can.
AlignmentWorkspace SplittingWorkspace() {
  AlignmentWorkspace workspace;
  workspace.tableCells = 1;
  return workspace;
}

struct OracleCase {
  const char* matrix;  // a catalogue name, or "asymmetric"
  const char* letters;
};

void PrintTo(const OracleCase& entry, std::ostream* out) {
  *out << entry.matrix << " over " << entry.letters;
}

class TieRule : public testing::TestWithParam<OracleCase> {};

// Tiny random pairs under every penalty set: the alignment is exactly the one
// the stated rule picks among all enumerated ones, whether the path comes from
// one table or from halving.
TEST_P(TieRule, PicksTheStatedAlignmentAmongAllEnumerated) {
  const OracleCase& param = GetParam();
  const ScoreMatrix matrix =
      std::string(param.matrix) == "asymmetric" ? RandomAsymmetric(7, -3, 3) : Catalogue(param.matrix);
  const unsigned seed = 20261223;
  std::mt19937 random(seed);
  std::uniform_int_distribution<std::size_t> length(1, 5);
  AlignmentWorkspace splitting = SplittingWorkspace();
  for (int trial = 0; trial < 60; ++trial) {
    const ProteinSequence first = Protein(RandomLetters(random, param.letters, length(random)));
    const ProteinSequence second = Protein(RandomLetters(random, param.letters, length(random)));
    for (const Penalties& p : penaltySets) {
      SCOPED_TRACE("seed " + std::to_string(seed) + " trial " + std::to_string(trial) + ": " +
                   Describe(first, second, p));
      const std::vector<Candidate> all = AllLocalAlignments(first, second, matrix, p);
      const Candidate expected = Chosen(all);
      if (expected.score > INT_MAX) {
        EXPECT_THROW(OptimalLocalAlignment(first, second, matrix, p.open, p.ext), ScoreOutOfRange);
        EXPECT_THROW(SmithWaterman(first, second, matrix, p.open, p.ext), ScoreOutOfRange);
        continue;
      }
      const Alignment alignment = OptimalLocalAlignment(first, second, matrix, p.open, p.ext);
      EXPECT_EQ(alignment.score, expected.score);
      const auto optimal = std::count_if(all.begin(), all.end(), [&](const Candidate& c) {
        return expected.score > 0 && c.score == expected.score;
      });
      EXPECT_EQ(CountOptimal(first, second, matrix, p.open, p.ext), std::min<long>(2, optimal));
      EXPECT_EQ(Shown(alignment.columns), Shown(expected.columns));
      EXPECT_EQ(Shown(OptimalLocalAlignment(first, second, matrix, p.open, p.ext, splitting).columns),
                Shown(expected.columns));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Tiny, TieRule,
                         testing::Values(OracleCase{"blosum62", "AWCH"}, OracleCase{"identity", "AG"},
                                         OracleCase{"asymmetric", "ACDEF"}, OracleCase{"asymmetric", "AC"},
                                         OracleCase{"pam40cdi", "ARND"}),
                         [](const testing::TestParamInfo<OracleCase>& entry) {
                           return std::string(entry.param.matrix) + "_" + entry.param.letters;
                         });

// Hand-made ties, each with the alignment the rule keeps.
struct TieCase {
  const char* name;
  const char* first;
  const char* second;
  int open, ext;
  const char* columns;
};

void PrintTo(const TieCase& entry, std::ostream* out) { *out << entry.first << " / " << entry.second; }

class HandTie : public testing::TestWithParam<TieCase> {};

TEST_P(HandTie, KeepsTheStatedAlignment) {
  const TieCase& c = GetParam();
  ScoreMatrix matrix(proteinAlphabet, proteinAlphabet);  // +1 equal, -1 different
  for (int a = 0; a < proteinAlphabet.Size(); ++a)
    for (int b = 0; b < proteinAlphabet.Size(); ++b) matrix[a][b] = a == b ? 1 : -1;
  const Alignment alignment =
      OptimalLocalAlignment(Protein(c.first), Protein(c.second), matrix, c.open, c.ext);
  EXPECT_EQ(Shown(alignment.columns), c.columns);
}

INSTANTIATE_TEST_SUITE_P(Rule, HandTie,
                         testing::Values(
                             // Two equal pairs score 1 each: the one in the smaller row ends first.
                             TieCase{"SmallestEndRow", "AC", "CA", 5, 5, "(0,1)"},
                             // Same row, two columns: the smaller column.
                             TieCase{"SmallestEndColumn", "A", "AA", 5, 5, "(0,0)"},
                             // Free gaps: A-gap-A ends in row 2, the two plain pairs already in row 1.
                             TieCase{"EarlierEndBeatsGappedAlignment", "AAA", "AA", 0, 0, "(0,0)(1,1)"},
                             // "AWA" / "AA": A, then W against a gap, then A, scores 1 + 0 + 1 with free
                             // gaps; the start A-A alone scores 1, so the gapped one is the optimum.
                             TieCase{"VerticalGap", "AWA", "AA", 0, 0, "(0,0)(1,-1)(2,1)"},
                             // "AA" / "AWA": the same with the gap in the other sequence.
                             TieCase{"HorizontalGap", "AA", "AWA", 0, 0, "(0,0)(-1,1)(1,2)"},
                             // "AWA" / "ACA" under free gaps: a mismatch pair (-1) loses to W and C each
                             // against a gap (0); the vertical run comes first (horizontal may follow it).
                             TieCase{"VerticalThenHorizontal", "AWA", "ACA", 0, 0, "(0,0)(1,-1)(-1,1)(2,2)"},
                             // A prefix scoring 0 (A-A, G-T) before the best part is left out: the
                             // shorter alignment wins.
                             TieCase{"PrefixScoringZeroLeftOut", "AGAA", "ATAA", 5, 5, "(2,2)(3,3)"}),
                         [](const testing::TestParamInfo<TieCase>& entry) {
                           return std::string(entry.param.name);
                         });

// ---------------------------------------------------------------------------
// Properties over larger random and related pairs.

// What every returned alignment must be: scored like SmithWaterman and like
// its own columns, a chain of columns starting and ending with a pair, no
// vertical column directly after a horizontal one, spans matching the CIGAR.
void ExpectWellFormed(const Alignment& alignment, const Sequence& first, const Sequence& second,
                      const ScoreMatrix& matrix, const Penalties& p) {
  EXPECT_EQ(alignment.score, SmithWaterman(first, second, matrix, p.open, p.ext));
  const AlignmentSummary summary = SummarizeAlignment(alignment, first, second, matrix, p.open, p.ext);
  EXPECT_EQ(summary.score, alignment.score);
  if (alignment.columns.empty()) {
    EXPECT_EQ(alignment.score, 0);
    return;
  }
  EXPECT_EQ(KindOf(alignment.columns.front()), pairKind);
  EXPECT_EQ(KindOf(alignment.columns.back()), pairKind);
  for (std::size_t k = 1; k < alignment.columns.size(); ++k)
    EXPECT_FALSE(KindOf(alignment.columns[k - 1]) == horizontalKind &&
                 KindOf(alignment.columns[k]) == verticalKind)
        << "vertical after horizontal at column " << k;
  long firstLetters = 0, secondLetters = 0;
  std::istringstream cigar(summary.cigar);
  long run = 0;
  char op = 0;
  while (cigar >> run >> op) {
    if (op == 'M' || op == 'I') firstLetters += run;
    if (op == 'M' || op == 'D') secondLetters += run;
  }
  EXPECT_EQ(summary.queryEnd - summary.queryStart + 1, firstLetters);
  EXPECT_EQ(summary.targetEnd - summary.targetStart + 1, secondLetters);
  EXPECT_EQ(summary.queryStart, alignment.columns.front().first + 1);
  EXPECT_EQ(summary.targetEnd, alignment.columns.back().second + 1);
}

TEST(OptimalLocalAlignment, RandomAndRelatedPairsUnderEveryPenaltySet) {
  const unsigned seed = 4242;
  std::mt19937 random(seed);
  const std::string letters = "ARNDCQEGHILKMFPSTWYV";
  const ScoreMatrix matrices[] = {Catalogue("blosum62"), RandomAsymmetric(3, -4, 4)};
  std::uniform_int_distribution<std::size_t> length(1, 70);
  AlignmentWorkspace reused, splitting = SplittingWorkspace();
  for (int trial = 0; trial < 24; ++trial) {
    const std::string base = RandomLetters(random, letters, length(random));
    const bool related = trial % 2 == 0;
    const ProteinSequence first = Protein(base);
    const ProteinSequence second =
        Protein(related ? Mutated(random, base, letters, 6) : RandomLetters(random, letters, length(random)));
    for (const ScoreMatrix& matrix : matrices)
      for (const Penalties& p : penaltySets) {
        SCOPED_TRACE("seed " + std::to_string(seed) + " trial " + std::to_string(trial) + ": " +
                     Describe(first, second, p));
        std::int64_t swScore = 0;
        try {
          swScore = SmithWaterman(first, second, matrix, p.open, p.ext);
        } catch (const ScoreOutOfRange&) {
          EXPECT_THROW(OptimalLocalAlignment(first, second, matrix, p.open, p.ext), ScoreOutOfRange);
          continue;
        }
        const Alignment alignment = OptimalLocalAlignment(first, second, matrix, p.open, p.ext, reused);
        EXPECT_EQ(alignment.score, swScore);
        ExpectWellFormed(alignment, first, second, matrix, p);
        // Halving to the end gives the very same columns as one table.
        EXPECT_EQ(Shown(OptimalLocalAlignment(first, second, matrix, p.open, p.ext, splitting).columns),
                  Shown(alignment.columns));
      }
  }
}

// Two related sequences of 1500 letters: a path over many levels of halving,
// the same as the one-table path.
TEST(OptimalLocalAlignment, LongRelatedPairHalvesToTheTablePath) {
  std::mt19937 random(77);
  const std::string letters = "ARNDCQEGHILKMFPSTWYV";
  const std::string base = RandomLetters(random, letters, 1500);
  const ProteinSequence first = Protein(base), second = Protein(Mutated(random, base, letters, 8));
  const ScoreMatrix matrix = Catalogue("blosum62");
  AlignmentWorkspace small;
  small.tableCells = 64;
  const Alignment table = OptimalLocalAlignment(first, second, matrix, 11, 1);
  const Alignment halved = OptimalLocalAlignment(first, second, matrix, 11, 1, small);
  ExpectWellFormed(halved, first, second, matrix, {11, 1});
  EXPECT_GT(halved.columns.size(), 1000u);
  EXPECT_EQ(Shown(halved.columns), Shown(table.columns));
}

TEST(OptimalLocalAlignment, EmptyWhenNothingScoresAboveZero) {
  const ScoreMatrix matrix = Catalogue("blosum62");
  EXPECT_TRUE(OptimalLocalAlignment(Protein("W"), Protein("P"), matrix, 11, 1).columns.empty());
  EXPECT_TRUE(OptimalLocalAlignment(Protein(""), Protein("WW"), matrix, 11, 1).columns.empty());
  EXPECT_TRUE(OptimalLocalAlignment(Protein("WW"), Protein(""), matrix, 11, 1).columns.empty());
  EXPECT_EQ(OptimalLocalAlignment(Protein("W"), Protein("P"), matrix, 11, 1).score, 0);
}

// Gaps that earn still sit between pairs: with ext -5 the best alignment runs
// from the first pair to the last through as many gaps as the model allows.
TEST(OptimalLocalAlignment, EarningGapsStayBetweenPairs) {
  const ScoreMatrix matrix = Catalogue("blosum62");
  const ProteinSequence first = Protein("WAAAW"), second = Protein("WCCW");
  const Alignment alignment = OptimalLocalAlignment(first, second, matrix, 0, -5);
  ExpectWellFormed(alignment, first, second, matrix, {0, -5});
  EXPECT_EQ(Shown(alignment.columns), "(0,0)(1,-1)(2,-1)(3,-1)(-1,1)(-1,2)(4,3)");
  EXPECT_EQ(alignment.score, 11 + 15 + 10 + 11);
}

TEST(OptimalLocalAlignment, RefusesAMatrixOverAnotherAlphabet) {
  ScoreMatrix dnaMatrix(dnaAlphabet, dnaAlphabet);
  EXPECT_THROW(OptimalLocalAlignment(Protein("A"), Protein("A"), dnaMatrix, 1, 1), Alphabet::MatchError);
}

TEST(OptimalLocalAlignment, RepeatedCallsWithOneWorkspaceAgree) {
  const ScoreMatrix matrix = Catalogue("blosum62");
  const ProteinSequence a = Protein("HEAGAWGHEEPAWHEAE"), b = Protein("PAWHEAEHEAGAWGHEE");
  AlignmentWorkspace workspace;
  const Alignment once = OptimalLocalAlignment(a, b, matrix, 11, 1, workspace);
  OptimalLocalAlignment(Protein("WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW"), a, matrix, 0, 0, workspace);
  const Alignment again = OptimalLocalAlignment(a, b, matrix, 11, 1, workspace);
  EXPECT_EQ(Shown(once.columns), Shown(again.columns));
  EXPECT_EQ(once.score, again.score);
}

}  // namespace
