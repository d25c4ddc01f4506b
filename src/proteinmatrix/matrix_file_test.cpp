/*
 * Checks that matrix text is read into a 24 x 24 ScoreMatrix and written back without change, and
 * that malformed text is refused with an exact message. Accepted text comes from the published
 * tables on disk, from WriteMatrixFile and from the small tables that Table builds. ReadMatrixFile
 * puts it into a matrix preset to 77, and the result is compared with a catalogue table, another
 * reading or single scores. Refused text is listed in Refusals, largely as Table(required) with
 * one line replaced, and a parameterised test runs each entry and checks that the preset values
 * are still there.
 */
#include "proteinmatrix/matrix_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "proteinmatrix/protein_matrix.h"

namespace {
// The number of codes in proteinAlphabet, so the loops over rows and columns reach the entries of
// B, Z, X and the gap too.
constexpr int size = 24;

// Gives the expected side of the comparisons. EXPECT_TRUE reports an unknown name without
// stopping, since googletest's ASSERT macros need a function that returns void; the matrix is
// returned all the same.
ScoreMatrix Catalogue(const std::string& name) {
  ScoreMatrix matrix(proteinAlphabet, proteinAlphabet);
  EXPECT_TRUE(GetProteinMatrix(name, matrix)) << name;
  return matrix;
}

// Presets all 576 entries to one value. With 77 before a read, an entry the reader skips shows up
// wherever another score is expected.
ScoreMatrix Filled(int value) {
  ScoreMatrix matrix(proteinAlphabet, proteinAlphabet);
  for (int a = 0; a < size; ++a) std::fill(matrix[a].values.begin(), matrix[a].values.end(), value);
  return matrix;
}

// Compares whole rows for exact equality and does not look at the alphabets; both matrices need 24
// rows.
bool Same(const ScoreMatrix& left, const ScoreMatrix& right) {
  for (int a = 0; a < size; ++a) {
    if (left[a].values != right[a].values) return false;
  }
  return true;
}

// Starts from 77 so that the zeros for a missing B, Z or gap have to be written by the reader
// itself. A MatrixFileError passes through to the caller.
ScoreMatrix Read(const std::string& text, const std::string& name = "m.txt") {
  std::istringstream stream(text);
  ScoreMatrix matrix = Filled(77);
  ReadMatrixFile(stream, name, matrix);
  return matrix;
}

// Binary mode keeps line ends as they are on disk, which the byte-for-byte comparison with the
// writer's output needs. A file that does not open gives an empty string.
std::string Slurp(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// The row letter comes first, which matters for the tables here that are not symmetric.
int Score(const ScoreMatrix& matrix, char row, char column) {
  return matrix[proteinAlphabet.Code(row)][proteinAlphabet.Code(column)];
}

// A small valid file over `letters`: row letter r, column c holds 10 * (the
// position of r) + (the position of c) + 1, so that every entry differs.
std::string Table(const std::string& letters) {
  // With `required`, the row of R starts "R 11 12 13": r is 1, so its first value is 10 * 1 + 0 +
  // 1. An entry and its mirror image differ by 9 times the distance between their letters, so
  // swapped rows and columns are caught.
  std::string text = "# a test table\n ";
  for (char letter : letters) text += std::string(" ") + letter;
  text += "\n";
  for (std::size_t r = 0; r < letters.size(); ++r) {
    text += letters[r];
    for (std::size_t c = 0; c < letters.size(); ++c) text += " " + std::to_string(10 * r + c + 1);
    text += "\n";
  }
  return text;
}

const std::string required = "ARNDCQEGHILKMFPSTWYVX";

TEST(MatrixFile, EveryPublishedTableReadsToItsCatalogueTable) {
  // The catalogue's sources, read as files: the catalogue's rules for '*',
  // '-' and missing letters are the file reader's too.
  std::size_t count = 0;
  for (const auto& entry : std::filesystem::directory_iterator(VELLICOR_MATRIX_DATA)) {
    std::string file = entry.path().filename().string();
    if (file == "README.md" || file == "CHECKSUMS.tsv") continue;
    std::string name = file;
    // Turns a file name into a catalogue name, lower case first and then without the dot:
    // PAM120.cdi becomes pam120cdi.
    std::transform(name.begin(), name.end(), name.begin(),
                   [](char c) { return static_cast<char>(std::tolower(c)); });
    // The size test comes first because size() - 4 is unsigned and would wrap on a shorter name.
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".cdi") == 0)
      name.replace(name.size() - 4, 4, "cdi");
    std::ifstream stream(entry.path());
    ScoreMatrix matrix = Filled(77);
    ReadMatrixFile(stream, file, matrix);
    EXPECT_TRUE(Same(matrix, Catalogue(name))) << file;
    ++count;
  }
  // Guards the loop itself: with files missing from the directory, the remaining comparisons would
  // still pass.
  EXPECT_EQ(count, 74u);
}

TEST(MatrixFile, TheOfficialBlosum62ReadsToTheCatalogueTable) {
  std::ifstream stream(VELLICOR_MATRIX_DATA "/BLOSUM62");
  ScoreMatrix matrix = Filled(77);
  ReadMatrixFile(stream, "BLOSUM62", matrix);
  EXPECT_TRUE(Same(matrix, Catalogue("blosum62")));
  EXPECT_EQ(Score(matrix, 'W', 'W'), 11);
  // A nonzero score here shows that the file's own B is used, not the zeros that a file without B
  // gets.
  EXPECT_EQ(Score(matrix, 'B', 'D'), 4);
  EXPECT_EQ(Score(matrix, 'A', '-'), 0);
}

TEST(MatrixFile, TheWrittenBlosum62FixtureReadsBackToTheCatalogueTable) {
  // tests/data/blosum62.mat is WriteMatrixFile of the catalogue's blosum62.
  const std::string fixture = Slurp(VELLICOR_TEST_DATA "/blosum62.mat");
  // Reader and writer are each held to the stored bytes, so an error that cancels out in a round
  // trip still shows. Changing the writer's spacing or the comment text passed below calls for a
  // new fixture.
  EXPECT_TRUE(Same(Read(fixture), Catalogue("blosum62")));
  std::ostringstream written;
  WriteMatrixFile(written, Catalogue("blosum62"), "blosum62 of the built-in catalogue");
  EXPECT_EQ(written.str(), fixture);
}

TEST(MatrixFile, EveryCatalogueTableSurvivesWritingAndReading) {
  for (const std::string& name : ProteinMatrixNames()) {
    std::ostringstream written;
    // Both comment lines need their "# ": a bare second line would be taken for the header and
    // refused at the word "second".
    WriteMatrixFile(written, Catalogue(name), name + "\nsecond comment line");
    EXPECT_TRUE(Same(Read(written.str()), Catalogue(name))) << name;
  }
}

TEST(MatrixFile, AnAsymmetricTableWithAGapRowSurvivesToo) {
  ScoreMatrix matrix(proteinAlphabet, proteinAlphabet);
  for (int a = 0; a < size; ++a) {
    // Off the diagonal every entry differs from its mirror image, by 26 times the distance between
    // the codes, so a transposed table fails. The gap's row and column hold no zeros (they start
    // at -149 and -747), which shows that given gap values are kept.
    for (int b = 0; b < size; ++b) matrix[a][b] = (a * 37 + b * 11) % 2001 - 1000;
  }
  matrix[3][5] = matrixFileBound;
  matrix[5][3] = -matrixFileBound;
  std::ostringstream written;
  WriteMatrixFile(written, matrix, "");
  EXPECT_EQ(written.str()[0], ' ');  // no comment line
  EXPECT_TRUE(Same(Read(written.str()), matrix));
}

TEST(MatrixFile, MissingBZAndGapReadAsZeros) {
  const ScoreMatrix matrix = Read(Table(required));
  EXPECT_EQ(Score(matrix, 'A', 'A'), 1);
  EXPECT_EQ(Score(matrix, 'R', 'A'), 11);
  // X is at position 20 of `required`, so Table gives 10 * 20 + 20 + 1.
  EXPECT_EQ(Score(matrix, 'X', 'X'), 221);
  for (char missing : {'B', 'Z', '-'}) {
    for (char other : std::string("ARNDCQEGHILKMFPSTWYVBZX-")) {
      EXPECT_EQ(Score(matrix, missing, other), 0) << missing << other;
      EXPECT_EQ(Score(matrix, other, missing), 0) << other << missing;
    }
  }
}

TEST(MatrixFile, GivenGapAndExtraLettersAreUsedOrDropped) {
  // '-' given: its values count. '*', J, O, U: read, checked, dropped.
  const std::string letters = "*" + required + "-JOUBZ";
  const ScoreMatrix matrix = Read(Table(letters));
  // Positions count from the leading '*' at 0, and the dropped letters take up places too: '-' is
  // at 22, J, O and U follow, and B is at 26. The gap with itself is thus 10 * 22 + 22 + 1 = 243,
  // and Z-B is 10 * 27 + 26 + 1 = 297.
  const auto at = [&](char letter) { return static_cast<int>(letters.find(letter)); };
  EXPECT_EQ(Score(matrix, '-', '-'), 10 * at('-') + at('-') + 1);
  EXPECT_EQ(Score(matrix, 'A', '-'), 10 * at('A') + at('-') + 1);
  EXPECT_EQ(Score(matrix, 'Z', 'B'), 10 * at('Z') + at('B') + 1);
  EXPECT_EQ(Score(matrix, 'W', 'V'), 10 * at('W') + at('V') + 1);
}

TEST(MatrixFile, CaseLineEndsAndRowOrderDoNotMatter) {
  const std::string plain = Table(required);
  std::string lower = plain;
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](char c) { return static_cast<char>(std::tolower(c)); });
  std::string crlf, cr;
  // One copy ends its lines with CR LF, the other with a lone CR; the reader must split lines at
  // both.
  for (char c : plain) {
    crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    cr += c == '\n' ? '\r' : c;
  }
  // Rows reversed, blank and comment lines between them, tabs as blanks.
  std::vector<std::string> lines;
  std::istringstream split(plain);
  for (std::string line; std::getline(split, line);) lines.push_back(line);
  std::string shuffled = lines[0] + "\n" + lines[1] + "\n";
  // Runs from the last row down to index 2, the row of A, because the header at index 1 has to
  // stay ahead of the rows. The loop ends at 1, before the unsigned index could wrap.
  for (std::size_t i = lines.size() - 1; i >= 2; --i) shuffled += "\t" + lines[i] + "  \n\n   # note\n";
  const ScoreMatrix expected = Read(plain);
  for (const std::string& text : {lower, crlf, cr, shuffled}) EXPECT_TRUE(Same(Read(text), expected));
}

// One malformed text with the full message it must produce. `name` becomes part of the test's
// name, so it may hold only letters, digits and underscores and must be unique.
struct Refusal {
  const char* name;
  std::string text;
  std::string message;
};

// `line` of Table(required) replaced by `by` (lines count from 1; line 1 is
// the comment, 2 the header, 3 the row of A).
std::string Replaced(std::size_t line, const std::string& by) {
  // `by` comes without a newline, which is added here. A number past the last line leaves the
  // table unchanged.
  std::istringstream split(Table(required));
  std::string text, current;
  for (std::size_t number = 1; std::getline(split, current); ++number)
    text += (number == line ? by : current) + "\n";
  return text;
}

// The row of A with `second` as its value in the column of R.
std::string RowOfA(const std::string& second) {
  std::string row = "A 1 " + second;
  for (int i = 3; i <= 21; ++i) row += " " + std::to_string(i);
  return row;
}

std::vector<Refusal> Refusals() {
  const std::string prefix = "vellicor: matrix file 'm.txt'";
  // The comment line in Table is 14 characters and a newline, so the header starts at offset 15. A
  // change to that text must be matched here.
  const std::string header = Table(required).substr(15, Table(required).find('\n', 15) - 15);
  return {
      {"EmptyFile", "", prefix + ": no header line of letters (the file is empty or holds only comments)"},
      {"OnlyComments", "# one\n\n  # two\n",
       prefix + ": no header line of letters (the file is empty or holds only comments)"},
      {"NumberInTheHeader", Replaced(2, header + " 4"),
       prefix + ", line 2: '4' in the header is not a single letter"},
      {"WordInTheHeader", Replaced(2, header + " XY"),
       prefix + ", line 2: 'XY' in the header is not a single letter"},
      {"HeaderMissingAsFirstLineIsARow", Replaced(2, RowOfA("2")),
       prefix + ", line 2: '1' in the header is not a single letter"},
      {"DuplicateColumn", Replaced(2, header + " a"), prefix + ", line 2: letter 'A' twice in the header"},
      {"MissingColumn", Table("ARNDCQEGHILKMFPSTYVX"), prefix + ", line 2: no column for 'W'"},
      {"MissingX", Table("ARNDCQEGHILKMFPSTWYV"), prefix + ", line 2: no column for 'X'"},
      {"MissingRow", Replaced(9, "# the row of E was here"), prefix + ", line 2: no row for 'E'"},
      {"DuplicateRow", Replaced(4, RowOfA("2")), prefix + ", line 4: a second row for 'A'"},
      {"RowNotInTheHeader", Replaced(5, "J" + RowOfA("2").substr(1)),
       prefix + ", line 5: row 'J' is not in the header"},
      {"RowLedByAWord", Replaced(5, "Asn" + RowOfA("2").substr(1)),
       prefix + ", line 5: 'Asn' does not start a row with a letter"},
      {"ShortRow", Replaced(3, "A 1 2 3"), prefix + ", line 3: row 'A' has 3 values for 21 columns"},
      {"LongRow", Replaced(3, RowOfA("2") + " 0"), prefix + ", line 3: row 'A' has 22 values for 21 columns"},
      {"Fraction", Replaced(3, RowOfA("1.5")), prefix + ", line 3: '1.5' is not an integer"},
      {"Letters", Replaced(3, RowOfA("x")), prefix + ", line 3: 'x' is not an integer"},
      {"LoneSign", Replaced(3, RowOfA("-")), prefix + ", line 3: '-' is not an integer"},
      {"HexNumber", Replaced(3, RowOfA("0x10")), prefix + ", line 3: '0x10' is not an integer"},
      {"BeyondTheBound", Replaced(3, RowOfA("-1000001")),
       prefix + ", line 3: value '-1000001' is out of range (at most 1000000 in magnitude)"},
      {"BeyondInt", Replaced(3, RowOfA("99999999999999999999999")),
       prefix + ", line 3: value '99999999999999999999999' is out of range (at most 1000000 in magnitude)"},
      {"ControlByte", Replaced(3, RowOfA("\x01")), prefix + ", line 3: '\\x01' is not an integer"},
      {"LineTooLong", Replaced(1, "#" + std::string(70000, 'x')),
       prefix + ", line 1: line longer than 65536 characters"},
  };
}

// The text can be long (a line of 70000 characters): the name and the message say enough.
void PrintTo(const Refusal& refusal, std::ostream* out) { *out << refusal.name << ": " << refusal.message; }

class MatrixFileRefusal : public testing::TestWithParam<Refusal> {};

TEST_P(MatrixFileRefusal, NamesTheFileAndLineAndLeavesTheMatrix) {
  std::istringstream stream(GetParam().text);
  ScoreMatrix matrix = Filled(77);
  try {
    ReadMatrixFile(stream, "m.txt", matrix);
    // Reached only if the read succeeds. An exception of another type is not caught here and fails
    // the test by itself.
    ADD_FAILURE() << "read";
  } catch (const MatrixFileError& error) {
    EXPECT_EQ(error.Message(), GetParam().message);
  }
  // Matters for errors found late, such as a missing row: values already parsed must not reach the
  // matrix before the whole text is accepted.
  EXPECT_TRUE(Same(matrix, Filled(77)));
}

INSTANTIATE_TEST_SUITE_P(Table, MatrixFileRefusal, testing::ValuesIn(Refusals()),
                         [](const testing::TestParamInfo<Refusal>& test) { return test.param.name; });

TEST(MatrixFile, TheBoundItselfIsAccepted) {
  // Also shows that a leading plus sign is accepted. Together with -1000001 in Refusals, the next
  // line fixes the negative limit to the exact number.
  EXPECT_EQ(Score(Read(Replaced(3, RowOfA("+1000000"))), 'A', 'R'), 1000000);
  EXPECT_EQ(Score(Read(Replaced(3, RowOfA("-1000000"))), 'A', 'R'), -1000000);
}

TEST(MatrixFile, RefusesAMatrixOverAnotherAlphabet) {
  // The text is valid, so the matrix's alphabet is the only thing left to refuse.
  std::istringstream stream(Table(required));
  ScoreMatrix matrix(dnaAlphabet, dnaAlphabet);
  EXPECT_THROW(ReadMatrixFile(stream, "m.txt", matrix), Alphabet::MatchError);
}
}  // namespace
