/*
 * Checks word alignment against answers worked out by hand and against direct enumeration on short
 * sequences. The first half covers the best integer score and the length of its word, the second
 * the temperature-weighted sum over words and its workspace limit. SmallMatrix supplies the scores
 * for most cases, and the two enumerators apply the same rule for which words count, so the
 * integer and the weighted results rest on one definition. In that definition the first letter of
 * each sequence is a border that is never scored, which is why three letters give only two pairs.
 */
#include "align/word/word_align.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <sstream>
#include <string>

#include "extended_range/xdouble_testing.h"
#include "seqtools/score_out_of_range.h"
#include "seqtools/sequence_testing.h"

namespace {
// +4 for equal letters, -3 for different ones: ties and negative runs appear.
ScoreMatrix SmallMatrix() {
  ScoreMatrix matrix(proteinAlphabet, proteinAlphabet);
  // Both loops run over all codes of the alphabet, so no entry depends on what the constructor
  // leaves in the matrix.
  for (int a = 0; a < proteinAlphabet.Size(); ++a) {
    for (int b = 0; b < proteinAlphabet.Size(); ++b) matrix[a][b] = a == b ? 4 : -3;
  }
  return matrix;
}

// Enumerates every word (end cell, length) in the order i, j, length, as
// plainly as it can be said: the sum of its pairs, all inside rows and
// columns 1 and beyond.
int BruteForce(const Sequence& s1, const Sequence& s2, const ScoreMatrix& matrix, unsigned minw,
               unsigned maxw, unsigned& count) {
  // These starting values are also the answer when no word scores above zero: score 0 with length
  // 1.
  int best = 0;
  unsigned bestLength = 1;
  for (std::size_t i = 0; i < s1.Length(); ++i) {
    for (std::size_t j = 0; j < s2.Length(); ++j) {
      // The time grows with maxw even where the sequences are short, so callers keep it small; the
      // random test passes at most 5.
      for (unsigned length = 1; length <= maxw; ++length) {
        // A minw of 0 counts no word at all; it does not mean "from length 1".
        if (length < minw || minw == 0) continue;
        // A word ending at i covers rows i down to i - length + 1. For i = 2, length 2 reads rows
        // 2 and 1, while length 3 would need row 0.
        if (i < length || j < length) continue;  // would reach row or column 0
        int sum = 0;
        for (unsigned t = 0; t < length; ++t) sum += matrix[s1.codes[i - t]][s2.codes[j - t]];
        // The strict comparison implements the tie rule: an equal sum found later, in a later cell
        // or as a longer word of the same cell, does not replace the first.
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
  // The count starts at a value that no case returns, so a kernel that leaves it unwritten is
  // noticed.
  unsigned count = 99;
  // Rows and columns 1 and 2 are scored, so the main diagonal gives 4 + 4 = 8 with two pairs,
  // although maxw would allow four. Raising minw to 3 then leaves no word.
  EXPECT_EQ(WordAlign(Protein("WWW"), Protein("WWW"), matrix, 1, 4, count), 8);
  EXPECT_EQ(count, 2u);
  EXPECT_EQ(WordAlign(Protein("WWW"), Protein("WWW"), matrix, 3, 4, count), 0);
  EXPECT_EQ(count, 1u);
}

TEST(WordAlign, NothingToScore) {
  const ScoreMatrix matrix = SmallMatrix();
  struct Case {
    const char* s1;
    const char* s2;
    unsigned minw, maxw;
  };
  // The cases leave no word for different reasons: too few letters, minw 0, maxw 0 or minw above
  // maxw. The last one, ARND against CQEG, does have words, but they share no letter, so every sum
  // is negative and loses to 0.
  for (const Case& c :
       {Case{"", "", 1, 4}, Case{"W", "WWWW", 1, 4}, Case{"WWWW", "", 1, 4}, Case{"WWW", "WWW", 0, 4},
        Case{"WWW", "WWW", 1, 0}, Case{"WWW", "WWW", 3, 2}, Case{"ARND", "CQEG", 1, 4}}) {
    unsigned count = 99;
    EXPECT_EQ(WordAlign(Protein(c.s1), Protein(c.s2), matrix, c.minw, c.maxw, count), 0)
        << c.s1 << "/" << c.s2;
    EXPECT_EQ(count, 1u);
  }
}

// A best word past int's reach is refused by every kernel, as the gapped
// score is, rather than wrapped; one pair shorter it is exact.
TEST(WordAlign, ScoreBeyondIntThrows) {
  ScoreMatrix matrix(proteinAlphabet, proteinAlphabet);
  // One matching pair fits in an int, whose limit is 2147483647, and two of them make 3000000000,
  // which does not.
  for (int a = 0; a < proteinAlphabet.Size(); ++a)
    for (int b = 0; b < proteinAlphabet.Size(); ++b) matrix[a][b] = a == b ? 1500000000 : -1500000000;
  const ProteinSequence w = Protein("WWWW");  // 3 scored pairs along the main diagonal
  using Kernel = int (*)(const Sequence&, const Sequence&, const ScoreMatrix&, unsigned, unsigned, unsigned&);
  // Going through one function pointer type holds all three entry points to the same signature and
  // the same assertions.
  for (const Kernel kernel : {Kernel{WordAlign}, Kernel{WordAlignScalar}, Kernel{WordAlignReference}}) {
    unsigned count = 0;
    EXPECT_EQ(kernel(w, w, matrix, 1, 1, count), 1500000000);
    EXPECT_EQ(count, 1u);
    try {
      kernel(w, w, matrix, 1, 2, count);
      ADD_FAILURE() << "no ScoreOutOfRange";
    } catch (const ScoreOutOfRange& error) {
      // The error must carry the full sum. Wrapped to 32 bits it would read -1294967296.
      EXPECT_EQ(error.score, 3000000000);
      EXPECT_EQ(error.Message(), "Alignment score 3000000000 does not fit in an int");
    }
  }
}

TEST(WordAlign, HugeWordNeedsNoMemory) {
  const ScoreMatrix matrix = SmallMatrix();
  unsigned count = 0;
  // The unequal first letters lie on the unscored border, leaving four W pairs for 4 x 4 = 16.
  // Storage sized by maxw instead of by the sequences would need billions of entries.
  EXPECT_EQ(WordAlign(Protein("AWWWW"), Protein("CWWWW"), matrix, 1, 4000000000u, count), 16);
  EXPECT_EQ(count, 4u);
}

TEST(WordAlign, MatchesBruteForceOnRandomPairs) {
  const ScoreMatrix matrix = SmallMatrix();
  const unsigned seed = 20261222;
  std::mt19937 random(seed);
  const std::string letters = "ARND";
  for (int trial = 0; trial < 400; ++trial) {
    std::string a, b;
    const int lengthA = static_cast<int>(random() % 8), lengthB = static_cast<int>(random() % 8);
    for (int t = 0; t < lengthA; ++t) a += letters[random() % letters.size()];
    for (int t = 0; t < lengthB; ++t) b += letters[random() % letters.size()];
    // minw runs from 0 to 3 and maxw from 0 to 5, so empty ranges are drawn as well as usual ones.
    const unsigned minw = random() % 4, maxw = random() % 6;
    unsigned count = 0, expectedCount = 0;
    const int expected = BruteForce(Protein(a), Protein(b), matrix, minw, maxw, expectedCount);
    EXPECT_EQ(WordAlign(Protein(a), Protein(b), matrix, minw, maxw, count), expected)
        << "seed " << seed << " trial " << trial << ": " << a << " " << b << " " << minw << " " << maxw;
    // With four letters ties are common, so the length agrees only if the kernel breaks them in
    // the order of BruteForce.
    EXPECT_EQ(count, expectedCount) << "seed " << seed << " trial " << trial;
  }
}

namespace {
// exp(score / T) summed over the counted words in long double, the words
// enumerated as in BruteForce above.
long double BruteForceZ(const Sequence& s1, const Sequence& s2, const ScoreMatrix& matrix, unsigned minw,
                        unsigned maxw, long double temperature) {
  // The sum stays 0 if no word counts, and its logarithm would be minus infinity, so callers need
  // at least one counted word.
  long double z = 0;
  for (std::size_t i = 0; i < s1.Length(); ++i) {
    for (std::size_t j = 0; j < s2.Length(); ++j) {
      for (unsigned length = 1; length <= maxw; ++length) {
        if (length < minw || minw == 0 || i < length || j < length) continue;
        int sum = 0;
        for (unsigned t = 0; t < length; ++t) sum += matrix[s1.codes[i - t]][s2.codes[j - t]];
        z += std::exp(sum / temperature);
      }
    }
  }
  return z;
}
}  // namespace

TEST(WordAlignZExact, ThreeCopiesOfOneLetter) {
  const ScoreMatrix matrix = SmallMatrix();
  const BoltzmannWeight weights(matrix, 2.0);
  const double value = WordAlignZExact(Protein("WWW"), Protein("WWW"), weights, 1, 4);
  // Four single pairs score 4 and weigh exp(4 / 2) each, and the one word of two pairs scores 8
  // and weighs exp(4). The sum is about 84.15, and twice its logarithm is 8.86531.
  EXPECT_NEAR(value, 2.0 * std::log(4 * std::exp(2.0) + std::exp(4.0)), 1e-12);
  std::ostringstream printed;
  printed << value;
  EXPECT_EQ(printed.str(), "8.86531");
}

TEST(WordAlignZExact, MatchesLongDoubleSumOnRandomPairs) {
  const ScoreMatrix matrix = SmallMatrix();
  const unsigned seed = 7;
  std::mt19937 random(seed);
  const std::string letters = "ARNDC";
  for (double temperature : {0.1, 1.0, 2.0, 10.0}) {
    const BoltzmannWeight weights(matrix, temperature);
    for (int trial = 0; trial < 60; ++trial) {
      std::string a = "A", b = "R";  // at least two letters each: some word counts
      const int lengthA = 1 + static_cast<int>(random() % 7), lengthB = 1 + static_cast<int>(random() % 7);
      for (int t = 0; t < lengthA; ++t) a += letters[random() % letters.size()];
      for (int t = 0; t < lengthB; ++t) b += letters[random() % letters.size()];
      const unsigned maxw = 1 + random() % 5;
      // The temperature is the same double that built the weights, only widened, so rounding 0.1
      // to binary does not separate the two results.
      const long double z = BruteForceZ(Protein(a), Protein(b), matrix, 1, maxw, temperature);
      const double expected = static_cast<double>(temperature * std::log(z));
      // The tolerance is relative for large values and absolute near zero: 2.1e-8 for an expected
      // 20, and 1e-9 for 0.
      EXPECT_NEAR(WordAlignZExact(Protein(a), Protein(b), weights, 1, maxw), expected,
                  1e-9 * (1 + std::fabs(expected)))
          << "seed " << seed << " T " << temperature << ": " << a << " " << b << " maxw " << maxw;
    }
  }
}

TEST(WordAlignZExact, CapsTheWorkspaceAtTheLongestDiagonal) {
  const ScoreMatrix matrix = SmallMatrix();
  const BoltzmannWeight weights(matrix, 1.0);
  const double capped = WordAlignZExact(Protein("AWWWW"), Protein("CWWWW"), weights, 1, 4000000000u);
  // Only four pairs fit on the longest diagonal, so both limits admit the same words, and the
  // results must be equal exactly, not just close.
  EXPECT_EQ(capped, WordAlignZExact(Protein("AWWWW"), Protein("CWWWW"), weights, 1, 4));
  EXPECT_EQ(capped,
            WordAlignZExact(Protein("AWWWW"), Protein("CWWWW"), weights, 1, 4));  // no state carried over
}

TEST(WordAlignZTest, NoCountedWordIsARangeError) {
  const ScoreMatrix matrix = SmallMatrix();
  const BoltzmannWeight weights(matrix, 2.0);
  // The longest diagonal has two pairs, so minw 3 leaves a sum of zero, and the logarithm refuses
  // it. A sequence of one letter ends the same way.
  EXPECT_EQ(RangeErrorOf([&] { WordAlignZExact(Protein("WWW"), Protein("WWW"), weights, 3, 4); }),
            "log(xdouble): argument must be positive");
  EXPECT_EQ(RangeErrorOf([&] { WordAlignZExact(Protein("W"), Protein("WWW"), weights, 1, 4); }),
            "log(xdouble): argument must be positive");
}

// maxw 0 leaves no workspace at all; the rows must not be indexed even so
// (found by fuzzing: "-t 0.5 --word 0 --minw 2" on MV and MK).
TEST(WordAlignZTest, MaxwZeroHasNoWorkspaceToIndex) {
  const ScoreMatrix matrix = SmallMatrix();
  const BoltzmannWeight weights(matrix, 0.5);
  EXPECT_EQ(RangeErrorOf([&] { WordAlignZExact(Protein("WW"), Protein("WWW"), weights, 2, 0); }),
            "log(xdouble): argument must be positive");
}

TEST(WordAlignZExact, RefusesAWorkspaceBeyondTheLimit) {
  // 2 rows x 100000 columns x 299 values x 16 bytes: under 1 GiB.
  EXPECT_NO_THROW(CheckWordWorkspace(300, 100000, 300));
  // This passes only if the word length is capped by the shorter sequence. Uncapped, 2 x 300 x
  // 4000000000 x 16 bytes would be about 38 TB.
  EXPECT_NO_THROW(CheckWordWorkspace(100000, 300, 4000000000u));
  // 2 x 100000 x 2999 x 16 bytes: 9.6 GB.
  try {
    CheckWordWorkspace(3000, 100000, 3000);
    FAIL();
  } catch (const WorkspaceTooLarge& error) {
    EXPECT_EQ(
        error.Message(),
        "vellicor: words of up to 3000 pairs need a workspace of 9152 MiB, more than the 8192 MiB allowed");
  }
  // The plain product of these sizes is near 2^77 bytes and does not fit in 64 bits, so the check
  // must refuse it without relying on a wrapped product.
  EXPECT_THROW(CheckWordWorkspace(std::size_t{1} << 40, std::size_t{1} << 40, 4000000000u),
               WorkspaceTooLarge);
}
