// The word kernels that do not grow with the word size against the plain
// ones: WordAlign against WordAlignReference (the same score and length),
// WordAlignZCertified against WordAlignZExact (the same printed digits, the same
// errors), over random pairs and the edge cases of the word sizes.

#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "align/word/word_align.h"
#include "align/word/word_align_testing.h"
#include "extended_range/xdouble_testing.h"
#include "proteinmatrix/matrix_testing.h"
#include "proteinmatrix/protein_matrix.h"
#include "seqtools/sequence_testing.h"

namespace {

// Gives each pair of letters the same score, so Z depends only on the sizes and the temperature.
// With score 0 every weight is 1 and Z is simply the number of counted words.
ScoreMatrix ConstantMatrix(int score) {
  ScoreMatrix matrix(proteinAlphabet, proteinAlphabet);
  for (int a = 0; a < proteinAlphabet.Size(); ++a) {
    for (int b = 0; b < proteinAlphabet.Size(); ++b) matrix[a][b] = score;
  }
  return matrix;
}

std::vector<NamedMatrix> Matrices() {
  // The string in each entry is the set of letters its random sequences are drawn from; short sets
  // make equal scores frequent, which exercises the tie-breaking. With the all zero matrix no word
  // scores above 0, so the expected answer is score 0 with count 1.
  return {{"blosum62", Blosum62(), "ACDEFGHIKLMNPQRSTVWY"},
          {"zeros and ones", RandomMatrix(-1, 1, 1, 3), "ARND"},
          {"wide", RandomMatrix(-9, 6, 1, 4), "ARNDCQ"},
          {"all zero", ConstantMatrix(0), "AR"},
          // Scores of -2^30, 0 and 2^30: sums beyond 32 bits along a
          // diagonal (refused beyond int), ties between lengths.
          {"huge", RandomMatrix(-1, 1, 1 << 30, 5), "ARN"}};
}

}  // namespace

TEST(WordAlignFast, TiesKeepTheShortestWord) {
  // W/W scores 11 alone and A/G + W/W 0 + 11 as a word of two: the one-pair
  // word, found first, is the one reported.
  unsigned count = 0;
  EXPECT_EQ(WordAlign(Protein("AWAW"), Protein("AWGW"), Blosum62(), 1, 2, count), 11);
  EXPECT_EQ(count, 1u);
  const BoltzmannWeight weights(Blosum62(), 1.0);
  // Four single W/W pairs and two words of two pairs (W/W joined to A/G) each score 11. The other
  // words add almost nothing, so Z is about 6 · e^11 and ln Z about 11 + 1.7918.
  EXPECT_EQ(Printed([&] { return WordAlignZCertified(Protein("AWAW"), Protein("AWGW"), weights, 1, 2); }),
            "12.7918");
}

TEST(WordAlignFast, MatchesTheReferenceOnRandomPairs) {
  const unsigned seed = 20261223;
  std::mt19937 random(seed);
  for (const NamedMatrix& m : Matrices()) {
    for (int trial = 0; trial < 300; ++trial) {
      // Lengths run from 0 to 40, so empty and one-letter sequences, which hold no scored cell,
      // can come up too.
      const std::string a = RandomLetters(random, random() % 41, m.letters);
      const std::string b = RandomLetters(random, random() % 41, m.letters);
      unsigned maxw = random() % 46;
      if (trial % 25 == 0) maxw = std::numeric_limits<unsigned>::max();
      // In the ordinary case minw runs from 0 to maxw + 2, which admits both minw = 0 and minw >
      // maxw. For the largest unsigned, maxw + 3 would wrap to 2, so that case draws from 0 to 4
      // instead.
      const unsigned minw = maxw > 1000 ? random() % 5 : random() % (maxw + 3);
      const ProteinSequence first = Protein(a), second = Protein(b);
      // Under the huge scores two pairs of 2^30 already sum to 2^31, one more than int holds, and
      // the reference throws ScoreOutOfRange. The comparison therefore has to cover the refusals
      // as well as the scores and lengths.
      EXPECT_EQ(
          WordAnswer([&](unsigned& count) { return WordAlign(first, second, m.matrix, minw, maxw, count); }),
          WordAnswer([&](unsigned& count) {
            return WordAlignReference(first, second, m.matrix, minw, maxw, count);
          }))
          << m.name << " seed " << seed << " trial " << trial << ": " << a << " " << b << " " << minw << " "
          << maxw;
    }
  }
}

TEST(WordAlignFast, EdgeWordSizesMatchTheReference) {
  struct Case {
    const char* s1;
    const char* s2;
    unsigned minw, maxw;
  };
  const ScoreMatrix matrix = Blosum62();
  const unsigned huge = std::numeric_limits<unsigned>::max();
  // WWW against WWW has room for at most two pairs, since the first letters are never scored:
  // sizes 2, 2 just fit and give 22, while 3, 3 match nothing. With minw = 0 the reference's first
  // counted index wraps to the largest unsigned, so no length counts.
  for (const Case& c : {Case{"", "", 1, 4}, Case{"W", "W", 1, 4}, Case{"W", "WWWW", 1, 4},
                        Case{"WWWW", "", 1, 4}, Case{"WWW", "WWW", 0, 4}, Case{"WWW", "WWW", 1, 0},
                        Case{"WWW", "WWW", 3, 2}, Case{"WWW", "WWW", 2, 2}, Case{"WWW", "WWW", 3, 3},
                        Case{"AWWWW", "CWWWW", 1, huge}, Case{"AWWWW", "CWWWW", huge, huge},
                        Case{"AWWWWP", "CWWWW", 4, 4}, Case{"MKVLAAGIW", "MKVLSAGIW", 1, 1}}) {
    // The reference leaves a count of at least 1 even when nothing scores, so a count still at 0
    // after WordAlign fails the comparison below.
    unsigned count = 0, expectedCount = 0;
    const int expected =
        WordAlignReference(Protein(c.s1), Protein(c.s2), matrix, c.minw, c.maxw, expectedCount);
    EXPECT_EQ(WordAlign(Protein(c.s1), Protein(c.s2), matrix, c.minw, c.maxw, count), expected)
        << c.s1 << "/" << c.s2 << " " << c.minw << " " << c.maxw;
    EXPECT_EQ(count, expectedCount) << c.s1 << "/" << c.s2 << " " << c.minw << " " << c.maxw;
  }
}

TEST(WordAlignZCertified, PrintsAsTheExactKernelOnRandomPairs) {
  const unsigned seed = 1223;
  std::mt19937 random(seed);
  // One object serves all the calls: each call adds one to one of its counters, so the checks
  // after the loops see the whole run.
  WordZPaths paths;
  for (const NamedMatrix& m : Matrices()) {
    for (double temperature : {0.1, 0.37, 1.0, 2.5, 10.0, 100.0}) {
      const BoltzmannWeight weights(m.matrix, temperature);
      for (int trial = 0; trial < 40; ++trial) {
        const std::string a = RandomLetters(random, 2 + random() % 50, m.letters);
        const std::string b = RandomLetters(random, 2 + random() % 50, m.letters);
        const unsigned maxw = 1 + random() % 30;
        // A drawn minw can exceed the longest diagonal of a short pair. Z is then 0, and both
        // kernels must end in the same logarithm error.
        const unsigned minw = trial % 3 == 0 ? 1 + random() % maxw : 1;
        const std::string expected =
            Printed([&] { return WordAlignZExact(Protein(a), Protein(b), weights, minw, maxw); });
        EXPECT_EQ(
            Printed([&] { return WordAlignZCertified(Protein(a), Protein(b), weights, minw, maxw, &paths); }),
            expected)
            << m.name << " T " << temperature << " seed " << seed << " trial " << trial << ": " << a << " "
            << b << " " << minw << " " << maxw;
      }
    }
  }
  // At T = 0.1 the longer words of the wide scores leave the doubles; the
  // huge scores come near the limits of xdouble.
  EXPECT_GT(paths.certified, 0u);
  // At T = 0.1 a pair of score 6 weighs e^60, so twelve in a row weigh e^720, past the largest
  // double near e^709.8.
  EXPECT_GT(paths.extended, 0u);
  EXPECT_GT(paths.outOfRange, 0u);
  // The uncertified count is printed but not asserted, because how many values fall close to a
  // printed digit depends on the pairs drawn.
  std::cout << "in doubles " << paths.certified << ", in xdouble " << paths.extended
            << ", too close to a digit " << paths.uncertified << ", near the limits " << paths.outOfRange
            << "\n";
}

TEST(WordAlignZCertified, LongerPairsCrossManyBlocks) {
  const unsigned seed = 99;
  std::mt19937 random(seed);
  const ScoreMatrix matrix = Blosum62();
  const BoltzmannWeight weights(matrix, 1.0);
  WordZPaths paths;
  for (unsigned maxw : {1u, 2u, 4u, 7u, 20u, 30u}) {
    // The products slide in blocks of minw and the extra sums in blocks of maxw - minw. For 20 and
    // 30 the longest diagonal, 129 cells, spans 7 and 13 blocks. Equal sizes skip the extra sums,
    // and minw above maxw leaves no word, so both sides must print the error.
    for (unsigned minw : {1u, 3u, 20u}) {
      const std::string a = RandomLetters(random, 150, "ACDEFGHIKLMNPQRSTVWY");
      const std::string b = RandomLetters(random, 130, "ACDEFGHIKLMNPQRSTVWY");
      EXPECT_EQ(
          Printed([&] { return WordAlignZCertified(Protein(a), Protein(b), weights, minw, maxw, &paths); }),
          Printed([&] { return WordAlignZExact(Protein(a), Protein(b), weights, minw, maxw); }))
          << minw << " " << maxw;
    }
  }
  // The largest weight, e^11, lies below 2^16, so the range test sees at most 16 · 31 + 328 = 824
  // bits.
  EXPECT_EQ(paths.outOfRange, 0u);
}

// At T = 0.01 a weight of BLOSUM62 reaches e^1100, beyond the doubles: the
// sum runs in xdouble, still at a constant cost per cell.
TEST(WordAlignZCertified, BeyondTheDoublesSumsInXdouble) {
  const unsigned seed = 101;
  std::mt19937 random(seed);
  const ScoreMatrix matrix = Blosum62();
  WordZPaths paths;
  // A negative temperature turns the weights round: at -0.01 a score of 11 weighs e^-1100, below
  // the normal doubles, and Settle has to swap the ends of its interval.
  for (double temperature : {0.01, 0.003, -0.01}) {
    const BoltzmannWeight weights(matrix, temperature);
    for (unsigned maxw : {1u, 4u, 20u}) {
      const std::string a = RandomLetters(random, 120, "ACDEFGHIKLMNPQRSTVWY");
      const std::string b = RandomLetters(random, 90, "ACDEFGHIKLMNPQRSTVWY");
      EXPECT_EQ(
          Printed([&] { return WordAlignZCertified(Protein(a), Protein(b), weights, 1, maxw, &paths); }),
          Printed([&] { return WordAlignZExact(Protein(a), Protein(b), weights, 1, maxw); }))
          << "T " << temperature << " maxw " << maxw;
    }
  }
  // Three temperatures times three sizes. The choice of xdouble looks at the whole weight table,
  // not just the letters drawn, so every call must go that way, and none may fall back to the
  // exact kernel.
  EXPECT_EQ(paths.extended, 9u);
}

// A value within a rounding of a printed half-digit cannot be settled by the
// bound: the exact kernel answers. Two words of score 0 give Z = 2, T ln 2 at
// T = 1.000005 / ln 2 lies next to the boundary of 1.00000 and 1.00001; Z = 1
// gives 0, whose sign no interval around it settles.
TEST(WordAlignZCertified, FallsBackNextToAPrintedBoundary) {
  const ScoreMatrix matrix = ConstantMatrix(0);
  struct Case {
    const char* s1;
    const char* s2;
    double temperature;
  };
  // AAA against AA has two scored cells and AA against AA one, hence Z = 2 and Z = 1 with words of
  // one pair. The negative temperatures mirror both cases below zero.
  for (const Case& c : {Case{"AAA", "AA", 1.000005 / std::log(2.0)}, Case{"AA", "AA", 1.0},
                        Case{"AA", "AA", -1.0}, Case{"AAA", "AA", -1.000005 / std::log(2.0)}}) {
    const BoltzmannWeight weights(matrix, c.temperature);
    WordZPaths paths;
    EXPECT_EQ(
        Printed([&] { return WordAlignZCertified(Protein(c.s1), Protein(c.s2), weights, 1, 1, &paths); }),
        Printed([&] { return WordAlignZExact(Protein(c.s1), Protein(c.s2), weights, 1, 1); }))
        << c.s1 << " " << c.s2 << " T " << c.temperature;
    // Matching text alone would not tell which way the value was reached; the counter, fresh for
    // each case, shows that the bound gave up.
    EXPECT_EQ(paths.uncertified, 1u) << c.s1 << " " << c.s2 << " T " << c.temperature;
  }
}

TEST(WordAlignZCertified, RaisesTheExactKernelsErrors) {
  const ScoreMatrix matrix = ConstantMatrix(4);
  ScoreMatrix mixed = ConstantMatrix(-3);
  mixed[proteinAlphabet.Code('W')][proteinAlphabet.Code('W')] = 4;
  struct Case {
    const char* name;
    const ScoreMatrix* matrix;
    const char* s1;
    const char* s2;
    double temperature;
    unsigned minw, maxw;
    const char* expected;
  };
  const unsigned huge = std::numeric_limits<unsigned>::max();
  // In the case with no word but overflowing products, minw 5 exceeds the three pairs that fit,
  // yet WordAlignZExact still multiplies the shorter words and overflows before it reaches the
  // logarithm. WordAlignZCertified must therefore test the range before it tests whether any word
  // counts.
  for (const Case& c : {
           Case{"minw over every diagonal", &matrix, "WWW", "WWW", 2.0, 3, 4, "log(xdouble)"},
           Case{"one letter", &matrix, "W", "WWW", 2.0, 1, 4, "log(xdouble)"},
           Case{"empty", &matrix, "", "", 2.0, 1, 4, "log(xdouble)"},
           Case{"maxw 0", &matrix, "WW", "WWW", 0.5, 2, 0, "log(xdouble)"},
           Case{"minw 0", &matrix, "WWW", "WWW", 1.0, 0, 4, "log(xdouble)"},
           Case{"minw over maxw", &matrix, "WWW", "WWW", 1.0, 3, 2, "log(xdouble)"},
           Case{"minw huge", &matrix, "WWW", "WWW", 1.0, huge, huge, "log(xdouble)"},
           Case{"words overflow", &matrix, "AWWW", "AWWW", 4e-10, 1, 4, "xdouble: overflow"},
           Case{"words underflow", &mixed, "AAAA", "AAAA", 3.1e-10, 1, 4, "xdouble: underflow"},
           Case{"no word but products overflow", &matrix, "AWWW", "AWWW", 4e-10, 5, 9, "xdouble: overflow"},
           Case{"weights beyond the doubles", &matrix, "AWWW", "AWWW", 1e-3, 1, 4, "no error"},
       }) {
    // The weights are built outside Printed, so the range errors expected here have to come from
    // the kernels' products, not from a single weight: 4 / 4e-10 gives e^(1e10) for one pair and
    // e^(3e10) for three.
    const BoltzmannWeight weights(*c.matrix, c.temperature);
    const std::string exact =
        Printed([&] { return WordAlignZExact(Protein(c.s1), Protein(c.s2), weights, c.minw, c.maxw); });
    // Skips the seven characters of "error: " and compares just the start of the message; a
    // printed number counts as "no error". The full texts are compared next.
    EXPECT_EQ(exact.find("error: ") == 0 ? exact.substr(7, std::string(c.expected).size()) : "no error",
              c.expected)
        << c.name << ": " << exact;
    EXPECT_EQ(
        Printed([&] { return WordAlignZCertified(Protein(c.s1), Protein(c.s2), weights, c.minw, c.maxw); }),
        exact)
        << c.name;
  }
}

TEST(WordAlignZCertified, RefusesTheWorkspaceAsTheExactKernelDoes) {
  const ScoreMatrix matrix = ConstantMatrix(1);
  const BoltzmannWeight weights(matrix, 1.0);
  // The depth is 2999, one less than the shorter sequence, so two rows of 100000 cells at 16 bytes
  // a value take 9596800000 bytes, or 9152 MiB. The message still names the requested 3000 pairs.
  const ProteinSequence first = Protein(std::string(3000, 'A')), second = Protein(std::string(100000, 'A'));
  try {
    WordAlignZCertified(first, second, weights, 1, 3000);
    FAIL();
  } catch (const WorkspaceTooLarge& error) {
    EXPECT_EQ(
        error.Message(),
        "vellicor: words of up to 3000 pairs need a workspace of 9152 MiB, more than the 8192 MiB allowed");
  }
}
