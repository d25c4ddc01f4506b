/*
 * Covers sequences as text in both directions: streams, C strings and bounded buffers, then the
 * iterators. Most contents are compared as letters by writing the sequence out again, so those
 * checks depend on output as well as input. Refused letters end differently by route: a failed
 * append gives back the old content, while a failed assignment leaves the sequence empty.
 */
#include "seqtools/sequence.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {
std::string Letters(const Sequence& sequence) {
  std::ostringstream out;
  out << sequence;
  return out.str();
}
}  // namespace

TEST(Sequence, StreamInReadsOneRecordAtATime) {
  std::istringstream input(">first record\nAC DE\nFG\n>second\nKL\n");
  ProteinSequence sequence;
  input >> sequence;
  EXPECT_EQ(Letters(sequence), "ACDEFG");
  input >> sequence;
  EXPECT_EQ(Letters(sequence), "KL");
  // No record is left, yet the letters of the second one must still be cleared.
  input >> sequence;
  EXPECT_EQ(sequence.Length(), 0u);
}

TEST(Sequence, StreamInOfBlanksIsEmpty) {
  std::istringstream input("   \n  \t ");
  ProteinSequence sequence;
  input >> sequence;
  EXPECT_EQ(sequence.Length(), 0u);
}

TEST(Sequence, StreamInSkipsHeaderOfAnyLength) {
  // The lower-case residues also show that reading ignores case, as they come back in capitals.
  std::istringstream input(">" + std::string(5000, 'h') + "\nwyv\n");
  ProteinSequence sequence;
  input >> sequence;
  EXPECT_EQ(Letters(sequence), "WYV");
}

TEST(Sequence, StreamInRefusesUnknownLetter) {
  std::istringstream input(">x\nACJ\n");
  ProteinSequence sequence;
  EXPECT_THROW(input >> sequence, Alphabet::InvalidCharacter);
}

TEST(Sequence, AssignmentAndAppend) {
  ProteinSequence sequence;
  sequence = "mk";
  EXPECT_EQ(Letters(sequence), "MK");
  sequence += " a c\n\tD";
  EXPECT_EQ(Letters(sequence), "MKACD");
}

TEST(Sequence, FailedAppendRestoresAndNamesPlace) {
  ProteinSequence sequence;
  sequence = "MK";
  try {
    sequence += "AC\nDEJ";
    FAIL();
  } catch (const Sequence::ParseError& error) {
    EXPECT_EQ(error.Message(),
              "Parse error: Invalid Character 'J' at position 3 line 2 when parsing a sequence over protein");
    EXPECT_EQ(error.position, 3u);
    EXPECT_EQ(error.line, 2u);
  }
  EXPECT_EQ(Letters(sequence), "MK");
}

TEST(Sequence, FailedAssignmentEmpties) {
  ProteinSequence sequence;
  sequence = "MK";
  EXPECT_THROW(sequence = "A1", Sequence::ParseError);
  EXPECT_EQ(sequence.Length(), 0u);
}

TEST(Sequence, CStringBounded) {
  ProteinSequence sequence;
  sequence = "ACDEF";
  char buffer[8];
  // Four bytes take three letters and the NUL; all five letters need six.
  EXPECT_FALSE(sequence.CString(buffer, 4));
  EXPECT_STREQ(buffer, "ACD");
  EXPECT_TRUE(sequence.CString(buffer, 6));
  EXPECT_STREQ(buffer, "ACDEF");
  EXPECT_FALSE(sequence.CString(buffer, 1));
  EXPECT_STREQ(buffer, "");
  ProteinSequence empty;
  // Nothing is cut from an empty sequence, so one byte is enough.
  EXPECT_TRUE(empty.CString(buffer, 1));
}

TEST(Sequence, OutputRefusesInvalidCodeAfterGoodLetters) {
  ProteinSequence sequence;
  // Codes put straight into the vector bypass the alphabet, so 99 is noticed only on output, when
  // A and R are already in the stream.
  sequence.codes = {0, 1, 99};
  std::ostringstream out;
  EXPECT_THROW(out << sequence, Alphabet::InvalidCharacterCode);
  EXPECT_EQ(out.str(), "AR");
}

TEST(Sequence, IteratorsAreRandomAccess) {
  ProteinSequence sequence;
  sequence = "ARND";
  // The cast selects the const begin(), which yields the read-only iterator.
  ConstSequenceIterator at = static_cast<const Sequence&>(sequence).begin();
  // ARND has the codes 0 to 3, so each code equals its position.
  EXPECT_EQ(at[2], 2);
  EXPECT_EQ(*(at + 3), 3);
  EXPECT_EQ(sequence.end() - sequence.begin(), 4);
  SequenceIterator write = sequence.begin();
  *++write = 7;
  EXPECT_EQ(sequence[1], 7);
  EXPECT_EQ(at.alphabet, &proteinAlphabet);
}
