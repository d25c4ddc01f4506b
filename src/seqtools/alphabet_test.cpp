/*
 * Pins the behaviour of the two shared alphabets, proteinAlphabet and dnaAlphabet, whose codes
 * index the score and frequency tables. Letters go to codes and back, ambiguity codes expand to
 * sets of plain codes, and refused input must throw an exception whose text is compared. No test
 * sets anything up for another, so they can run in any order.
 */
#include "seqtools/alphabet.h"

#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <string>

TEST(Alphabet, ProteinLettersInBothCases) {
  const std::string letters = "ARNDCQEGHILKMFPSTWYVBZX-";
  // Fatal on mismatch, because the loop takes 23 to be the last code. A letter's position in the
  // string is its expected code: 'A' is 0, '-' is 23.
  ASSERT_EQ(proteinAlphabet.Size(), 24);
  for (int code = 0; code < 24; ++code) {
    EXPECT_EQ(proteinAlphabet.Code(letters[code]), code);
    EXPECT_EQ(proteinAlphabet.Letter(code), letters[code]);
    if (letters[code] != '-') {
      EXPECT_EQ(proteinAlphabet.Code(static_cast<char>(std::tolower(letters[code]))), code);
    }
  }
  EXPECT_EQ(proteinAlphabet.gapCode, 23);
  EXPECT_EQ(proteinAlphabet.gapLetter, '-');
}

TEST(Alphabet, RefusedCharactersNameThemselves) {
  for (char c : std::string("JOU*1 .")) {
    try {
      proteinAlphabet.Code(c);
      // Non-fatal, so the loop still tries the remaining characters after one is wrongly accepted.
      ADD_FAILURE() << "accepted '" << c << "'";
    } catch (const Alphabet::InvalidCharacter& error) {
      EXPECT_EQ(error.Message(), std::string("Invalid character '") + c + "' in protein");
      EXPECT_EQ(error.alphabet, &proteinAlphabet);
    }
  }
}

TEST(Alphabet, UnprintableCharactersAreNamedByTheirByte) {
  struct Case {
    char character;
    const char* message;
  };
  // Where char is signed, the byte 0xC3 is a negative value; the expected two hex digits require
  // the message to be formed from the unsigned byte, without sign extension.
  for (const Case& c : {Case{static_cast<char>(0xC3), "Invalid character '\\xc3' in protein"},
                        Case{'\0', "Invalid character '\\x00' in protein"},
                        Case{'\n', "Invalid character '\\x0a' in protein"},
                        Case{'\x7f', "Invalid character '\\x7f' in protein"}}) {
    try {
      proteinAlphabet.Code(c.character);
      ADD_FAILURE() << "accepted byte " << static_cast<int>(static_cast<unsigned char>(c.character));
    } catch (const Alphabet::InvalidCharacter& error) {
      EXPECT_EQ(error.Message(), c.message);
      EXPECT_EQ(error.character, c.character);
    }
  }
}

TEST(Alphabet, InvalidCodeMessage) {
  try {
    // Valid codes run from 0 to 23, so 24 is the first past the end; -1 below covers the other
    // side.
    proteinAlphabet.Letter(24);
    FAIL();
  } catch (const Alphabet::InvalidCharacterCode& error) {
    EXPECT_EQ(error.Message(), "Invalid letter code '24' for protein");
  }
  EXPECT_THROW(proteinAlphabet.Letter(-1), Alphabet::InvalidCharacterCode);
}

TEST(Alphabet, DnaCodesAndProbe) {
  EXPECT_EQ(dnaAlphabet.Size(), 17);
  EXPECT_EQ(dnaAlphabet.Code('u'), 4);
  EXPECT_EQ(dnaAlphabet.Code('U'), 4);
  EXPECT_EQ(dnaAlphabet.Code('n'), 15);
  EXPECT_TRUE(dnaAlphabet.Probe(4, 1));
  EXPECT_FALSE(dnaAlphabet.Probe(5, 1));
  EXPECT_TRUE(dnaAlphabet.Probe(5, 2));
  EXPECT_TRUE(dnaAlphabet.Probe(16, 4));
  EXPECT_FALSE(dnaAlphabet.Probe(16, 3));
}

TEST(Alphabet, Expansions) {
  EXPECT_EQ(dnaAlphabet.Expansion(dnaAlphabet.Code('Y')), (std::set<int>{1, 3, 4}));
  EXPECT_EQ(dnaAlphabet.Expansion(dnaAlphabet.Code('N')), (std::set<int>{0, 1, 2, 3, 4}));
  EXPECT_TRUE(dnaAlphabet.Expansion(16).empty());
  // B (20) expands to N and D, codes 2 and 3; Z (21) to Q and E, codes 5 and 6. A plain letter
  // such as G (7) expands to itself.
  EXPECT_EQ(proteinAlphabet.Expansion(20), (std::set<int>{2, 3}));
  EXPECT_EQ(proteinAlphabet.Expansion(21), (std::set<int>{5, 6}));
  EXPECT_EQ(proteinAlphabet.Expansion(22).size(), 20u);
  EXPECT_EQ(proteinAlphabet.Expansion(7), (std::set<int>{7}));
}

TEST(Alphabet, GetAlphabetByName) {
  // Addresses are compared, not contents: AlphabetMatrix::CheckAxes identifies alphabets by
  // address, so a lookup that returned a copy would fail there.
  EXPECT_EQ(&Alphabet::GetAlphabet("nucl"), &dnaAlphabet);
  EXPECT_EQ(&Alphabet::GetAlphabet("dna"), &dnaAlphabet);
  EXPECT_EQ(&Alphabet::GetAlphabet("aa"), &proteinAlphabet);
  EXPECT_EQ(&Alphabet::GetAlphabet("protein"), &proteinAlphabet);
  try {
    Alphabet::GetAlphabet("DNA");
    FAIL();
  } catch (const ExceptionBase& error) {
    EXPECT_EQ(error.Message(), "invalid alphabet");
  }
}

TEST(Alphabet, MatchErrorNamesBoth) {
  const Alphabet::MatchError error(dnaAlphabet, proteinAlphabet);
  // rfind from position 0 succeeds only at the start of the text, so this is a prefix test.
  EXPECT_EQ(error.Message().rfind("different alphabets dna(", 0), 0u);
  EXPECT_NE(error.Message().find(") and alphabet protein("), std::string::npos);
}
