/*
 * Checks the built-in matrices against data kept apart from them: checksums read from a file,
 * values written out in the tests, and the rules that some tables follow. Load fetches a table by
 * name through GetProteinMatrix; single pairs are then read by letter through Score, and loops
 * over the codes cover whole tables. ProteinMatrixNames drives the tests that go through the
 * entire catalogue, so a separate test pins that list. Other tests cover refused names and
 * alphabets, with 77 as the preset that shows whether a lookup wrote anything. Each test loads its
 * own matrices, so their order does not matter.
 */
#include "proteinmatrix/protein_matrix.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

// Also the row stride of the position weights in the checksum test, so it must equal the side of
// the tables the checksums describe.
constexpr int size = 24;
// The code of '-', last in proteinAlphabet. A loop that stops below it covers the 23 letters
// without the gap.
constexpr int gap = 23;

// An unknown name is reported as a failure but does not stop the test, so later comparisons in the
// same test may fail as well.
ScoreMatrix Load(const std::string& name) {
  ScoreMatrix matrix(proteinAlphabet, proteinAlphabet);
  EXPECT_TRUE(GetProteinMatrix(name, matrix)) << name;
  return matrix;
}

// Takes letters, so that a wrong code order in a table shows as a wrong score for a named pair.
int Score(const ScoreMatrix& matrix, char row, char column) {
  return matrix[proteinAlphabet.Code(row)][proteinAlphabet.Code(column)];
}

// Every element set to `value`, so that an untouched matrix is recognisable.
ScoreMatrix Filled(int value) {
  ScoreMatrix matrix(proteinAlphabet, proteinAlphabet);
  for (int a = 0; a < size; ++a)
    for (int b = 0; b < size; ++b) matrix[a][b] = value;
  return matrix;
}

// Exact equality of all 24 rows; the alphabets are not compared.
bool SameElements(const ScoreMatrix& left, const ScoreMatrix& right) {
  for (int a = 0; a < size; ++a)
    if (left[a].values != right[a].values) return false;
  return true;
}

TEST(ProteinMatrixNames, AreTheSeventySixInComparisonOrder) {
  // The names stand in byte order, not by number: pam100 comes before pam20, and pam400 before
  // pam40cdi because digits sort before letters. Comparing the whole vector also catches an added,
  // lost or repeated name.
  const std::vector<std::string> expected = {
      "blosum100", "blosum30",  "blosum35", "blosum40",  "blosum45", "blosum50",  "blosum55", "blosum60",
      "blosum62",  "blosum65",  "blosum70", "blosum75",  "blosum80", "blosum85",  "blosum90", "blosumn",
      "dayhoff",   "gonnet",    "identity", "match",     "pam10",    "pam100",    "pam110",   "pam120",
      "pam120cdi", "pam130",    "pam140",   "pam150",    "pam160",   "pam160cdi", "pam170",   "pam180",
      "pam190",    "pam20",     "pam200",   "pam200cdi", "pam210",   "pam220",    "pam230",   "pam240",
      "pam250",    "pam250cdi", "pam260",   "pam270",    "pam280",   "pam290",    "pam30",    "pam300",
      "pam310",    "pam320",    "pam330",   "pam340",    "pam350",   "pam360",    "pam370",   "pam380",
      "pam390",    "pam40",     "pam400",   "pam40cdi",  "pam410",   "pam420",    "pam430",   "pam440",
      "pam450",    "pam460",    "pam470",   "pam480",    "pam490",   "pam50",     "pam500",   "pam60",
      "pam70",     "pam80",     "pam80cdi", "pam90"};
  EXPECT_EQ(ProteinMatrixNames(), expected);
}

// The published sum of all 576 entries and the position-weighted sum
// (24a + b + 1) * M[a][b] of every table: a wrong letter order, a lost row or
// a mistyped value changes at least one of them.
TEST(ProteinMatrixCatalogue, ReproducesEveryPublishedChecksum) {
  std::ifstream file(VELLICOR_MATRIX_DATA "/CHECKSUMS.tsv");
  // Stops here if the file is missing; otherwise the read loop would end at once and only the
  // count below would fail.
  ASSERT_TRUE(file) << VELLICOR_MATRIX_DATA "/CHECKSUMS.tsv";
  std::map<std::string, std::pair<std::int64_t, std::int64_t>> published;
  std::string line;
  while (std::getline(file, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string name;
    std::int64_t total = 0, weighted = 0;
    // A line with a missing or non-numeric field makes the extraction fail and stops the test,
    // showing the line.
    ASSERT_TRUE(fields >> name >> total >> weighted) << line;
    published[name] = {total, weighted};
  }
  // A name listed twice overwrites its first entry in the map, so it shows here as a count below
  // 76.
  ASSERT_EQ(published.size(), 76u);
  for (const std::string& name : ProteinMatrixNames()) {
    SCOPED_TRACE(name);
    // Has to come before published[name] is used: operator[] would insert a missing name with two
    // zero sums, hiding that it was never published.
    ASSERT_EQ(published.count(name), 1u);
    const ScoreMatrix matrix = Load(name);
    std::int64_t total = 0, weighted = 0;
    for (int a = 0; a < size; ++a)
      for (int b = 0; b < size; ++b) {
        total += matrix[a][b];
        // The weight is the entry's position counted from 1, up to 576. Two swapped entries keep
        // the plain total but change this sum: [0][1] weighs 2 and [1][0] weighs 24 + 1 = 25. The
        // weight is widened first, so the product is computed in 64 bits.
        weighted += std::int64_t{size * a + b + 1} * matrix[a][b];
      }
    EXPECT_EQ(total, published[name].first);
    EXPECT_EQ(weighted, published[name].second);
  }
}

TEST(ProteinMatrixCatalogue, EveryTableIsSymmetricWithAZeroGapRowAndColumn) {
  for (const std::string& name : ProteinMatrixNames()) {
    SCOPED_TRACE(name);
    const ScoreMatrix matrix = Load(name);
    for (int a = 0; a < size; ++a) {
      EXPECT_EQ(matrix[a][gap], 0) << "row " << a;
      EXPECT_EQ(matrix[gap][a], 0) << "column " << a;
      // Going only below the diagonal visits each of the 276 pairs once; the diagonal is its own
      // mirror image.
      for (int b = 0; b < a; ++b) EXPECT_EQ(matrix[a][b], matrix[b][a]) << a << ", " << b;
    }
  }
}

// What one published table should hold: the scores A-A, C-C, W-W, X-X and A-W, then the sum of all
// 576 entries. `name` is both the lookup key and the test's name.
struct TellingValues {
  const char* name;
  int aa, cc, ww, xx, aw, sum;
};

// Googletest finds this through the argument's namespace and prints the name for a failing case;
// without it the struct would appear as raw bytes.
void PrintTo(const TellingValues& values, std::ostream* out) { *out << values.name; }

class CatalogueTellingValues : public testing::TestWithParam<TellingValues> {};

// The five scores point to the letters that are wrong, while the sum also covers entries that none
// of them touches.
TEST_P(CatalogueTellingValues, MatchPublishedTable) {
  const TellingValues& expected = GetParam();
  const ScoreMatrix matrix = Load(expected.name);
  EXPECT_EQ(Score(matrix, 'A', 'A'), expected.aa);
  EXPECT_EQ(Score(matrix, 'C', 'C'), expected.cc);
  EXPECT_EQ(Score(matrix, 'W', 'W'), expected.ww);
  EXPECT_EQ(Score(matrix, 'X', 'X'), expected.xx);
  EXPECT_EQ(Score(matrix, 'A', 'W'), expected.aw);
  int sum = 0;
  // The gap's row and column are included; they are zero in every catalogue table, so they do not
  // change the sum.
  for (int a = 0; a < size; ++a)
    for (int b = 0; b < size; ++b) sum += matrix[a][b];
  EXPECT_EQ(sum, expected.sum);
}

// Read the values in the order of the fields: for blosum62, A-A is 4, C-C 9, W-W 11, X-X -1, A-W
// -3, and the whole table adds up to -543.
INSTANTIATE_TEST_SUITE_P(
    Published, CatalogueTellingValues,
    testing::Values(
        TellingValues{"blosum30", 4, 17, 20, -1, -5, -350},
        TellingValues{"blosum45", 5, 12, 15, -1, -2, -460}, TellingValues{"blosum62", 4, 9, 11, -1, -3, -543},
        TellingValues{"blosum80", 7, 13, 16, -2, -5, -1205},
        TellingValues{"blosum100", 8, 14, 17, -3, -6, -1761},
        TellingValues{"blosumn", 6, 9, 11, -2, -4, -1232}, TellingValues{"pam10", 7, 10, 13, -8, -20, -4693},
        TellingValues{"pam30", 6, 10, 13, -5, -13, -2897}, TellingValues{"pam70", 5, 9, 13, -3, -9, -1635},
        TellingValues{"pam120", 3, 9, 12, -2, -7, -994}, TellingValues{"pam250", 2, 12, 17, -1, -6, -565},
        TellingValues{"pam500", 1, 22, 34, 0, -6, -338},
        TellingValues{"pam40cdi", 28, 47, 64, -21, -59, -12229},
        TellingValues{"pam250cdi", 6, 40, 57, -3, -19, -1874},
        TellingValues{"dayhoff", 2, 12, 17, -1, -6, -573}, TellingValues{"gonnet", 2, 12, 14, -1, -4, -324}),
    [](const testing::TestParamInfo<TellingValues>& entry) { return std::string(entry.param.name); });

TEST(ProteinMatrixCatalogue, Blosum62DiagonalAndSamples) {
  const ScoreMatrix matrix = Load("blosum62");
  // 23 values in code order, for A up to X, which is why the loop stops before the gap. W has code
  // 17, and its 11 is the largest.
  const std::vector<int> diagonal = {4, 5, 6, 6, 9, 5, 5, 6, 8, 4, 4, 5, 5, 6, 7, 4, 5, 11, 7, 4, 4, 4, -1};
  for (int a = 0; a < gap; ++a) EXPECT_EQ(matrix[a][a], diagonal[a]) << proteinAlphabet.Letter(a);
  EXPECT_EQ(Score(matrix, 'W', 'W'), 11);
  EXPECT_EQ(Score(matrix, 'A', 'R'), -1);
  EXPECT_EQ(Score(matrix, 'a', 'r'), -1);  // lower case is the same letter
  EXPECT_EQ(Score(matrix, 'A', '-'), 0);
}

// Takes pam250, changes the four pairs, and expects dayhoff exactly, which proves that nothing
// else differs. Each pair is one lower and counts twice by symmetry, 8 in all, in line with the
// published sums -565 and -573 above.
TEST(ProteinMatrixCatalogue, DayhoffIsPam250ButForFourPairs) {
  const ScoreMatrix dayhoff = Load("dayhoff"), pam250 = Load("pam250");
  struct Difference {
    char row, column;
    int dayhoff, pam250;
  };
  const Difference differences[] = {
      {'A', 'F', -4, -3}, {'N', 'F', -4, -3}, {'N', 'P', -1, 0}, {'G', 'P', -1, 0}};
  ScoreMatrix patched = pam250;
  for (const Difference& d : differences) {
    // Both tables are checked in both directions before patching, so a failure names the pair and
    // the table, which the comparison of whole matrices cannot do.
    EXPECT_EQ(Score(pam250, d.row, d.column), d.pam250);
    EXPECT_EQ(Score(pam250, d.column, d.row), d.pam250);
    EXPECT_EQ(Score(dayhoff, d.row, d.column), d.dayhoff);
    EXPECT_EQ(Score(dayhoff, d.column, d.row), d.dayhoff);
    const int row = proteinAlphabet.Code(d.row), column = proteinAlphabet.Code(d.column);
    // Writes both mirror entries; patching only one would leave the copy unsymmetric and unequal
    // to dayhoff.
    patched[row][column] = patched[column][row] = d.dayhoff;
  }
  EXPECT_TRUE(SameElements(patched, dayhoff));
}

TEST(ProteinMatrixCatalogue, GonnetHasZeroRowsAndColumnsForBAndZ) {
  const ScoreMatrix matrix = Load("gonnet");
  // Runs over all 24 codes, so B-B, Z-Z and B-Z must be zero as well, unlike in blosum62, where
  // B-B is 4.
  for (char letter : {'B', 'Z'})
    for (int other = 0; other < size; ++other) {
      EXPECT_EQ(matrix[proteinAlphabet.Code(letter)][other], 0) << letter << " row " << other;
      EXPECT_EQ(matrix[other][proteinAlphabet.Code(letter)], 0) << letter << " column " << other;
    }
  EXPECT_EQ(Score(matrix, 'C', 'C'), 12);  // the file's letter order starts with C
  EXPECT_EQ(Score(matrix, 'C', 'S'), 0);
  EXPECT_EQ(Score(matrix, 'P', 'P'), 8);
}

// A table that follows from a rule, with the score it gives two different letters.
struct RuleCase {
  const char* name;
  int mismatch;
};

// Shows the mismatch next to the name, since the expected entries depend on it.
void PrintTo(const RuleCase& c, std::ostream* out) { *out << c.name << ", mismatch " << c.mismatch; }

class RuleMatrix : public testing::TestWithParam<RuleCase> {};

// 1 on the diagonal of A..Z (codes 0..21), 0 for X-X, `mismatch` between two
// different letters of A..X, 0 in the gap's row and column.
TEST_P(RuleMatrix, FollowsItsRule) {
  const ScoreMatrix matrix = Load(GetParam().name);
  const int mismatch = GetParam().mismatch;
  const int x = proteinAlphabet.Code('X');
  for (int a = 0; a < size; ++a)
    for (int b = 0; b < size; ++b) {
      // The order of the tests matters. The gap comes first, or A with '-' would count as a
      // mismatch; then unequal letters, so X with A gets `mismatch`; only then is X-X told apart
      // from the other equal pairs. For identity this gives A-R -10000, X-X 0 and B-B 1.
      const int expected = (a == gap || b == gap) ? 0 : a != b ? mismatch : a == x ? 0 : 1;
      EXPECT_EQ(matrix[a][b], expected) << a << ", " << b;
    }
  // These four repeat one case of each branch by letter, independent of the codes used in the
  // loop.
  EXPECT_EQ(Score(matrix, 'A', 'R'), mismatch);
  EXPECT_EQ(Score(matrix, 'B', 'B'), 1);
  EXPECT_EQ(Score(matrix, 'X', 'X'), 0);
  EXPECT_EQ(Score(matrix, 'A', '-'), 0);
}

// Both tables share the diagonal and the gap rule and differ only in the mismatch score.
INSTANTIATE_TEST_SUITE_P(Catalogue, RuleMatrix,
                         testing::Values(RuleCase{"identity", -10000}, RuleCase{"match", -1}),
                         [](const testing::TestParamInfo<RuleCase>& entry) {
                           // The parameter's name is used unchanged, so it must be a valid and
                           // unique googletest name.
                           return std::string(entry.param.name);
                         });

// A case name for a refused name: letters and digits as they are, every other
// byte as _ and its two hex digits (so "blosum62 " and "blosum62\0" differ);
// the empty name is "empty".
std::string NameOfName(const testing::TestParamInfo<std::string>& entry) {
  // Googletest does not accept an empty test name, so the empty string needs a word of its own.
  if (entry.param.empty()) return "empty";
  static const char hex[] = "0123456789ABCDEF";
  std::string name;
  for (const char c : entry.param) {
    // Plain char may be negative, which std::isalnum does not allow and which would also give a
    // wrong index into `hex` after the shift.
    const unsigned char byte = static_cast<unsigned char>(c);
    if (std::isalnum(byte)) {
      name += c;
    } else {
      name += '_';
      // High half first, so a space, byte 0x20, becomes _20 and pam120.cdi becomes pam120_2Ecdi.
      name += hex[byte >> 4];
      name += hex[byte & 15];
    }
  }
  return name;
}

// The parameter is a std::string rather than a C string, so that a name can hold a zero byte.
class UnknownName : public testing::TestWithParam<std::string> {};

TEST_P(UnknownName, IsRefusedAndLeavesTheMatrixUntouched) {
  ScoreMatrix matrix = Filled(77);
  EXPECT_FALSE(GetProteinMatrix(GetParam(), matrix));
  // Equality with a second matrix of 77s shows that not one entry was written before the name was
  // refused.
  EXPECT_TRUE(SameElements(matrix, Filled(77)));
  EXPECT_FALSE(HasProteinMatrix(GetParam()));
}

// The listing and the lookup must agree, so a name taken from the list can be used without
// handling a refusal.
TEST(ProteinMatrixCatalogue, HasEveryNameItLists) {
  for (const std::string& name : ProteinMatrixNames()) EXPECT_TRUE(HasProteinMatrix(name)) << name;
}

// The names stray from a real one by case, a blank, a dot or a path. blosum6 and blosum620 are one
// character shorter and longer than blosum62, so a lookup that compared only a common prefix would
// fail. The length 9 keeps the zero byte in the string; without it the constructor would stop at
// blosum62 and the name would be found.
INSTANTIATE_TEST_SUITE_P(Catalogue, UnknownName,
                         testing::Values("BLOSUM62", "Blosum62", "blosum62 ", " blosum62", "pam120.cdi",
                                         "PAM40.cdi", "blosum95", "pam510", "pam", "",
                                         std::string("blosum62\0", 9), "data/BLOSUM62",
                                         "/usr/share/matrices/blosum62", "blosum6", "blosum620"),
                         NameOfName);

TEST(ProteinMatrixCatalogue, CdiNamesHaveNoDot) {
  // The same matrix serves both calls, since only the returned values matter here.
  ScoreMatrix matrix(proteinAlphabet, proteinAlphabet);
  EXPECT_TRUE(GetProteinMatrix("pam120cdi", matrix));
  EXPECT_FALSE(GetProteinMatrix("pam120.cdi", matrix));
}

TEST(ProteinMatrixCatalogue, AFailedLookupKeepsThePreviousTable) {
  ScoreMatrix matrix(proteinAlphabet, proteinAlphabet);
  ASSERT_TRUE(GetProteinMatrix("pam250", matrix));
  EXPECT_FALSE(GetProteinMatrix("nosuchmatrix", matrix));
  // Compares with a fresh copy of pam250, so clearing the matrix on failure would be noticed as
  // well as a partial write.
  EXPECT_TRUE(SameElements(matrix, Load("pam250")));
}

TEST(ProteinMatrixCatalogue, OverwritesEveryElement) {
  // The freshly loaded matrix it is compared with starts without the 77s, so an entry that
  // GetProteinMatrix skipped would differ between the two.
  ScoreMatrix matrix = Filled(77);
  ASSERT_TRUE(GetProteinMatrix("blosum62", matrix));
  EXPECT_TRUE(SameElements(matrix, Load("blosum62")));
}

TEST(ProteinMatrixCatalogue, RefusesAMatrixOverAnotherAlphabet) {
  // Each matrix is wrong on one side only, so the row check and the column check are tested
  // separately. The name is a valid one, which leaves the alphabet as the only reason to throw.
  ScoreMatrix dnaRows(dnaAlphabet, proteinAlphabet), dnaColumns(proteinAlphabet, dnaAlphabet);
  EXPECT_THROW(GetProteinMatrix("blosum62", dnaRows), Alphabet::MatchError);
  EXPECT_THROW(GetProteinMatrix("blosum62", dnaColumns), Alphabet::MatchError);
}

}  // namespace
