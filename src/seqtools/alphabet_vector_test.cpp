/*
 * Checks the tables indexed by letter codes: their zero start, the line format that StreamIn
 * accepts, and the row-then-column order of a ScoreMatrix.
 */
#include "seqtools/alphabet_vector.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

TEST(AlphabetVector, StartsAtZero) {
  const AlphabetVector<int> vector(proteinAlphabet);
  EXPECT_EQ(vector.values, std::vector<int>(24, 0));
  const AlphabetMatrix<int> matrix(dnaAlphabet, proteinAlphabet);
  ASSERT_EQ(matrix.rows.size(), 17u);
  for (const auto& row : matrix.rows) EXPECT_EQ(row.values, std::vector<int>(24, 0));
  EXPECT_EQ(&matrix.RowAlphabet(), &dnaAlphabet);
  EXPECT_EQ(&matrix.ColumnAlphabet(), &proteinAlphabet);
}

TEST(AlphabetVector, StreamInFormat) {
  AlphabetVector<double> vector(proteinAlphabet);
  vector[proteinAlphabet.Code('W')] = 9.0;
  // 'a 2' and 'A 3' address the same element, so the later 3 wins; 'G0.5' needs no blank, and
  // words after a number are ignored. W is not listed and keeps its 9.
  std::istringstream input("# comment\n\n  \na 2\nC\t0.25 and more words\nA 3\n  G0.5\n");
  vector.StreamIn(input);
  EXPECT_EQ(vector[proteinAlphabet.Code('A')], 3.0);
  EXPECT_EQ(vector[proteinAlphabet.Code('C')], 0.25);
  EXPECT_EQ(vector[proteinAlphabet.Code('G')], 0.5);
  EXPECT_EQ(vector[proteinAlphabet.Code('W')], 9.0);
  EXPECT_EQ(vector[proteinAlphabet.Code('R')], 0.0);
}

TEST(AlphabetVector, StreamInRefusesUnknownLetterAndKeepsValueWithoutNumber) {
  AlphabetVector<double> vector(proteinAlphabet);
  // Neither line yields a number: nothing follows 'A', and 'x' fails to parse.
  std::istringstream missing("A\nC x\n");
  vector.StreamIn(missing);
  EXPECT_EQ(vector[0], 0.0);
  std::istringstream unknown("J 1\n");
  EXPECT_THROW(vector.StreamIn(unknown), Alphabet::InvalidCharacter);
  std::istringstream longLine("A " + std::string(3000, ' ') + "7\n");
  vector.StreamIn(longLine);
  EXPECT_EQ(vector[0], 7.0);
}

TEST(ScoreMatrix, IndexedRowThenColumn) {
  ScoreMatrix matrix(proteinAlphabet, proteinAlphabet);
  matrix[1][2] = 5;
  // Setting (1, 2) must not touch (2, 1): the matrix does not mirror scores.
  EXPECT_EQ(matrix[1][2], 5);
  EXPECT_EQ(matrix[2][1], 0);
}
