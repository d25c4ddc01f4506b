#include "align/optimal/smith_waterman.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "align/local_alignment_oracle.h"
#include "proteinmatrix/protein_matrix.h"
#include "seqtools/sequence_testing.h"

namespace {

using Cells = std::vector<std::vector<DynCell<int>>>;

ScoreMatrix Catalogue(const std::string& name) {
  ScoreMatrix matrix(proteinAlphabet, proteinAlphabet);
  EXPECT_TRUE(GetProteinMatrix(name, matrix)) << name;
  return matrix;
}

// +5 for equal letters, -4 for different ones: the matrix of the hand examples.
ScoreMatrix MatchMismatch() {
  ScoreMatrix matrix(proteinAlphabet, proteinAlphabet);
  for (int a = 0; a < proteinAlphabet.Size(); ++a)
    for (int b = 0; b < proteinAlphabet.Size(); ++b) matrix[a][b] = a == b ? 5 : -4;
  return matrix;
}

// Not symmetric, so that a row/column mix-up in a kernel shows.
ScoreMatrix RandomAsymmetric(unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> score(-6, 6);
  ScoreMatrix matrix(proteinAlphabet, proteinAlphabet);
  for (int a = 0; a < proteinAlphabet.Size(); ++a)
    for (int b = 0; b < proteinAlphabet.Size(); ++b) matrix[a][b] = score(random);
  return matrix;
}

// ---------------------------------------------------------------------------
// Brute force: every alignment enumerated by the shared oracle.

struct Penalties {
  int open, ext;
};

const Penalties oraclePenalties[] = {{11, 1},
                                     {0, 0},
                                     {0, 3},
                                     {3, 0},
                                     {1, 1},
                                     {2, 5},
                                     {-2, 1},
                                     {1000000000, 1000000000},
                                     {INT_MAX, INT_MAX},
                                     {INT_MAX, 0},
                                     {0, INT_MAX}};

std::string RandomLetters(std::mt19937& random, const std::string& letters, std::size_t length) {
  std::uniform_int_distribution<std::size_t> pick(0, letters.size() - 1);
  std::string text;
  for (std::size_t k = 0; k < length; ++k) text += letters[pick(random)];
  return text;
}

struct OracleCase {
  const char* matrix;  // a catalogue name, or "asymmetric"
  const char* letters;
};

void PrintTo(const OracleCase& entry, std::ostream* out) {
  *out << entry.matrix << " over " << entry.letters;
}

class BruteForce : public testing::TestWithParam<OracleCase> {};

// Random pairs of one to six letters from a few letters, under every penalty
// pair, scored by both kernels and by enumeration.
TEST_P(BruteForce, KernelsEqualTheBestEnumeratedAlignment) {
  const OracleCase& param = GetParam();
  const ScoreMatrix matrix =
      std::string(param.matrix) == "asymmetric" ? RandomAsymmetric(7) : Catalogue(param.matrix);
  const unsigned seed = 20240601;
  std::mt19937 random(seed);
  std::uniform_int_distribution<std::size_t> length(1, 6);
  Cells cells;
  for (int trial = 0; trial < 40; ++trial) {
    const ProteinSequence first = Protein(RandomLetters(random, param.letters, length(random)));
    const ProteinSequence second = Protein(RandomLetters(random, param.letters, length(random)));
    for (const Penalties& p : oraclePenalties) {
      std::ostringstream where;
      where << "seed " << seed << " trial " << trial << ": " << first << " / " << second << " open " << p.open
            << " ext " << p.ext;
      SCOPED_TRACE(where.str());
      EXPECT_EQ(SmithWaterman(first, second, matrix, p.open, p.ext),
                EnumerateLocalAlignments(first, second, matrix, p.open, p.ext).best);
      const std::int64_t global = BestGlobalScore(first, second, matrix, p.open, p.ext);
      if (global >= INT_MIN)
        EXPECT_EQ(NeedlemanWunsch(first, second, matrix, p.open, p.ext, cells), global);
      else
        EXPECT_THROW(NeedlemanWunsch(first, second, matrix, p.open, p.ext, cells), ScoreOutOfRange);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Tiny, BruteForce,
                         testing::Values(OracleCase{"blosum62", "AWCH"}, OracleCase{"pam40cdi", "ARND"},
                                         OracleCase{"identity", "AGX"}, OracleCase{"asymmetric", "ACDEF"},
                                         OracleCase{"blosum62", "W"}),
                         [](const testing::TestParamInfo<OracleCase>& entry) {
                           return std::string(entry.param.matrix) + "_" + entry.param.letters;
                         });

// Every pair of sequences of up to three letters from {A, W}: exhaustive where
// the random cases sample.
TEST(BruteForce, EveryShortPairOfTwoLetters) {
  const ScoreMatrix matrix = RandomAsymmetric(11);
  std::vector<std::string> texts;
  for (std::size_t length = 1; length <= 3; ++length)
    for (unsigned bits = 0; bits < (1u << length); ++bits) {
      std::string text;
      for (std::size_t k = 0; k < length; ++k) text += (bits >> k & 1u) ? 'W' : 'A';
      texts.push_back(text);
    }
  Cells cells;
  for (const std::string& a : texts)
    for (const std::string& b : texts)
      for (const Penalties p : {Penalties{1, 1}, Penalties{0, 2}, Penalties{4, 0}}) {
        SCOPED_TRACE(a + " / " + b + " open " + std::to_string(p.open) + " ext " + std::to_string(p.ext));
        const ProteinSequence first = Protein(a), second = Protein(b);
        EXPECT_EQ(SmithWaterman(first, second, matrix, p.open, p.ext),
                  EnumerateLocalAlignments(first, second, matrix, p.open, p.ext).best);
        EXPECT_EQ(NeedlemanWunsch(first, second, matrix, p.open, p.ext, cells),
                  BestGlobalScore(first, second, matrix, p.open, p.ext));
      }
}

// ---------------------------------------------------------------------------
// Hand-worked cases: +5 / -4, open 11, ext 1.

struct HandCase {
  const char* first;
  const char* second;
  int local;
};

void PrintTo(const HandCase& entry, std::ostream* out) {
  *out << entry.first << " / " << entry.second << " scores " << entry.local;
}

// Case names from the letters, which only letters make up.
std::string HandCaseName(const testing::TestParamInfo<HandCase>& entry) {
  return std::string(entry.param.first) + "_" + entry.param.second;
}

class HandLocal : public testing::TestWithParam<HandCase> {};

TEST_P(HandLocal, SmithWaterman) {
  const HandCase& c = GetParam();
  EXPECT_EQ(SmithWaterman(Protein(c.first), Protein(c.second), MatchMismatch(), 11, 1), c.local);
}

INSTANTIATE_TEST_SUITE_P(
    MatchMismatch, HandLocal,
    testing::Values(HandCase{"GGG", "CCC", 0},                     // no pair scores above 0
                    HandCase{"AAAAAAAAAA", "AAAAAGGAAAAA", 37},    // 50 - (11 + 2)
                    HandCase{"AAAAAAAAAA", "AAAAAGAAAAA", 41},     // 50 - 12
                    HandCase{"AAAAAGGAAAAA", "AAAAAAAAAA", 37},    // the gap on the other side
                    HandCase{"A", "A", 5}, HandCase{"A", "C", 0},  // single letters: max(0, s)
                    HandCase{"CAAC", "GAAG", 10}),
    HandCaseName);

TEST(NeedlemanWunsch, SingleLettersScoreTheirPair) {
  Cells cells;
  EXPECT_EQ(NeedlemanWunsch(Protein("A"), Protein("A"), MatchMismatch(), 11, 1, cells), 5);
  EXPECT_EQ(NeedlemanWunsch(Protein("A"), Protein("C"), MatchMismatch(), 11, 1, cells), -4);
  // Below -2g the two letters are better each against its own gap.
  ScoreMatrix harsh = MatchMismatch();
  harsh[proteinAlphabet.Code('A')][proteinAlphabet.Code('C')] = -30;
  EXPECT_EQ(NeedlemanWunsch(Protein("A"), Protein("C"), harsh, 11, 1, cells), -24);
}

TEST(NeedlemanWunsch, ChargesEndGapsLikeInnerGaps) {
  Cells cells;
  EXPECT_EQ(NeedlemanWunsch(Protein("A"), Protein("AAA"), MatchMismatch(), 11, 1, cells), -8);
  EXPECT_EQ(NeedlemanWunsch(Protein("AAA"), Protein("A"), MatchMismatch(), 11, 1, cells), -8);
}

TEST(NeedlemanWunsch, FillsEveryCellOfATwoByOneTable) {
  Cells cells;
  EXPECT_EQ(NeedlemanWunsch(Protein("AC"), Protein("A"), MatchMismatch(), 11, 1, cells), -7);
  ASSERT_EQ(cells.size(), 2u);
  ASSERT_EQ(cells[0].size(), 1u);
  ASSERT_EQ(cells[1].size(), 1u);
  EXPECT_EQ(cells[0][0].match, 5);
  EXPECT_EQ(cells[0][0].vertical, -1000000);
  EXPECT_EQ(cells[0][0].horizontal, -24);
  EXPECT_EQ(cells[1][0].match, -16);
  EXPECT_EQ(cells[1][0].vertical, -7);
  EXPECT_EQ(cells[1][0].horizontal, -25);
}

TEST(NeedlemanWunsch, ShrinksALargerContainerToTheTable) {
  Cells cells(5, std::vector<DynCell<int>>(7, DynCell<int>{9, 9, 9}));
  NeedlemanWunsch(Protein("ACD"), Protein("AC"), MatchMismatch(), 11, 1, cells);
  ASSERT_EQ(cells.size(), 3u);
  for (const auto& row : cells) EXPECT_EQ(row.size(), 2u);
  EXPECT_EQ(cells[0][0].match, 5);
  EXPECT_EQ(cells[1][1].match, 10);
}

TEST(NeedlemanWunsch, GrowsAShorterContainer) {
  Cells cells(1, std::vector<DynCell<int>>(1));
  NeedlemanWunsch(Protein("ACD"), Protein("ACDE"), MatchMismatch(), 11, 1, cells);
  ASSERT_EQ(cells.size(), 3u);
  for (const auto& row : cells) EXPECT_EQ(row.size(), 4u);
  EXPECT_EQ(cells[2][2].match, 15);
}

// ---------------------------------------------------------------------------
// Empty sequences, alphabets, range.

TEST(EmptySequence, ScoresZeroAndLeavesNoCells) {
  const ScoreMatrix matrix = Catalogue("blosum62");
  const ProteinSequence empty, some = Protein("ACDW");
  EXPECT_EQ(SmithWaterman(empty, some, matrix, 11, 1), 0);
  EXPECT_EQ(SmithWaterman(some, empty, matrix, 11, 1), 0);
  EXPECT_EQ(SmithWaterman(empty, empty, matrix, 11, 1), 0);
  Cells cells(3, std::vector<DynCell<int>>(3));
  EXPECT_EQ(NeedlemanWunsch(empty, some, matrix, 11, 1, cells), 0);
  EXPECT_TRUE(cells.empty());
  cells.assign(2, std::vector<DynCell<int>>(2));
  EXPECT_EQ(NeedlemanWunsch(some, empty, matrix, 11, 1, cells), 0);
  EXPECT_TRUE(cells.empty());
}

TEST(Alphabets, SequencesOverAnotherAlphabetAreRefused) {
  const ScoreMatrix matrix = Catalogue("blosum62");
  Sequence dna(dnaAlphabet);
  dna = "ACGT";
  const ProteinSequence protein = Protein("ACGT");
  Cells cells;
  EXPECT_THROW(SmithWaterman(dna, protein, matrix, 11, 1), Alphabet::MatchError);
  EXPECT_THROW(SmithWaterman(protein, dna, matrix, 11, 1), Alphabet::MatchError);
  EXPECT_THROW(NeedlemanWunsch(dna, protein, matrix, 11, 1, cells), Alphabet::MatchError);
}

// open + ext and unreachable - ext overflow an int here; gaps are simply never
// worth opening, so the scores are the best gapless ones.
TEST(HugePenalties, ForbidGapsWithoutOverflow) {
  const ScoreMatrix matrix = MatchMismatch();
  const ProteinSequence first = Protein("AAAAAAAAAA"), second = Protein("AAAAAGGAAAAA");
  ASSERT_EQ(SmithWaterman(first, second, matrix, 11, 1), 37);  // 50 - (11 + 2)
  for (const Penalties p : {Penalties{INT_MAX, INT_MAX}, Penalties{INT_MAX, 1}, Penalties{1, INT_MAX},
                            Penalties{INT_MAX - 1, 2}}) {
    SCOPED_TRACE(std::to_string(p.open) + " " + std::to_string(p.ext));
    EXPECT_EQ(SmithWaterman(first, second, matrix, p.open, p.ext), 32);  // 8 pairs, 2 mismatches
    Cells cells;
    EXPECT_EQ(NeedlemanWunsch(first, first, matrix, p.open, p.ext, cells), 50);
    // Off the diagonal the values lie below INT_MIN and are stored as INT_MIN.
    EXPECT_EQ(cells[0][9].match, INT_MIN);
    EXPECT_EQ(cells[9][9].match, 50);
  }
}

TEST(HugePenalties, AGlobalScoreBelowIntThrows) {
  Cells cells;
  // 5 - (INT_MAX + 2) still fits; 5 - (INT_MAX + 20) does not.
  EXPECT_EQ(NeedlemanWunsch(Protein("A"), Protein("AAA"), MatchMismatch(), INT_MAX, 1, cells),
            5 - std::int64_t{INT_MAX} - 2);
  EXPECT_THROW(NeedlemanWunsch(Protein("A"), Protein("AAA"), MatchMismatch(), INT_MAX, 10, cells),
               ScoreOutOfRange);
  try {
    NeedlemanWunsch(Protein("A"), Protein("AAA"), MatchMismatch(), INT_MAX, INT_MAX, cells);
    FAIL() << "no exception";
  } catch (const ScoreOutOfRange& error) {
    // 5 - (open + 2 * ext)
    EXPECT_EQ(error.score, 5 - 3 * std::int64_t{INT_MAX});
    EXPECT_EQ(error.Message(), "Alignment score -6442450936 does not fit in an int");
  }
}

// A finite "unreachable" value (-1000000 global, -10000000 local) would win
// these maxima and report the score of no alignment.
TEST(HugePenalties, AnImpossibleStateNeverPassesForAScore) {
  const ScoreMatrix matrix = MatchMismatch();
  Cells cells;
  // A against AAA: the pair and a run of two, 5 - (2000000 + 2).
  EXPECT_EQ(NeedlemanWunsch(Protein("A"), Protein("AAA"), matrix, 2000000, 1, cells), -1999997);
  EXPECT_EQ(cells[0][2].vertical, -1000000);  // still shown as the unreachable value
  // Gaps cost 30000000 - L * 1000000 here: never worth it in 15 letters, but a
  // chain up from -10000000 would pass 0 after eleven rows.
  const ProteinSequence first = Protein("AAAAAAAAAAAAAAA"), second = Protein("AA");
  ASSERT_EQ(EnumerateLocalAlignments(first, second, matrix, 30000000, -1000000).best, 10);
  EXPECT_EQ(SmithWaterman(first, second, matrix, 30000000, -1000000), 10);
  EXPECT_EQ(SmithWaterman(second, first, matrix, 30000000, -1000000), 10);
}

// Negative penalties turn gaps into gains; a run long enough passes INT_MAX.
TEST(HugePenalties, ALocalScoreAboveIntThrows) {
  const ProteinSequence first = Protein("AAAAAA"), second = Protein("AA");
  EXPECT_THROW(SmithWaterman(first, second, MatchMismatch(), 0, INT_MIN), ScoreOutOfRange);
  EXPECT_THROW(SmithWaterman(second, first, MatchMismatch(), INT_MIN, INT_MIN), ScoreOutOfRange);
  // With small negative penalties the scores stay ordinary.
  EXPECT_EQ(SmithWaterman(first, first, MatchMismatch(), -1, -1),
            EnumerateLocalAlignments(first, first, MatchMismatch(), -1, -1).best);
}

// ---------------------------------------------------------------------------
// Properties on real proteins.

// Real records: four globins (two hemoglobin alpha chains, a beta chain, a
// myoglobin, a beta-like chain) and an adenylyl cyclase domain.
const char* const hbaPonpy =  // HBA_PONPY
    "VLSPADKTNVKTAWGKVGAHAGDYGAEALERMFLSFPTTKTYFPHFDLSHGSAQVKDHGKKVADALTNAVAHVDDMPNALSALS"
    "DLHAHKLRVDPVNFKLLSHCLLVTLAAHLPAEFTPAVHASLDKFLASVSTVLTSKYR";
const char* const hbaMacfa =  // HBA_MACFA
    "VLSPADKTNVKAAWGKVGGHAGEYGAEALERMFLSFPTTKTYFPHFDLSHGSAQVKGHGKKVADALTLAVGHVDDMPQALSALS"
    "DLHAHKLRVDPVNFKLLSHCLLVTLAAHLPAEFTPAVHASLDKFLASVSTVLTSKYR";
const char* const hbbMansp =  // HBB_MANSP
    "VHLTPEEKTAVTTLWGKVNVDEVGGEALGRLLVVYPWTQRFFDSFGDLSSPDAVMGNPKVKAHGKKVLGAFSDGLNHLDNLKGT"
    "FAQLSELHCDKLHVDPENFKLLGNVLVCVLAHHFGKEFTPQVQAAYQKVVAGVANALAHKYH";
const char* const mygHorse =  // MYG_HORSE
    "GLSDGEWQQVLNVWGKVEADIAGHGQEVLIRLFTGHPETLEKFDKFKHLKTEAEMKASEDLKKHGTVVLTALGGILKKKGHHEA"
    "ELKPLAQSHATKHKIPIKYLEFISDAIIHVLHSKHPGNFGADAQGAMTKALELFRNDIAAKYKELGFQG";
const char* const hbblRanca =  // HBBL_RANCA
    "VHWTAEEKAVINSVWQKVDVEQDGHEALTRLFIVYPWTQRYFSTFGDLSSPAAIAGNPKVHAHGKKILGAIDNAIHNLDDVKGT"
    "LHDLSEEHANELHVDPENFRRLGEVLIVVLGAKLGKAFSPQVQHVWEKFIAVLVDALSHSYH";
const char* const cyclaseQ9wvi4 =  // Q9WVI4 residues 516-664
    "DDVTMLFSDIVGFTAICAQCTPMQVISMLNELYTRFDHQCGFLDIYKVETIGDAYCVASGLHRKSLCHAKPIALMALKMMELSE"
    "EVLTPDGRPIQMRIGIHSGSVLAGVVGVRMPRYCLFGNNVTLASKFESGSHPRRINISPTTYQLL";

struct RealPair {
  const char* name;
  const char* first;
  const char* second;
  int local;  // BLOSUM62, open 11, ext 1
};

void PrintTo(const RealPair& pair, std::ostream* out) { *out << pair.name << " scores " << pair.local; }

class RealProteins : public testing::TestWithParam<RealPair> {};

// Golden scores; the same pairs given to EMBOSS water (EBLOSUM62, gap open 12,
// gap extend 1 in its open + (L-1)*extend convention) report the same optima.
TEST_P(RealProteins, OptimalLocalScore) {
  const RealPair& pair = GetParam();
  const ScoreMatrix matrix = Catalogue("blosum62");
  const ProteinSequence first = Protein(pair.first), second = Protein(pair.second);
  EXPECT_EQ(SmithWaterman(first, second, matrix, 11, 1), pair.local);
  // A symmetric matrix: swapping the sequences changes nothing.
  EXPECT_EQ(SmithWaterman(second, first, matrix, 11, 1), pair.local);
}

INSTANTIATE_TEST_SUITE_P(Swissprot, RealProteins,
                         testing::Values(RealPair{"hba_ponpy_hba_macfa", hbaPonpy, hbaMacfa, 691},
                                         RealPair{"hba_ponpy_hbb_mansp", hbaPonpy, hbbMansp, 282},
                                         RealPair{"hbb_mansp_myg_horse", hbbMansp, mygHorse, 120},
                                         RealPair{"myg_horse_hbbl_ranca", mygHorse, hbblRanca, 115},
                                         RealPair{"hba_ponpy_cyclase", hbaPonpy, cyclaseQ9wvi4, 34}),
                         [](const testing::TestParamInfo<RealPair>& entry) {
                           return std::string(entry.param.name);
                         });

TEST(RealProteins, GlobalScoreIsSymmetricAndRepeatable) {
  const ScoreMatrix matrix = Catalogue("blosum62");
  const ProteinSequence first = Protein(hbaPonpy), second = Protein(hbbMansp);
  Cells forward, backward;
  const int score = NeedlemanWunsch(first, second, matrix, 11, 1, forward);
  EXPECT_EQ(NeedlemanWunsch(second, first, matrix, 11, 1, backward), score);
  const Cells kept = forward;
  EXPECT_EQ(NeedlemanWunsch(first, second, matrix, 11, 1, forward), score);
  for (std::size_t i = 0; i < kept.size(); ++i)
    for (std::size_t j = 0; j < kept[i].size(); ++j) {
      ASSERT_EQ(forward[i][j].match, kept[i][j].match);
      ASSERT_EQ(forward[i][j].vertical, kept[i][j].vertical);
      ASSERT_EQ(forward[i][j].horizontal, kept[i][j].horizontal);
    }
  // The global score of a pair is never above its local one.
  EXPECT_LE(score, SmithWaterman(first, second, matrix, 11, 1));
}

}  // namespace
