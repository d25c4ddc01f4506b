// The word kernels' SIMD lanes on every target this machine runs, forced one
// by one, against the scalar kernels: WordAlignOnTarget against
// WordAlignScalar and WordAlignReference (the same score and length, ties
// included), WordAlignZCertifiedOnTarget against WordAlignZCertifiedScalar
// (the same double, the same path, the same errors).

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "align/word/word_align.h"
#include "align/word/word_align_testing.h"
#include "proteinmatrix/matrix_testing.h"
#include "proteinmatrix/protein_matrix.h"
#include "seqtools/sequence_testing.h"

namespace {

// "large" brings the sums of long pairs near the 32-bit lanes' limit; "huge"
// leaves it at once: the scalar kernel answers for the lanes.
std::vector<NamedMatrix> Matrices() {
  // A RandomMatrix entry is a drawn integer times the scale, so "huge" holds only -2^30, 0 and
  // 2^30. Two pairs of 2^30 sum to 2^31, one more than an int can hold. The small alphabets make
  // repeated letters and equal scores frequent, which puts the tie rule to work.
  return {{"blosum62", Blosum62(), "ACDEFGHIKLMNPQRSTVWY"},
          {"zeros and ones", RandomMatrix(-1, 1, 1, 3), "ARND"},
          {"wide", RandomMatrix(-9, 6, 1, 4), "ARNDCQ"},
          {"all zero", RandomMatrix(0, 0, 1, 5), "AR"},
          {"large", RandomMatrix(-2, 2, 1 << 16, 6), "ARN"},
          {"huge", RandomMatrix(-1, 1, 1 << 30, 7), "ARN"}};
}

// The same double, bit for bit, or the same error.
template <typename Call>
std::string Bits(Call call) {
  // Comparing bit patterns is stricter than comparing doubles: 0.0 and -0.0 differ here, and a NaN
  // equals itself if its bits agree. Printed would round to six significant digits and hide a
  // difference in the last bits.
  try {
    const double value = call();
    unsigned long long bits = 0;
    // Copying the bytes reads the representation without breaking the aliasing rules, as a pointer
    // cast would.
    std::memcpy(&bits, &value, sizeof bits);
    std::ostringstream out;
    out << std::hex << bits;
    return out.str();
  } catch (const ExceptionBase& error) {
    return "error: " + error.Message();
  }
}

// The fixture holds no state. Its parameter is the target, which the tests pass to the forced
// kernels through GetParam().
class WordLanes : public testing::TestWithParam<SimdTarget> {};

// GoogleTest accepts only letters, digits and underscores in a parameter name, and the names must
// differ within the suite. Two targets whose names differ only in punctuation would therefore
// collide.
std::string TargetName(const testing::TestParamInfo<SimdTarget>& info) {
  std::string name;
  // The cast matters because std::isalnum is undefined for negative values other than EOF, and
  // plain char may be signed.
  for (char letter : info.param.name)
    if (std::isalnum(static_cast<unsigned char>(letter))) name += letter;
  return name;
}

INSTANTIATE_TEST_SUITE_P(EveryTarget, WordLanes, testing::ValuesIn(WordTargets()), TargetName);

// Lengths around the lane counts and the block widths, shorter than a strip
// and many strips long, both orientations.
TEST_P(WordLanes, WordAlignMatchesTheScalarKernelOnRandomPairs) {
  const unsigned seed = 2024;
  // The generator restarts from the same seed for each target, so every target sees the same
  // pairs. The draws use modulo rather than a standard distribution, whose results may vary
  // between libraries.
  std::mt19937 random(seed);
  for (const NamedMatrix& m : Matrices()) {
    for (int trial = 0; trial < 40; ++trial) {
      // Trials 0, 4, 8 and so on draw up to 199 letters, the others up to 39. A length of 0 can
      // come up too.
      const std::size_t limit = trial % 4 == 0 ? 200 : 40;
      const std::string a = RandomLetters(random, random() % limit, m.letters);
      const std::string b = RandomLetters(random, random() % limit, m.letters);
      // The ranges are drawn independently, so minw 0 and minw above maxw both occur, for example
      // minw 5 with maxw 3. The kernels must agree on these as well.
      const unsigned maxw = static_cast<unsigned>(random() % 30), minw = static_cast<unsigned>(random() % 6);
      const ProteinSequence first = Protein(a), second = Protein(b);
      // The answer is kept as text so that one run of the lanes can be compared with two kernels.
      // An exception becomes part of the text, so a throw on one side must be matched by the same
      // message on the other.
      const std::string answer = WordAnswer([&](unsigned& count) {
        return WordAlignOnTarget(GetParam(), first, second, m.matrix, minw, maxw, count);
      });
      EXPECT_EQ(answer, WordAnswer([&](unsigned& count) {
                  return WordAlignScalar(first, second, m.matrix, minw, maxw, count);
                }))
          << m.name << " trial " << trial << ": " << a << " " << b << " " << minw << " " << maxw;
      // This remainder never meets the long pairs, which have remainder 0, so the reference kernel
      // runs on ten short trials for each matrix.
      if (trial % 4 == 1) {  // the plain kernel too, where it is cheap
        EXPECT_EQ(answer, WordAnswer([&](unsigned& count) {
                    return WordAlignReference(first, second, m.matrix, minw, maxw, count);
                  }))
            << m.name << " trial " << trial;
      }
    }
  }
}

// Equal scores everywhere: the first cell in row-major order and its
// shortest word, whichever lane holds it; and the edges of the word sizes.
TEST_P(WordLanes, WordAlignKeepsTheTieRuleAndTheEdges) {
  // With low equal to high there is one value to draw, so the seed has no influence: the matrices
  // are constant 0 and constant 2.
  const ScoreMatrix zero = RandomMatrix(0, 0, 1, 1), two = RandomMatrix(2, 2, 1, 1);
  const unsigned huge = std::numeric_limits<unsigned>::max();
  struct Case {
    const char* name;
    const ScoreMatrix* matrix;
    std::size_t rows, columns;
    unsigned minw, maxw;
  };
  // The first row and column are not scored, so 20 letters against 30 give diagonals of at most 19
  // pairs. At minw 19 the best word scores 19 x 2 = 38, and at minw 20 no word is left. The cases
  // with the largest unsigned value catch length arithmetic that wraps.
  for (const Case& c :
       {Case{"all zero", &zero, 37, 23, 1, 5}, Case{"all two", &two, 37, 23, 3, 5},
        Case{"all two, columns longer", &two, 9, 40, 1, 4}, Case{"one row", &two, 1, 20, 1, 4},
        Case{"two rows", &two, 2, 20, 1, 4}, Case{"minw 0", &two, 20, 20, 0, 4},
        Case{"minw over maxw", &two, 20, 20, 5, 4}, Case{"minw the longest diagonal", &two, 20, 30, 19, 19},
        Case{"minw beyond it", &two, 20, 30, 20, 25}, Case{"maxw huge", &two, 20, 30, 2, huge},
        Case{"minw huge", &two, 20, 30, huge, huge}}) {
    const ProteinSequence s1 = Protein(std::string(c.rows, 'A')), s2 = Protein(std::string(c.columns, 'A'));
    unsigned count = 0, referenceCount = 0;
    EXPECT_EQ(WordAlignOnTarget(GetParam(), s1, s2, *c.matrix, c.minw, c.maxw, count),
              WordAlignReference(s1, s2, *c.matrix, c.minw, c.maxw, referenceCount))
        << c.name;
    EXPECT_EQ(count, referenceCount) << c.name;
  }
}

TEST_P(WordLanes, SumOfTheWeightsIsTheScalarOne) {
  const unsigned seed = 77;
  std::mt19937 random(seed);
  for (const NamedMatrix& m : Matrices()) {
    if (std::string(m.name) == "large" || std::string(m.name) == "huge") continue;  // no weights in range
    // The temperatures stretch the weights exp(score / T). At 0.01 a score of 4 weighs exp(400),
    // and two such pairs give exp(800), past the largest double near exp(709.8). The negative
    // temperature reverses the order, so low scores weigh most.
    for (double temperature : {1.0, 0.3, 0.01, -2.0}) {
      const BoltzmannWeight weights(m.matrix, temperature);
      for (int trial = 0; trial < 8; ++trial) {
        const std::size_t limit = trial % 4 == 0 ? 150 : 40;
        // Two letters are the least that give one scored pair. A minw above the longest diagonal
        // or above maxw is still possible, and then both kernels must report the same error.
        const std::string a = RandomLetters(random, 2 + random() % limit, m.letters);
        const std::string b = RandomLetters(random, 2 + random() % limit, m.letters);
        const unsigned maxw = 1 + static_cast<unsigned>(random() % 25),
                       minw = 1 + static_cast<unsigned>(random() % 4);
        WordZPaths lanes, scalar;
        EXPECT_EQ(Bits([&] {
                    return WordAlignZCertifiedOnTarget(GetParam(), Protein(a), Protein(b), weights, minw,
                                                       maxw, &lanes);
                  }),
                  Bits([&] {
                    return WordAlignZCertifiedScalar(Protein(a), Protein(b), weights, minw, maxw, &scalar);
                  }))
            << m.name << " T " << temperature << " trial " << trial << ": " << a << " " << b << " " << minw
            << " " << maxw;
        // Equal values could still come from different routes through the calculation, so the path
        // counters are compared separately.
        EXPECT_EQ(lanes.certified, scalar.certified) << m.name << " T " << temperature << " trial " << trial;
        EXPECT_EQ(lanes.extended, scalar.extended) << m.name << " T " << temperature << " trial " << trial;
        EXPECT_EQ(lanes.uncertified, scalar.uncertified)
            << m.name << " T " << temperature << " trial " << trial;
      }
    }
  }
}

// Diagonals of widely spread weights: products next to the ends of the
// doubles, where a lane past its diagonal's end may raise a flag the scalar
// sum does not; the path and the value stay the scalar ones.
TEST_P(WordLanes, SumNearTheEndsOfTheDoublesIsTheScalarOne) {
  // The entries are -350, 0 and 350. At temperature 1 two high pairs weigh exp(700), still a
  // double, while three give exp(1050), which is not. At 0.5 a single pair already weighs exp(700)
  // or exp(-700).
  const ScoreMatrix matrix = RandomMatrix(-1, 1, 350, 9);
  const unsigned seed = 5;
  std::mt19937 random(seed);
  for (double temperature : {1.0, 0.5}) {
    const BoltzmannWeight weights(matrix, temperature);
    for (int trial = 0; trial < 12; ++trial) {
      const std::string a = RandomLetters(random, 2 + random() % 30, "ARN");
      const std::string b = RandomLetters(random, 2 + random() % 30, "ARN");
      // With minw fixed at 1, maxw at least 1 and two letters or more on each side, there is
      // always a word to count.
      const unsigned maxw = 1 + static_cast<unsigned>(random() % 8);
      WordZPaths lanes, scalar;
      EXPECT_EQ(
          Bits([&] {
            return WordAlignZCertifiedOnTarget(GetParam(), Protein(a), Protein(b), weights, 1, maxw, &lanes);
          }),
          Bits([&] { return WordAlignZCertifiedScalar(Protein(a), Protein(b), weights, 1, maxw, &scalar); }))
          << "T " << temperature << " trial " << trial << ": " << a << " " << b << " " << maxw;
      EXPECT_EQ(lanes.certified, scalar.certified) << "T " << temperature << " trial " << trial;
      EXPECT_EQ(lanes.extended, scalar.extended) << "T " << temperature << " trial " << trial;
    }
  }
}

TEST_P(WordLanes, SumRaisesTheScalarErrors) {
  const ScoreMatrix four = RandomMatrix(4, 4, 1, 1);
  ScoreMatrix mixed = RandomMatrix(-3, -3, 1, 1);
  // Only W against W scores 4 and all other pairs score -3, so the "words underflow" case, made of
  // A alone, meets nothing but negative scores.
  mixed[proteinAlphabet.Code('W')][proteinAlphabet.Code('W')] = 4;
  struct Case {
    const char* name;
    const ScoreMatrix* matrix;
    const char* s1;
    const char* s2;
    double temperature;
    unsigned minw, maxw;
  };
  const unsigned huge = std::numeric_limits<unsigned>::max();
  // WWW against WWW has at most two scored pairs, so minw 3 leaves no word. In "words overflow"
  // one pair has the exponent 4 / 4e-10 = 1e10, and in "words underflow" about -9.7e9. The last
  // case has 4 / 1e-3 = 4000, beyond what exp can return as a double.
  for (const Case& c : {
           Case{"minw over every diagonal", &four, "WWW", "WWW", 2.0, 3, 4},
           Case{"one letter", &four, "W", "WWW", 2.0, 1, 4},
           Case{"empty", &four, "", "", 2.0, 1, 4},
           Case{"maxw 0", &four, "WW", "WWW", 0.5, 2, 0},
           Case{"minw 0", &four, "WWW", "WWW", 1.0, 0, 4},
           Case{"minw huge", &four, "WWW", "WWW", 1.0, huge, huge},
           Case{"words overflow", &four, "AWWW", "AWWW", 4e-10, 1, 4},
           Case{"words underflow", &mixed, "AAAA", "AAAA", 3.1e-10, 1, 4},
           Case{"weights beyond the doubles", &four, "AWWW", "AWWW", 1e-3, 1, 4},
       }) {
    const BoltzmannWeight weights(*c.matrix, c.temperature);
    EXPECT_EQ(Printed([&] {
                return WordAlignZCertifiedOnTarget(GetParam(), Protein(c.s1), Protein(c.s2), weights, c.minw,
                                                   c.maxw);
              }),
              Printed([&] {
                return WordAlignZCertifiedScalar(Protein(c.s1), Protein(c.s2), weights, c.minw, c.maxw);
              }))
        << c.name;
  }
}

TEST(WordLanesTargets, TheDispatchedKernelsAreAmongThemAndOthersAreRefused) {
  const std::vector<SimdTarget> targets = WordTargets();
  // An empty list must stop the test here, since the checks after it need targets to look at.
  ASSERT_FALSE(targets.empty());
  bool portable = false;
  for (const SimdTarget& target : targets)
    portable = portable || target.name == "EMU128" || target.name == "SCALAR";
  EXPECT_TRUE(portable);
  const ProteinSequence a = Protein("ACDEFGHIKLMNPQRSTVWY"), b = Protein("ACDEFGHIKLMNPQRSTVWYW");
  unsigned count = 0;
  // The catch block is used because the message is checked too: it carries the number 0 from the
  // target, not its name. If nothing is thrown, FAIL leaves the test at once.
  try {
    WordAlignOnTarget(SimdTarget{0, "none"}, a, b, Blosum62(), 1, 4, count);
    FAIL();
  } catch (const UnknownSimdTarget& error) {
    EXPECT_EQ(error.Message(), "No word kernel for target 0");
  }
  const BoltzmannWeight weights(Blosum62(), 1.0);
  EXPECT_THROW(WordAlignZCertifiedOnTarget(SimdTarget{0, "none"}, a, b, weights, 1, 4), UnknownSimdTarget);
}

}  // namespace
