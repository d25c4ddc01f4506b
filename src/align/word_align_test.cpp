/*
 * Checks the score and word length from WordAlign against hand-worked cases and against an
 * exhaustive search. Every test uses the same small match/mismatch matrix and builds its sequences
 * from letter strings. The random test gives identical inputs to the search and to WordAlign and
 * compares both outputs, so the order in which ties are settled is checked along with the score.
 */
#include "align/word_align.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {
// +4 for equal letters, -3 for different ones: ties and negative runs appear.
ScoreMatrix SmallMatrix() {
  ScoreMatrix matrix(proteinAlphabet, proteinAlphabet);
  for (int a = 0; a < proteinAlphabet.Size(); ++a) {
    for (int b = 0; b < proteinAlphabet.Size(); ++b) matrix[a][b] = a == b ? 4 : -3;
  }
  return matrix;
}

ProteinSequence Protein(const std::string& letters) {
  ProteinSequence sequence;
  sequence = letters.c_str();
  return sequence;
}

// Enumerates every word (end cell, length) in the order i, j, length, as
// plainly as it can be said: the sum of its pairs, all inside rows and
// columns 1 and beyond.
int BruteForce(const Sequence& s1, const Sequence& s2, const ScoreMatrix& matrix, unsigned minw, unsigned maxw,
               unsigned& count) {
  int best = 0;
  unsigned bestLength = 1;
  for (std::size_t i = 0; i < s1.Length(); ++i) {
    for (std::size_t j = 0; j < s2.Length(); ++j) {
      for (unsigned length = 1; length <= maxw; ++length) {
        if (length < minw || minw == 0) continue;
        // The word's earliest pair is (i - length + 1, j - length + 1), so i = 2 allows lengths 1
        // and 2 but not 3; this also keeps the unsigned subtractions below from wrapping.
        if (i < length || j < length) continue;  // would reach row or column 0
        int sum = 0;
        for (unsigned t = 0; t < length; ++t) sum += matrix[s1.codes[i - t]][s2.codes[j - t]];
        // Strict comparison keeps the first word among equals, and leaves 0 with length 1 when
        // nothing scores above 0.
        if (sum > best) {
          best = sum;
          bestLength = length;
        }
      }
    }
  }
  count = bestLength;
  return best;
}
}  // namespace

TEST(WordAlign, ThreeCopiesOfOneLetter) {
  const ScoreMatrix matrix = SmallMatrix();
  unsigned count = 99;
  // Index 0 is never scored, so three letters leave a diagonal of two pairs: 2 * 4 = 8.
  EXPECT_EQ(WordAlign(Protein("WWW"), Protein("WWW"), matrix, 1, 4, count), 8);
  EXPECT_EQ(count, 2u);
  EXPECT_EQ(WordAlign(Protein("WWW"), Protein("WWW"), matrix, 3, 4, count), 0);
  EXPECT_EQ(count, 1u);
}

TEST(WordAlign, NothingToScore) {
  const ScoreMatrix matrix = SmallMatrix();
  struct Case { const char* s1; const char* s2; unsigned minw, maxw; };
  // In order: empty input, only row 0, an empty second sequence, minw = 0, maxw = 0, minw above
  // maxw, and letters that never match, where every pair gives -3.
  for (const Case& c : {Case{"", "", 1, 4}, Case{"W", "WWWW", 1, 4}, Case{"WWWW", "", 1, 4},
                        Case{"WWW", "WWW", 0, 4}, Case{"WWW", "WWW", 1, 0}, Case{"WWW", "WWW", 3, 2},
                        Case{"ARND", "CQEG", 1, 4}}) {
    unsigned count = 99;
    EXPECT_EQ(WordAlign(Protein(c.s1), Protein(c.s2), matrix, c.minw, c.maxw, count), 0) << c.s1 << "/" << c.s2;
    EXPECT_EQ(count, 1u);
  }
}

TEST(WordAlign, HugeWordNeedsNoMemory) {
  const ScoreMatrix matrix = SmallMatrix();
  unsigned count = 0;
  // The differing first letters cost nothing, and the four W pairs give 16; the huge maxw must be
  // cut to the diagonal's length.
  EXPECT_EQ(WordAlign(Protein("AWWWW"), Protein("CWWWW"), matrix, 1, 4000000000u, count), 16);
  EXPECT_EQ(count, 4u);
}

TEST(WordAlign, MatchesBruteForceOnRandomPairs) {
  const ScoreMatrix matrix = SmallMatrix();
  const unsigned seed = 20261222;
  std::mt19937 random(seed);
  // Four letters make matches frequent, and so equal scores too.
  const std::string letters = "ARND";
  for (int trial = 0; trial < 400; ++trial) {
    std::string a, b;
    const int lengthA = static_cast<int>(random() % 8), lengthB = static_cast<int>(random() % 8);
    for (int t = 0; t < lengthA; ++t) a += letters[random() % letters.size()];
    for (int t = 0; t < lengthB; ++t) b += letters[random() % letters.size()];
    // The ranges 0..3 and 0..5 include minw = 0 and minw > maxw, where no length counts.
    const unsigned minw = random() % 4, maxw = random() % 6;
    unsigned count = 0, expectedCount = 0;
    const int expected = BruteForce(Protein(a), Protein(b), matrix, minw, maxw, expectedCount);
    EXPECT_EQ(WordAlign(Protein(a), Protein(b), matrix, minw, maxw, count), expected)
        << "seed " << seed << " trial " << trial << ": " << a << " " << b << " " << minw << " " << maxw;
    EXPECT_EQ(count, expectedCount) << "seed " << seed << " trial " << trial;
  }
}
