/*
 * Checks the table of exp(score / T) that BoltzmannWeight builds from a score matrix, and the mean
 * weight that Average forms from two letter compositions. Some results are compared bit for bit,
 * because the constructor multiplies by the reciprocal of T and a different order of operations
 * can change the last bit; others are compared through their logarithm within a tolerance. The
 * remaining tests cover temperatures and probabilities that give infinite or undefined values, and
 * which exception is thrown first.
 */
#include "seqtools/boltzmann_weight.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include "extended_range/xdouble_testing.h"
#include "proteinmatrix/protein_matrix.h"

namespace {

int CodeOf(char letter) { return proteinAlphabet.Code(letter); }

// Stricter than ==: comparing the bytes of the mantissa tells 0.0 from -0.0. The two fields are
// compared separately, so padding in the struct cannot matter.
bool SameBits(const xdouble& a, const xdouble& b) {
  return std::memcmp(&a.mantissa, &b.mantissa, sizeof a.mantissa) == 0 && a.exponent == b.exponent;
}

// Scores from -12 to 12 over the protein alphabet, deterministic, every pair
// distinct enough to show the order of the table.
ScoreMatrix PatternedMatrix(const Alphabet& rows, const Alphabet& columns) {
  // The remainder lies in 0 to 24, which puts the scores in -12 to 12. The table is not symmetric,
  // so swapped indices show up: (0, 1) scores 5 - 12 = -7 and (1, 0) scores 7 - 12 = -5.
  ScoreMatrix matrix(rows, columns);
  for (int a = 0; a < rows.Size(); ++a)
    for (int b = 0; b < columns.Size(); ++b) matrix[a][b] = (a * 7 + b * 5) % 25 - 12;
  return matrix;
}

// The normalised letter composition of a protein text.
Frequencies Composition(const char* letters) {
  ProteinSequence sequence;
  sequence = letters;
  Frequencies frequencies(proteinAlphabet);
  frequencies.Count(sequence);
  // Has to follow Count, since the probabilities stay zero until the counts are divided by their
  // total. 'WWW' counts 3 for W and gives it probability 1.
  frequencies.Normalize();
  return frequencies;
}

}  // namespace

TEST(BoltzmannWeight, KnownWeights) {
  ScoreMatrix matrix(proteinAlphabet, proteinAlphabet);
  matrix[CodeOf('W')][CodeOf('W')] = 11;
  const BoltzmannWeight atOne(matrix, 1.0);
  EXPECT_EQ(atOne.temperature, 1.0);
  // The weights hold a reference to the matrix, not a copy, so the matrix must outlive them.
  EXPECT_EQ(&atOne.scoreMatrix, &matrix);
  EXPECT_EQ(atOne[CodeOf('A')][CodeOf('A')].mantissa, 1.0);
  EXPECT_EQ(atOne[CodeOf('A')][CodeOf('A')].exponent, 0);
  EXPECT_EQ(atOne[CodeOf('W')][CodeOf('W')].exponent, 0);
  EXPECT_DOUBLE_EQ(atOne[CodeOf('W')][CodeOf('W')].mantissa, 59874.141715197817);
  // Halving T doubles the exponent: 1 / 0.5 * 11 = 22.
  const BoltzmannWeight atHalf(matrix, 0.5);
  EXPECT_EQ(atHalf[CodeOf('W')][CodeOf('W')].exponent, 0);
  EXPECT_DOUBLE_EQ(atHalf[CodeOf('W')][CodeOf('W')].mantissa, std::exp(22.0));
}

// A few weights of BLOSUM62 pinned bit for bit: exp((1/T) * score), the
// reciprocal of T taken first (the other order differs in the last bit at
// some temperatures).
struct PinnedWeight {
  const char* name;
  char row, column;
  double temperature;
  double mantissa;
  std::int32_t exponent;
};
// GoogleTest finds this overload by its name and argument type, and prints the case name instead
// of the raw bytes of the struct.
void PrintTo(const PinnedWeight& pinned, std::ostream* out) { *out << pinned.name; }

class BoltzmannPinned : public testing::TestWithParam<PinnedWeight> {};

TEST_P(BoltzmannPinned, ExactWeight) {
  const PinnedWeight& pinned = GetParam();
  ScoreMatrix matrix(proteinAlphabet, proteinAlphabet);
  // Stops here if the matrix is not found, before weights of a matrix without its scores are
  // compared.
  ASSERT_TRUE(GetProteinMatrix("blosum62", matrix));
  const BoltzmannWeight weights(matrix, pinned.temperature);
  const xdouble weight = weights[proteinAlphabet.Code(pinned.row)][proteinAlphabet.Code(pinned.column)];
  // Exact comparison; the expected values are hexadecimal literals, so no decimal rounding comes
  // between them and the stored bits.
  EXPECT_EQ(weight.mantissa, pinned.mantissa);
  EXPECT_EQ(weight.exponent, pinned.exponent);
}

INSTANTIATE_TEST_SUITE_P(Blosum62, BoltzmannPinned,
                         testing::Values(PinnedWeight{"WW_T1", 'W', 'W', 1.0, 0x1.d3c4488ee4f7fp+15, 0},
                                         PinnedWeight{"AW_T03", 'A', 'W', 0.3, 0x1.7cd79b5647c9bp-15, 0},
                                         PinnedWeight{"CC_T7", 'C', 'C', 7.0, 0x1.cf0212dfff173p+1, 0},
                                         PinnedWeight{"WG_Tminus15", 'W', 'G', -1.5, 0x1.e596e8d9c6536p+1, 0},
                                         PinnedWeight{"AA_T10", 'A', 'A', 10.0, 0x1.7de8392fbbfep+0, 0}),
                         [](const testing::TestParamInfo<PinnedWeight>& test) {
                           // Becomes the suffix of the test name, where only letters, digits and
                           // underscores are allowed; hence 'Tminus15' for -1.5.
                           return std::string(test.param.name);
                         });

// The table spans the matrix's two alphabets, whichever they are.
// Every cell is exp(score / T) of its own score, whether the score is one
// of the usual few dozen or far from them (the weights keep both apart).
TEST(BoltzmannWeight, EachCellIsTheWeightOfItsScore) {
  ScoreMatrix matrix(proteinAlphabet, proteinAlphabet);
  // The constructor keeps scores from -32 to 31 in an array and others in a list. -32 and 31 are
  // the ends of the array, at index 0 and 63; -33 and 32 fall just outside it. At T = 3 a score of
  // 4000 gives exp(1333.3), beyond the range of a double, so its weight needs the extended
  // exponent.
  const int scores[] = {0, 1, -1, 31, -32, 32, -33, 100, -100, 4000, -4000, 40, 31};
  for (int a = 0; a < proteinAlphabet.Size(); ++a)
    for (int b = 0; b < proteinAlphabet.Size(); ++b)
      matrix[a][b] = scores[(a * proteinAlphabet.Size() + b) % (sizeof scores / sizeof scores[0])];
  const BoltzmannWeight weights(matrix, 3.0);
  for (int a = 0; a < proteinAlphabet.Size(); ++a)
    for (int b = 0; b < proteinAlphabet.Size(); ++b)
      EXPECT_TRUE(SameBits(weights[a][b], ExpToXdouble((1.0 / 3.0) * matrix[a][b]))) << a << " " << b;
}

TEST(BoltzmannWeight, TableHasTheShapeOfTheMatrix) {
  const std::pair<const Alphabet*, const Alphabet*> shapes[] = {{&dnaAlphabet, &proteinAlphabet},
                                                                {&proteinAlphabet, &dnaAlphabet}};
  for (const auto& [rows, columns] : shapes) {
    const ScoreMatrix matrix = PatternedMatrix(*rows, *columns);
    const BoltzmannWeight weights(matrix, 2.0);
    ASSERT_EQ(weights.rows.size(), static_cast<std::size_t>(rows->Size()));
    for (int a = 0; a < rows->Size(); ++a)
      EXPECT_EQ(weights[a].values.size(), static_cast<std::size_t>(columns->Size()));
  }
}

TEST(BoltzmannWeight, HigherScoreHeavierAndNegativeTemperatureInverts) {
  const ScoreMatrix matrix = PatternedMatrix(proteinAlphabet, proteinAlphabet);
  // At T = 2 a score of 12 weighs exp(6), at T = -2 only exp(-6). One formula, log(weight) = score
  // / T, therefore checks both orders.
  for (double t : {2.0, -2.0}) {
    const BoltzmannWeight weights(matrix, t);
    for (int a = 0; a < 24; ++a)
      for (int b = 0; b < 24; ++b)
        EXPECT_NEAR(log(weights[a][b]), matrix[a][b] / t, 1e-13) << a << " " << b << " T=" << t;
  }
}

TEST(BoltzmannWeight, InfiniteTemperatureWeighsEveryPairOne) {
  const ScoreMatrix matrix = PatternedMatrix(proteinAlphabet, proteinAlphabet);
  // The reciprocal of infinity is 0, so the exponent is 0 or, for a negative score, -0.0; exp
  // gives exactly 1 for both.
  const BoltzmannWeight weights(matrix, std::numeric_limits<double>::infinity());
  for (int a = 0; a < 24; ++a)
    for (int b = 0; b < 24; ++b) EXPECT_TRUE(SameBits(weights[a][b], xdouble(1.0))) << a << " " << b;
}

TEST(BoltzmannWeight, TemperatureZeroStopsAtTheFirstPair) {
  ScoreMatrix matrix(proteinAlphabet, proteinAlphabet);
  matrix[0][0] = 4;
  matrix[0][1] = -1;  // would underflow, but the first pair comes first
  // 1 / 0.0 is +infinity and 1 / -0.0 is -infinity. Times the score 4 of the first pair, they give
  // overflow and underflow. The zero scores further on would give NaN, but construction has
  // already stopped.
  EXPECT_EQ(RangeErrorOf([&] { BoltzmannWeight(matrix, 0.0); }), "xdouble: overflow");
  EXPECT_EQ(RangeErrorOf([&] { BoltzmannWeight(matrix, -0.0); }), "xdouble: underflow");
  matrix[0][0] = -4;
  EXPECT_EQ(RangeErrorOf([&] { BoltzmannWeight(matrix, 0.0); }), "xdouble: underflow");
}

TEST(BoltzmannWeight, TinyTemperatureLeavesTheRange) {
  ScoreMatrix matrix(proteinAlphabet, proteinAlphabet);
  matrix[0][0] = 1;
  EXPECT_EQ(RangeErrorOf([&] { BoltzmannWeight(matrix, 1e-11); }), "xdouble: overflow");
  const BoltzmannWeight justInside(matrix, 1e-9);  // score/T = 1e9, exponent about 2e7
  // Neighbouring doubles near 1e9 are about 1.2e-7 apart, so the tolerance has to be far wider
  // than the 1e-13 used for small exponents.
  EXPECT_NEAR(log(justInside[0][0]), 1e9, 1e-5);
}

TEST(BoltzmannWeight, UndefinedWeightIsRefused) {
  // The constructor multiplies by the reciprocal, so the NaN arises as infinity * 0.
  ScoreMatrix matrix(proteinAlphabet, proteinAlphabet);  // all zero: 0/0 at T = 0
  try {
    BoltzmannWeight weights(matrix, 0.0);
    FAIL() << "no exception";
  } catch (const BoltzmannWeight::UndefinedWeight& error) {
    EXPECT_EQ(error.Message(), "Boltzmann weight of score 0 at temperature 0 is undefined");
  }
  // A NaN temperature makes the product NaN whatever the score; the 3 shows that the message
  // reports the pair at which construction stopped.
  matrix[0][0] = 3;
  try {
    BoltzmannWeight weights(matrix, std::numeric_limits<double>::quiet_NaN());
    FAIL() << "no exception";
  } catch (const BoltzmannWeight::UndefinedWeight& error) {
    EXPECT_EQ(error.Message(), "Boltzmann weight of score 3 at temperature nan is undefined");
  }
}

TEST(BoltzmannWeight, AverageOfUnnormalisedIsZero) {
  const ScoreMatrix matrix = PatternedMatrix(proteinAlphabet, proteinAlphabet);
  const BoltzmannWeight weights(matrix, 1.0);
  // Never normalised, so its probabilities are still zero and so is the product for any pair.
  const Frequencies none(proteinAlphabet);
  const xdouble average = weights.Average(none, none);
  EXPECT_EQ(average.mantissa, 0.0);
  EXPECT_EQ(average.exponent, 0);
}

TEST(BoltzmannWeight, AverageOfSingleLettersIsThatPairsWeight) {
  const ScoreMatrix matrix = PatternedMatrix(proteinAlphabet, proteinAlphabet);
  const BoltzmannWeight weights(matrix, 0.7);
  // Each composition has a single letter of probability 1, so 575 of the 576 terms are zero and
  // the sum must reproduce the W, K weight to the last bit.
  const Frequencies first = Composition("WWW"), second = Composition("K");
  EXPECT_TRUE(SameBits(weights.Average(first, second), weights[CodeOf('W')][CodeOf('K')]));
}

TEST(BoltzmannWeight, AverageIsTheMeanPairWeight) {
  const ScoreMatrix matrix = PatternedMatrix(proteinAlphabet, proteinAlphabet);
  const BoltzmannWeight weights(matrix, 1.3);
  const Frequencies first = Composition("MKVLAAGIVALLLAAGCSSSKETTQ"),
                    second = Composition("GHWWYRRPQEDCAAAAIL");
  long double expected = 0;
  for (int a = 0; a < 24; ++a)
    for (int b = 0; b < 24; ++b)
      expected += static_cast<long double>(first.probabilities[a]) * second.probabilities[b] *
                  std::exp(static_cast<long double>(matrix[a][b]) / 1.3L);
  EXPECT_NEAR(log(weights.Average(first, second)), std::log(static_cast<double>(expected)), 1e-13);
}

TEST(BoltzmannWeight, AverageRefusesOtherAlphabets) {
  const ScoreMatrix matrix = PatternedMatrix(proteinAlphabet, proteinAlphabet);
  const BoltzmannWeight weights(matrix, 1.0);
  const Frequencies protein(proteinAlphabet), dna(dnaAlphabet);
  // The first call fails on the row alphabet, the second on the column alphabet, so both checks of
  // CheckAxes are exercised.
  EXPECT_THROW(weights.Average(dna, protein), Alphabet::MatchError);
  EXPECT_THROW(weights.Average(protein, dna), Alphabet::MatchError);
}

TEST(BoltzmannWeight, AverageOfNonFiniteProbabilities) {
  const ScoreMatrix matrix = PatternedMatrix(proteinAlphabet, proteinAlphabet);
  const BoltzmannWeight weights(matrix, 1.0);
  Frequencies first(proteinAlphabet), second(proteinAlphabet);
  // Written straight into the derived vector, bypassing Normalize. Pairs with a below 3 contribute
  // zero; at (3, 0) the product is infinity * 1, which the conversion to xdouble refuses.
  first.probabilities[3] = std::numeric_limits<double>::infinity();
  second.probabilities[0] = 1.0;
  EXPECT_EQ(RangeErrorOf([&] { weights.Average(first, second); }),
            "double to xdouble conversion: non finite value");
}
