/*
 * Runs ReadFastaPair over small in-memory streams. One table holds inputs that must be read, with
 * the letters of both records and what stays unread; a second holds inputs with a refused
 * character, with the exception and the letters kept before it. Two single tests cover appending
 * to a filled sequence and a stream that has already failed.
 */
#include "vellicor/pair_reader.h"

#include <gtest/gtest.h>

#include <cctype>
#include <sstream>
#include <string>

namespace {
struct ReadCase {
  // Also the suffix of the test's name, so it must be unique in the table and made of letters and
  // digits.
  const char* name;
  std::string input;
  const char* first;
  const char* second;
  const char* unread;  // what the reader leaves in the stream
};

// Keeps test names short and stable: CTest lists each case with its printed parameter.
void PrintTo(const ReadCase& c, std::ostream* out) { *out << c.name; }

// Turns the stored codes back into letters, so cases can state plain text; lower-case input
// therefore shows up as upper case.
std::string Letters(const Sequence& sequence) {
  std::ostringstream out;
  out << sequence;
  return out.str();
}

class ReadPair : public testing::TestWithParam<ReadCase> {};

TEST_P(ReadPair, SplitsRecords) {
  const ReadCase& c = GetParam();
  std::istringstream input(c.input);
  ProteinSequence first, second;
  ReadFastaPair(input, first, second);
  EXPECT_EQ(Letters(first), c.first);
  EXPECT_EQ(Letters(second), c.second);
  input.clear();
  // Stream buffer iterators do not skip blanks, so line ends left behind count as unread text too.
  const std::string rest((std::istreambuf_iterator<char>(input)), std::istreambuf_iterator<char>());
  EXPECT_EQ(rest, c.unread);
}

// In ThirdHeaderConsumedRestUnread the line ">c" and its newline are consumed before the reader
// stops, so "KL" and its newline remain. In HeaderInMidLine the x after '>' is header text and DE
// already belongs to the second record.
INSTANTIATE_TEST_SUITE_P(
    Layouts, ReadPair,
    testing::Values(
        ReadCase{"TwoRecords", ">a\nACD\n>b\nWY\n", "ACD", "WY", ""},
        ReadCase{"ThirdHeaderConsumedRestUnread", ">a\nACD\n>b\nWY\n>c\nKL\n", "ACD", "WY", "KL\n"},
        ReadCase{"TextBeforeFirstHeaderSkipped", "ACD 123 *\n>a\nKL\n", "KL", "", ""},
        ReadCase{"EmptyFirstRecord", ">a\n>b\nKL\n", "", "KL", ""},
        ReadCase{"HeaderInMidLine", ">a\nAC>x\nDE\n", "AC", "DE", ""},
        ReadCase{"LowerCaseAndBlanks", ">a\nac d\ne\n", "ACDE", "", ""},
        ReadCase{"WindowsLineEnds", ">a\r\nAC\r\nD\r\n>b\r\nW\r\n", "ACD", "W", ""},
        ReadCase{"OldMacLineEndsInSequence", ">a\nA\rC\rD\n>b\nW\n", "ACD", "W", ""},
        ReadCase{"OldMacLineEndsEverywhere", ">a\rAC\rD\r>b\rW\r>c\rKL\r", "ACD", "W", "KL\r"},
        ReadCase{"HeaderOf9999Characters", ">" + std::string(9998, 'h') + "\nAC\n>b\nW\n", "AC", "W", ""},
        ReadCase{"HeaderFarBeyondAnyBuffer", ">" + std::string(50000, 'h') + "\nAC\n>b\nW\n", "AC", "W", ""},
        ReadCase{"NoFinalNewline", ">a\nAC\n>b\nWY", "AC", "WY", ""},
        ReadCase{"HeaderAtEndWithoutNewline", ">a\nAC\n>b", "AC", "", ""}, ReadCase{"Empty", "", "", "", ""}),
    [](const testing::TestParamInfo<ReadCase>& param) { return std::string(param.param.name); });

struct RefusedCase {
  std::string input;
  char character;
  // The letters of the first record only; where the second record is refused, this is the whole
  // first record.
  const char* firstSoFar;
  const char* message;
};

// Prints the byte as a number because it may be unprintable; the cast to unsigned char makes
// '\xc3' come out as 195 and not as a negative value.
void PrintTo(const RefusedCase& c, std::ostream* out) {
  *out << "refuses " << static_cast<int>(static_cast<unsigned char>(c.character)) << ": " << c.message;
}

class RefusedLetter : public testing::TestWithParam<RefusedCase> {};

// The sequences are declared outside the try block so that they can be examined after the throw.
TEST_P(RefusedLetter, ThrowsWithCodesReadSoFar) {
  const RefusedCase& c = GetParam();
  std::istringstream input(c.input);
  ProteinSequence first, second;
  try {
    ReadFastaPair(input, first, second);
    FAIL() << "no exception";
  } catch (const Alphabet::InvalidCharacter& error) {
    EXPECT_EQ(error.character, c.character);
    EXPECT_EQ(error.Message(), c.message);
  }
  EXPECT_EQ(Letters(first), c.firstSoFar);
}

// The input with a NUL gives its length, 7, because a string built from the bare literal would end
// at the NUL. In the last case the first byte of a two-byte character is refused, so the message
// names that byte alone.
INSTANTIATE_TEST_SUITE_P(
    Letters, RefusedLetter,
    testing::Values(RefusedCase{">a\nAC1D\n", '1', "AC", "Invalid character '1' in protein"},
                    RefusedCase{">a\nA*\n", '*', "A", "Invalid character '*' in protein"},
                    RefusedCase{">a\nAC\n>b\nW.Y\n", '.', "AC", "Invalid character '.' in protein"},
                    RefusedCase{">a\nAJ\n", 'J', "A", "Invalid character 'J' in protein"},
                    RefusedCase{std::string(">a\nA\0C\n", 7), '\0', "A",
                                "Invalid character '\\x00' in protein"},
                    RefusedCase{">a\nA\xc3\xa9\n", '\xc3', "A", "Invalid character '\\xc3' in protein"}),
    // Char_J for a letter or digit, Byte_2E for any other byte.
    [](const testing::TestParamInfo<RefusedCase>& entry) {
      // isalnum is defined only for unsigned char values and EOF, so a negative char must not
      // reach it.
      const unsigned char byte = static_cast<unsigned char>(entry.param.character);
      if (std::isalnum(byte)) return "Char_" + std::string(1, entry.param.character);
      static const char hex[] = "0123456789ABCDEF";
      // The high four bits choose the first digit and the low four the second: 0xC3 gives 12 and
      // 3, hence Byte_C3.
      return std::string("Byte_") + hex[byte >> 4] + hex[byte & 15];
    });

// The A already in the sequence must stay in front of the C and D read from the stream.
TEST(ReadFastaPair, AppendsToWhatIsThere) {
  std::istringstream input(">a\nCD\n>b\nE\n");
  ProteinSequence first, second;
  first = "A";
  ReadFastaPair(input, first, second);
  EXPECT_EQ(Letters(first), "ACD");
}

// The buffer still holds a valid record, but the reader tests the stream's state before touching
// the buffer, so no letter is taken.
TEST(ReadFastaPair, FailedStreamEndsAtOnce) {
  std::istringstream input(">a\nAC\n");
  input.setstate(std::ios::failbit);
  ProteinSequence first, second;
  ReadFastaPair(input, first, second);
  EXPECT_EQ(first.Length(), 0u);
}
}  // namespace
