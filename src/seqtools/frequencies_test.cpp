/*
 * Follows letters from counts to probabilities, logarithms and cumulative sums, and from there to
 * random draws. Counting and normalising are separate steps, so the tests that start from counts
 * call Normalize before they draw. Draws are checked against a second generator in the same state,
 * which gives the expected letter without a table of recorded values.
 */
#include "seqtools/frequencies.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <string>

namespace {
int CodeOf(char letter) { return proteinAlphabet.Code(letter); }
}  // namespace

TEST(Frequencies, CountNormalizeAndDraw) {
  ProteinSequence sequence;
  sequence = "AAC";
  Frequencies frequencies(proteinAlphabet);
  frequencies.Count(sequence);
  EXPECT_EQ(frequencies.counts[CodeOf('A')], 2.0);
  EXPECT_EQ(frequencies.counts[CodeOf('C')], 1.0);
  frequencies.Normalize();
  EXPECT_DOUBLE_EQ(frequencies.probabilities[CodeOf('A')], 2.0 / 3.0);
  EXPECT_DOUBLE_EQ(frequencies.probabilities[CodeOf('C')], 1.0 / 3.0);
  // The codes run A, R, N, D, C, so the uncounted R, N and D carry A's sum of 2/3 forward until C
  // raises it.
  for (char letter : std::string("ARND")) EXPECT_EQ(frequencies.cumulative[CodeOf(letter)], 2.0 / 3.0);
  for (int code = CodeOf('C'); code < 24; ++code) EXPECT_EQ(frequencies.cumulative[code], 1.0);
  EXPECT_EQ(frequencies.logProbabilities[CodeOf('W')], -std::numeric_limits<double>::infinity());
  DRand48 random(1);
  for (int draw = 0; draw < 200; ++draw) {
    // The copy reveals the number RandomLetter is about to consume while the real generator stays
    // where it is.
    DRand48 peek = random;
    const double x = peek.Next();
    // A draw equal to a bound belongs to the lower letter. R, N and D share A's sum, so they have
    // no interval of their own and never come up.
    EXPECT_EQ(frequencies.RandomLetter(random), x <= 2.0 / 3.0 ? CodeOf('A') : CodeOf('C'));
  }
}

TEST(Frequencies, NormalizeOfZeroWeightsChangesNothing) {
  Frequencies frequencies(proteinAlphabet);
  frequencies.Normalize();
  EXPECT_EQ(frequencies.probabilities, std::vector<double>(24, 0.0));
  // With a total of 0 the logarithms stay 0, unlike the minus infinity that a zero count gets
  // beside counted letters.
  EXPECT_EQ(frequencies.logProbabilities, std::vector<double>(24, 0.0));
  // No cumulative value reaches a draw: still a valid code.
  DRand48 random(3);
  EXPECT_EQ(frequencies.RandomLetter(random), 0);
}

TEST(Frequencies, ReadFromFile) {
  const std::string name = testing::TempDir() + "/frequencies.txt";
  {
    // The inner scope closes the stream, so the text is on disk before it is read back.
    std::ofstream file(name);
    file << "# background\nA 1\nC 3\n";
  }
  Frequencies frequencies(proteinAlphabet);
  frequencies.ReadFromFile(name);
  // The weights 1 and 3 give 1/4 and 3/4, which are exact in binary, so plain equality holds.
  EXPECT_EQ(frequencies.probabilities[CodeOf('A')], 0.25);
  EXPECT_EQ(frequencies.probabilities[CodeOf('C')], 0.75);
  std::remove(name.c_str());
}

TEST(Frequencies, ReadFromMissingFile) {
  Frequencies frequencies(proteinAlphabet);
  try {
    frequencies.ReadFromFile("/nonexistent/frequencies");
    FAIL();
  } catch (const Frequencies::OpenError& error) {
    EXPECT_EQ(error.Message(), "Could not open /nonexistent/frequencies");
  }
}

TEST(Frequencies, RandomSequenceHasLengthAndDrawsInOrder) {
  ProteinSequence source;
  source = "ACDEFGHIKLMNPQRSTVWY";
  Frequencies frequencies(proteinAlphabet);
  frequencies.Count(source);
  frequencies.Normalize();
  // Equal seeds give equal streams, so the loop below shows that RandomSequence makes the same
  // draws, in the same order, as single RandomLetter calls.
  DRand48 first(7), second(7);
  ProteinSequence drawn;
  frequencies.RandomSequence(first, drawn, 50);
  ASSERT_EQ(drawn.Length(), 50u);
  for (int code : drawn.codes) EXPECT_EQ(code, frequencies.RandomLetter(second));
}

TEST(Frequencies, ResetClearsEverything) {
  ProteinSequence sequence;
  sequence = "W";
  Frequencies frequencies(proteinAlphabet);
  frequencies.Count(sequence);
  frequencies.Normalize();
  frequencies.Reset();
  EXPECT_EQ(frequencies.counts.values, std::vector<double>(24, 0.0));
  EXPECT_EQ(frequencies.cumulative, std::vector<double>(24, 0.0));
}
