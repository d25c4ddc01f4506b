/*
 * Reads and writes score matrices as text: a header line of column letters, then one line per row
 * letter with its integers. ReadMatrixFile takes lines from LineReader, cuts them into words with
 * Split, turns these into scores with ParseValue and fills a table of its own. Faults in the text
 * become a MatrixFileError, which names the line where one is to blame. WriteMatrixFile produces
 * the same layout, its comment lines marked so that the reader skips them.
 */
#include "proteinmatrix/matrix_file.h"

#include <array>
#include <cctype>
#include <sstream>
#include <vector>

// One pass over the lines. The header fixes the columns; every later line is
// a row, checked whole (letter, length, each value) whether or not its letter
// is one of the alphabet's. Letters are single bytes and a header letter may
// not repeat, so a header has at most 256 columns and the rows kept are
// bounded too: whatever the file, memory is one line of at most 65,536
// characters and one 24 x 24 table.

namespace {
constexpr std::size_t longestLine = 65536;
constexpr int endOfFile = std::char_traits<char>::eof();

bool IsBlank(char character) { return std::isspace(static_cast<unsigned char>(character)) != 0; }
char Upper(char character) { return static_cast<char>(std::toupper(static_cast<unsigned char>(character))); }

// The letters whose absence the catalogue fills with zeros.
bool MayBeMissing(char letter) { return letter == 'B' || letter == 'Z' || letter == '-'; }

// Printable as itself, any other byte as \xHH: one readable line.
std::string Shown(const std::string& token) {
  std::string shown;
  for (char character : token) {
    const auto byte = static_cast<unsigned char>(character);
    if (std::isprint(byte)) {
      shown.push_back(character);
    } else {
      const char* const digits = "0123456789abcdef";
      shown += "\\x";
      shown.push_back(digits[byte >> 4]);
      shown.push_back(digits[byte & 0xf]);
    }
  }
  return shown.size() > 40 ? shown.substr(0, 40) + "..." : shown;
}

class LineReader {
 public:
  LineReader(std::istream& input, const std::string& fileName) : stream(input), name(fileName) {}

  // The next line without its end (LF, CR LF or a lone CR); false at the end.
  bool Next(std::string& line) {
    line.clear();
    std::streambuf* buffer = stream.rdbuf();
    if (buffer == nullptr) return false;
    int c = buffer->sbumpc();
    if (c == endOfFile) return false;
    ++number;
    for (; c != endOfFile && c != '\n' && c != '\r'; c = buffer->sbumpc()) {
      if (line.size() == longestLine)
        throw MatrixFileError(name, number, "line longer than 65536 characters");
      line.push_back(static_cast<char>(c));
    }
    // sgetc only peeks, so after a lone CR the following character stays for the next line:
    // "A\r\n\rB" gives A, an empty line and B.
    if (c == '\r' && buffer->sgetc() == '\n') buffer->sbumpc();
    return true;
  }

  std::size_t number = 0;

 private:
  std::istream& stream;
  const std::string& name;
};

// Never yields an empty word, which ReadMatrixFile and ParseValue rely on when they look at a
// word's first character.
void Split(const std::string& line, std::vector<std::string>& words) {
  words.clear();
  std::size_t at = 0;
  for (;;) {
    while (at < line.size() && IsBlank(line[at])) ++at;
    if (at == line.size()) return;
    const std::size_t start = at;
    while (at < line.size() && !IsBlank(line[at])) ++at;
    words.emplace_back(line, start, at - start);
  }
}

enum class Parsed { integer, notInteger, outOfRange };

// Takes an optional sign and decimal digits; a bare sign is notInteger. `value` is written only
// when the result is integer. The scan goes on after the bound is passed, so a long run of digits
// ending in x is notInteger, not outOfRange.
Parsed ParseValue(const std::string& word, int& value) {
  std::size_t at = 0;
  const bool negative = word[0] == '-';
  if (word[0] == '-' || word[0] == '+') at = 1;
  if (at == word.size()) return Parsed::notInteger;
  long long magnitude = 0;
  bool tooBig = false;
  for (; at < word.size(); ++at) {
    if (word[at] < '0' || word[at] > '9') return Parsed::notInteger;
    if (!tooBig) magnitude = 10 * magnitude + (word[at] - '0');
    tooBig = tooBig || magnitude > matrixFileBound;  // stops growing long before overflow
  }
  if (tooBig) return Parsed::outOfRange;
  value = static_cast<int>(negative ? -magnitude : magnitude);
  return Parsed::integer;
}
}  // namespace

MatrixFileError::MatrixFileError(const std::string& fileName, std::size_t lineNumber, const std::string& why)
    : name(fileName), line(lineNumber), reason(why) {
  std::stringstream text;
  text << "vellicor: matrix file '" << name << "'";
  if (line > 0) text << ", line " << line;
  text << ": " << reason;
  SetMessage(text);
}

void ReadMatrixFile(std::istream& stream, const std::string& name, ScoreMatrix& matrix) {
  const Alphabet& alphabet = proteinAlphabet;
  matrix.CheckAxes(alphabet, alphabet);
  LineReader lines(stream, name);
  // Looks up lines.number when called, so the message names the line last read. It throws, so
  // nothing after a failed check runs.
  auto fail = [&](const std::string& reason) { throw MatrixFileError(name, lines.number, reason); };

  std::vector<char> columns;        // the header's letters, upper case
  std::array<int, 256> columnOf;    // column of a letter, -1 for none
  std::array<bool, 256> rowSeen{};  // a row for the letter was read
  std::size_t headerLine = 0;
  // 0 is a valid column, so absence needs a value of its own, set before the first lookup.
  columnOf.fill(-1);
  ScoreMatrix table(alphabet, alphabet);  // zeros: the rule for B, Z and '-'
  std::string line;
  std::vector<std::string> words;
  while (lines.Next(line)) {
    Split(line, words);
    if (words.empty() || words[0][0] == '#') continue;
    if (headerLine == 0) {
      headerLine = lines.number;
      for (const std::string& word : words) {
        // Single digits are refused too, so a line of scores in place of the header is not taken
        // for column letters.
        if (word.size() != 1 || std::isdigit(static_cast<unsigned char>(word[0]))) {
          fail("'" + Shown(word) + "' in the header is not a single letter");
        }
        const char letter = Upper(word[0]);
        const auto slot = static_cast<unsigned char>(letter);
        if (columnOf[slot] >= 0) fail(std::string("letter '") + letter + "' twice in the header");
        columnOf[slot] = static_cast<int>(columns.size());
        columns.push_back(letter);
      }
      // Only the alphabet's letters are required; others may stand in the header, and their values
      // are dropped below.
      for (char letter : alphabet.letters) {
        if (!MayBeMissing(letter) && columnOf[static_cast<unsigned char>(letter)] < 0) {
          fail(std::string("no column for '") + letter + "'");
        }
      }
      continue;
    }
    const std::string& lead = words[0];
    if (lead.size() != 1) fail("'" + Shown(lead) + "' does not start a row with a letter");
    const char letter = Upper(lead[0]);
    const auto slot = static_cast<unsigned char>(letter);
    if (columnOf[slot] < 0) fail("row '" + Shown(lead) + "' is not in the header");
    if (rowSeen[slot]) fail(std::string("a second row for '") + letter + "'");
    rowSeen[slot] = true;
    if (words.size() - 1 != columns.size()) {
      fail("row '" + std::string(1, letter) + "' has " + std::to_string(words.size() - 1) + " values for " +
           std::to_string(columns.size()) + " columns");
    }
    const int rowCode = alphabet.CodeOrNone(letter);
    for (std::size_t k = 0; k < columns.size(); ++k) {
      int value = 0;
      switch (ParseValue(words[k + 1], value)) {
        case Parsed::notInteger:
          fail("'" + Shown(words[k + 1]) + "' is not an integer");
          break;
        case Parsed::outOfRange:
          fail("value '" + Shown(words[k + 1]) + "' is out of range (at most " +
               std::to_string(matrixFileBound) + " in magnitude)");
          break;
        case Parsed::integer:
          break;
      }
      const int columnCode = alphabet.CodeOrNone(columns[k]);
      // A letter outside the alphabet has a negative code: its values were parsed and checked like
      // the others but have no place in the table.
      if (rowCode >= 0 && columnCode >= 0) table[rowCode][columnCode] = value;
    }
  }
  if (stream.bad()) fail("read error");
  if (headerLine == 0) {
    throw MatrixFileError(name, 0, "no header line of letters (the file is empty or holds only comments)");
  }
  // Rows were admitted only for header letters and once each, so after this check rows and columns
  // hold the same set. The error names the header's line, since an absent row has none.
  for (char letter : columns) {
    if (!rowSeen[static_cast<unsigned char>(letter)]) {
      throw MatrixFileError(name, headerLine, std::string("no row for '") + letter + "'");
    }
  }
  // Assigned last, so a throw above leaves the caller's matrix as it was.
  matrix = table;
}

void WriteMatrixFile(std::ostream& stream, const ScoreMatrix& matrix, const std::string& comment) {
  const Alphabet& alphabet = proteinAlphabet;
  matrix.CheckAxes(alphabet, alphabet);
  // The longest entry sets the width, sign included: scores from -4 to 11 give 2. `padded` depends
  // on this, since width - text.size() would wrap for a longer text.
  std::size_t width = 1;
  for (int a = 0; a < alphabet.Size(); ++a) {
    for (int b = 0; b < alphabet.Size(); ++b) width = std::max(width, std::to_string(matrix[a][b]).size());
  }
  auto padded = [width](const std::string& text) { return std::string(width - text.size(), ' ') + text; };
  std::istringstream comments(comment);
  for (std::string line; std::getline(comments, line);) stream << "# " << line << '\n';
  // This blank stands over the row letters. At width 2 the header starts with three blanks and a
  // letter, a row with its letter, two blanks and a one-digit score, so the columns line up.
  stream << ' ';
  for (char letter : alphabet.letters) stream << ' ' << padded(std::string(1, letter));
  stream << '\n';
  for (int a = 0; a < alphabet.Size(); ++a) {
    stream << alphabet.letters[static_cast<std::size_t>(a)];
    for (int b = 0; b < alphabet.Size(); ++b) stream << ' ' << padded(std::to_string(matrix[a][b]));
    stream << '\n';
  }
}
