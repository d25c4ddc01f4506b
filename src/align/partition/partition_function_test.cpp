#include "align/partition/partition_function.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "align/local_alignment_oracle.h"
#include "extended_range/xdouble_testing.h"
#include "proteinmatrix/matrix_testing.h"
#include "proteinmatrix/protein_matrix.h"
#include "seqtools/drand48.h"
#include "seqtools/sequence_testing.h"

namespace {

constexpr int letterCount = 4;  // sequences draw from the first codes: A R N D

// Scores in [-6, 6], not symmetric, so that a swap of rows and columns shows.
ScoreMatrix UniformMatrix(int score) {
  ScoreMatrix matrix(proteinAlphabet, proteinAlphabet);
  for (auto& row : matrix.rows) std::fill(row.values.begin(), row.values.end(), score);
  return matrix;
}

std::uint64_t Bits(double d) {
  std::uint64_t bits;
  std::memcpy(&bits, &d, sizeof bits);
  return bits;
}

double Tolerance(long double expected) {
  return 1e-12 * std::max(1.0, std::fabs(static_cast<double>(expected)));
}

struct Model {
  double temperature;
  int open, ext;
};
std::ostream& operator<<(std::ostream& stream, const Model& m) {
  return stream << "T=" << m.temperature << " open=" << m.open << " ext=" << m.ext;
}

// A case name from the printed model: T_0_1_open_11_ext_1, T_minus1_open_11_ext_1.
std::string ModelName(const testing::TestParamInfo<Model>& entry) {
  std::string name;
  for (const char c : testing::PrintToString(entry.param)) {
    if (c == '-')
      name += "minus";
    else if (std::isalnum(static_cast<unsigned char>(c)))
      name += c;
    else if (name.empty() || name.back() != '_')
      name += '_';
  }
  return name;
}

class PartitionOracle : public testing::TestWithParam<Model> {};

// Random pairs of one to five letters, an asymmetric matrix.
TEST_P(PartitionOracle, MatchesEnumerationOfAllLocalAlignments) {
  const Model& model = GetParam();
  const std::uint32_t seed = 20240611;
  SCOPED_TRACE(testing::Message() << "seed " << seed);
  DRand48 random(seed);
  const ScoreMatrix matrix = RandomMatrix(random);
  const BoltzmannWeight weights(matrix, model.temperature);
  PartitionWorkspace workspace;
  for (int trial = 0; trial < 60; ++trial) {
    const ProteinSequence first = RandomProtein(random, 1 + trial % 5, letterCount);
    const ProteinSequence second = RandomProtein(random, 1 + trial / 5 % 5, letterCount);
    SCOPED_TRACE(testing::Message() << "trial " << trial << ": " << first << " / " << second);
    const LocalAlignmentSums oracle =
        EnumerateLocalAlignments(first, second, matrix, model.open, model.ext, model.temperature);
    const double result = SwPartitionFunctionExact(first, second, weights, model.open, model.ext, workspace);
    EXPECT_NEAR(result, static_cast<double>(oracle.Vellicor()), Tolerance(oracle.Vellicor()));
    if (model.temperature > 0) {
      EXPECT_GE(result, static_cast<double>(oracle.best));
      EXPECT_LE(result - static_cast<double>(oracle.best),
                model.temperature * std::log(1.0 + static_cast<double>(oracle.count)) + 1e-12);
    } else {
      EXPECT_LE(result, 0.0);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Models, PartitionOracle,
                         testing::Values(Model{0.1, 11, 1}, Model{1, 11, 1}, Model{2, 11, 1},
                                         Model{10, 11, 1}, Model{0.1, 3, 1}, Model{1, 3, 1}, Model{2, 3, 1},
                                         Model{10, 3, 1}, Model{0.1, 1, 2}, Model{1, 1, 2}, Model{2, 1, 2},
                                         Model{10, 1, 2}, Model{0.1, 0, 0}, Model{1, 0, 0}, Model{2, 0, 0},
                                         Model{10, 0, 0}, Model{1, 5, 0}, Model{-1, 11, 1}, Model{-3, 2, 1}),
                         ModelName);

TEST(PartitionFunction, ApproachesTheOptimalScoreAsTemperatureFalls) {
  DRand48 random(77);
  SCOPED_TRACE("seed 77");
  const ScoreMatrix matrix = RandomMatrix(random);
  for (int trial = 0; trial < 20; ++trial) {
    const ProteinSequence first = RandomProtein(random, 5, letterCount);
    const ProteinSequence second = RandomProtein(random, 4, letterCount);
    const std::int64_t best = EnumerateLocalAlignments(first, second, matrix, 3, 1, 1.0).best;
    // At the lowest temperatures the true excess (about T*e^(-1/T)) is below
    // the rounding of T*ln Z, hence the allowance of a few ulps.
    const double ulps = 1e-14 * static_cast<double>(std::max<std::int64_t>(1, best));
    double previousGap = HUGE_VAL;
    for (double t : {10.0, 2.0, 1.0, 0.3, 0.1, 0.03}) {
      const double gap = SwPartitionFunctionExact(first, second, BoltzmannWeight(matrix, t), 3, 1) -
                         static_cast<double>(best);
      EXPECT_GE(gap, -ulps) << "T=" << t;
      EXPECT_LE(gap, previousGap + ulps) << "T=" << t;
      previousGap = gap;
    }
    EXPECT_LT(previousGap, 0.03 * std::log(1.0 + 251)) << first << " / " << second;
  }
}

TEST(PartitionFunction, HighTemperatureCountsAlignments) {
  const ScoreMatrix matrix = UniformMatrix(3);
  const ProteinSequence first = ProteinOfCodes({0, 1, 2, 3}), second = ProteinOfCodes({3, 2, 1, 0, 1});
  const double t = 1e7;
  const std::int64_t count = EnumerateLocalAlignments(first, second, matrix, 11, 1, t).count;
  const double result = SwPartitionFunctionExact(first, second, BoltzmannWeight(matrix, t), 11, 1);
  EXPECT_NEAR(result / (t * std::log(1.0 + static_cast<double>(count))), 1.0, 1e-5);
}

struct Small {
  int length;
  int score;
  double temperature;
  int open, ext;
};
void PrintTo(const Small& c, std::ostream* out) {
  *out << c.length << " x " << c.length << " letters, pairs score " << c.score << ", T=" << c.temperature
       << " open=" << c.open << " ext=" << c.ext;
}

// Length, score, temperature and penalties: L3_s4_T1_open1_ext0, the point of
// a temperature written as a p, a minus sign as an m.
std::string SmallName(const testing::TestParamInfo<Small>& entry) {
  const Small& c = entry.param;
  std::string name = "L" + std::to_string(c.length) + "_s" + std::to_string(c.score) + "_T" +
                     testing::PrintToString(c.temperature) + "_open" + std::to_string(c.open) + "_ext" +
                     std::to_string(c.ext);
  for (char& letter : name)
    if (letter == '.')
      letter = 'p';
    else if (letter == '-')
      letter = 'm';
  return name;
}

class PartitionSmall : public testing::TestWithParam<Small> {};

// Every pair scoring s, closed forms: x = e^(s/T), g = e^(-(open+ext)/T).
TEST_P(PartitionSmall, ClosedForm) {
  const Small& c = GetParam();
  const ScoreMatrix matrix = UniformMatrix(c.score);
  const ProteinSequence first = ProteinOfCodes(std::vector<int>(c.length, 4));
  const ProteinSequence second = ProteinOfCodes(std::vector<int>(c.length, 7));
  const long double x = std::exp(c.score / static_cast<long double>(c.temperature));
  const long double g = std::exp(-(c.open + c.ext) / static_cast<long double>(c.temperature));
  long double z = 0;
  switch (c.length) {
    case 1:
      z = 1 + x;
      break;
    case 2:
      z = 1 + 4 * x + x * x;
      break;
    // Two alignments with one gap each side of the middle; the one with both
    // gaps (vertical first) only once; the diagonal of three.
    case 3:
      z = 1 + 9 * x + 4 * x * x + 4 * x * x * g + x * x * g * g + x * x * x;
      break;
  }
  const long double expected = c.temperature * std::log(z);
  EXPECT_NEAR(SwPartitionFunctionExact(first, second, BoltzmannWeight(matrix, c.temperature), c.open, c.ext),
              static_cast<double>(expected), Tolerance(expected));
}

INSTANTIATE_TEST_SUITE_P(Lengths, PartitionSmall,
                         testing::Values(Small{1, 0, 1, 11, 1}, Small{1, 5, 0.5, 11, 1},
                                         Small{1, -4, 2, 11, 1}, Small{2, 2, 1, 11, 1},
                                         Small{2, -1, 3, 11, 1}, Small{3, 4, 1, 11, 1}, Small{3, 4, 1, 1, 0},
                                         Small{3, 1, 5, 2, 1}, Small{3, 3, 0.2, 0, 1}),
                         SmallName);

TEST(PartitionFunction, OneLetterAtZeroIsLog2) {
  const ScoreMatrix matrix = UniformMatrix(0);
  EXPECT_DOUBLE_EQ(
      SwPartitionFunctionExact(ProteinOfCodes({0}), ProteinOfCodes({0}), BoltzmannWeight(matrix, 1), 11, 1),
      0.69314718055994531);
}

TEST(PartitionFunction, SymmetricMatrixSwapsFreely) {
  DRand48 random(5);
  SCOPED_TRACE("seed 5");
  ScoreMatrix matrix = RandomMatrix(random);
  for (int a = 0; a < 24; ++a)
    for (int b = 0; b < a; ++b) matrix[b][a] = matrix[a][b];
  const BoltzmannWeight weights(matrix, 1.5);
  for (int trial = 0; trial < 10; ++trial) {
    const ProteinSequence first = RandomProtein(random, 30, 20), second = RandomProtein(random, 45, 20);
    const double forward = SwPartitionFunctionExact(first, second, weights, 4, 1);
    EXPECT_NEAR(SwPartitionFunctionExact(second, first, weights, 4, 1), forward, 1e-12 * forward);
  }
}

TEST(PartitionFunction, RepeatedCallsGiveTheSameBytes) {
  DRand48 random(11);
  SCOPED_TRACE("seed 11");
  const ScoreMatrix matrix = RandomMatrix(random);
  const BoltzmannWeight weights(matrix, 1.0);
  const ProteinSequence first = RandomProtein(random, 40, 20), second = RandomProtein(random, 50, 20);
  const ProteinSequence longer = RandomProtein(random, 90, 20), shorter = RandomProtein(random, 7, 20);
  const double fresh = SwPartitionFunctionExact(first, second, weights, 11, 1);
  PartitionWorkspace workspace;
  EXPECT_EQ(Bits(SwPartitionFunctionExact(first, second, weights, 11, 1, workspace)), Bits(fresh));
  SwPartitionFunctionExact(longer, longer, weights, 11, 1, workspace);
  EXPECT_EQ(Bits(SwPartitionFunctionExact(first, second, weights, 11, 1, workspace)), Bits(fresh));
  SwPartitionFunctionExact(shorter, shorter, weights, 11, 1, workspace);
  EXPECT_EQ(Bits(SwPartitionFunctionExact(first, second, weights, 11, 1, workspace)), Bits(fresh));
  EXPECT_EQ(Bits(SwPartitionFunctionExact(first, second, weights, 11, 1)), Bits(fresh));
}

// Pinned: the digits follow from the fixed order of the xdouble operations;
// a reordered sum changes the last bits first, long before an oracle notices.
TEST(PartitionFunction, FixedOrderOfOperationsPinned) {
  DRand48 random(3);
  const ScoreMatrix matrix = RandomMatrix(random);
  const ProteinSequence first = RandomProtein(random, 300, 20), second = RandomProtein(random, 250, 20);
  struct Pin {
    double temperature;
    double expected;
  };
  for (const Pin& pin :
       {Pin{1.0, 0x1.56a21ec7fa477p+8}, Pin{0.25, 0x1.500b74ef219bp+8}, Pin{7.0, 0x1.489ee94767411p+10}}) {
    const double result =
        SwPartitionFunctionExact(first, second, BoltzmannWeight(matrix, pin.temperature), 11, 1);
    EXPECT_EQ(Bits(result), Bits(pin.expected)) << std::hexfloat << "T=" << pin.temperature << ": " << result;
  }
}

// Here the fused gap sums drop a side on the raw exponent of a product whose
// normalised form would have been kept (the extension weight's mantissa lies
// near 2^-36 at ext/T = 24.95); the plain sum of normalised products would end
// 33 ulps higher. The enumeration agrees with both to 1e-12.
TEST(PartitionFunction, GapSumsFollowTheFusedRule) {
  ScoreMatrix matrix(proteinAlphabet, proteinAlphabet);
  const int scores[4][4] = {{5, -2, 0, 5}, {-1, 2, 1, 0}, {-5, 5, 0, -2}, {5, -6, 5, -1}};  // A R N D
  for (int a = 0; a < 4; ++a)
    for (int b = 0; b < 4; ++b) matrix[a][b] = scores[a][b];
  ProteinSequence first, second;
  first = "DRAARARA";
  second = "RARRRDNR";
  const double t = 1 / 24.95;
  const double result = SwPartitionFunctionExact(first, second, BoltzmannWeight(matrix, t), 0, 1);
  EXPECT_EQ(Bits(result), Bits(0x1.a2f405ebd170ep+3)) << std::hexfloat << result;
  const long double expected = EnumerateLocalAlignments(first, second, matrix, 0, 1, t).Vellicor();
  EXPECT_NEAR(result, static_cast<double>(expected), Tolerance(expected));
}

// The fast kernel against the plain one, bit for bit: drawn and catalogue
// matrices, temperatures from where the weights span many powers of 2^72 to
// where they all round to 1 (and a negative one), penalties below zero to
// large, lengths from one letter up.
TEST(PartitionFunction, FastKernelGivesTheReferenceBitForBit) {
  DRand48 random(17);
  SCOPED_TRACE("seed 17");
  ScoreMatrix blosum62(proteinAlphabet, proteinAlphabet), pam250(proteinAlphabet, proteinAlphabet);
  ASSERT_TRUE(GetProteinMatrix("blosum62", blosum62));
  ASSERT_TRUE(GetProteinMatrix("pam250", pam250));
  const double temperatures[] = {1e-3, 0.04, 0.3, 1.0, 2.5, 10.0, 1e3, 1e300, -1.0};
  PartitionWorkspace workspace;
  for (int trial = 0; trial < 120; ++trial) {
    const ScoreMatrix drawn = RandomMatrix(random);
    const ScoreMatrix& matrix = trial % 3 == 0 ? blosum62 : trial % 3 == 1 ? pam250 : drawn;
    const ProteinSequence first = RandomProtein(random, 1 + static_cast<int>(random.Next() * 60), 20);
    const ProteinSequence second = RandomProtein(random, 1 + static_cast<int>(random.Next() * 60), 20);
    const int open = static_cast<int>(random.Next() * 17) - 2, ext = static_cast<int>(random.Next() * 5) - 1;
    for (const double temperature : temperatures) {
      const BoltzmannWeight weights(matrix, temperature);
      const double expected = SwPartitionFunctionReference(first, second, weights, open, ext);
      EXPECT_EQ(Bits(SwPartitionFunctionExact(first, second, weights, open, ext, workspace)), Bits(expected))
          << "trial " << trial << " T=" << temperature << " open " << open << " ext " << ext;
    }
  }
}

// A sequence against a mutated copy: the sums grow past 2^36 along the
// diagonal (and at the higher temperatures everywhere, many powers of 2^72),
// so cells on both sides of the normal range of the mantissas and of each
// exponent step, and the plain double form of a cell against its xdouble form.
TEST(PartitionFunction, CellsCrossingTheMantissaRangeGiveTheReferenceBitForBit) {
  DRand48 random(19);
  SCOPED_TRACE("seed 19");
  ScoreMatrix blosum62(proteinAlphabet, proteinAlphabet);
  ASSERT_TRUE(GetProteinMatrix("blosum62", blosum62));
  PartitionWorkspace workspace;
  for (int trial = 0; trial < 12; ++trial) {
    const ProteinSequence first = RandomProtein(random, 20 + trial * 7, 20);
    ProteinSequence second = first;
    for (int& code : second.codes)
      if (random.Next() < 0.2) code = static_cast<int>(random.Next() * 20);
    for (const double temperature : {0.7, 1.0, 1.6, 3.0, 10.0, 100.0})
      for (const int ext : {1, 0}) {
        const BoltzmannWeight weights(blosum62, temperature);
        EXPECT_EQ(Bits(SwPartitionFunctionExact(first, second, weights, 11 * ext, ext, workspace)),
                  Bits(SwPartitionFunctionReference(first, second, weights, 11 * ext, ext)))
            << "trial " << trial << " T=" << temperature << " ext " << ext;
      }
  }
}

TEST(PartitionFunction, EmptySequencesLeaveOnlyTheEmptyAlignment) {
  const ScoreMatrix matrix = UniformMatrix(5);
  const BoltzmannWeight weights(matrix, 1.0);
  const ProteinSequence empty, some = ProteinOfCodes({0, 1, 2});
  PartitionWorkspace workspace;
  EXPECT_EQ(SwPartitionFunctionExact(empty, some, weights, 11, 1, workspace), 0.0);
  EXPECT_EQ(SwPartitionFunctionExact(some, empty, weights, 11, 1, workspace), 0.0);
  EXPECT_EQ(SwPartitionFunctionExact(empty, empty, weights, 11, 1, workspace), 0.0);
}

TEST(PartitionFunction, RefusesSequencesOverAnotherAlphabet) {
  const ScoreMatrix matrix = UniformMatrix(1);
  const BoltzmannWeight weights(matrix, 1.0);
  Sequence dna(dnaAlphabet);
  dna.codes = {0, 1};
  const ProteinSequence protein = ProteinOfCodes({0, 1});
  EXPECT_THROW(SwPartitionFunctionExact(dna, protein, weights, 11, 1), Alphabet::MatchError);
  EXPECT_THROW(SwPartitionFunctionExact(protein, dna, weights, 11, 1), Alphabet::MatchError);
}

TEST(PartitionFunction, ExtremePenaltiesDoNotOverflowTheirSum) {
  const ScoreMatrix matrix = UniformMatrix(2);
  const BoltzmannWeight weights(matrix, 1e9);
  const ProteinSequence first = ProteinOfCodes({0, 1, 2}), second = ProteinOfCodes({2, 1, 0});
  // (INT_MAX + INT_MAX) / 1e9 is about 4.3: representable, and no int wraps.
  const double result = SwPartitionFunctionExact(first, second, weights, 2147483647, 2147483647);
  EXPECT_GT(result, 0.0);
  EXPECT_NEAR(result,
              static_cast<double>(
                  EnumerateLocalAlignments(first, second, matrix, 2147483647, 2147483647, 1e9).Vellicor()),
              1e-3);
}

// Both kernels, the fast one and the reference, reach the same range errors.
using Kernel = double (*)(const Sequence&, const Sequence&, const BoltzmannWeight&, int, int);
double FastKernel(const Sequence& first, const Sequence& second, const BoltzmannWeight& weights, int open,
                  int ext) {
  return SwPartitionFunctionExact(first, second, weights, open, ext);
}

TEST(PartitionFunction, GapWeightUnderflowsAtTinyTemperature) {
  const ScoreMatrix matrix = UniformMatrix(0);
  const BoltzmannWeight weights(matrix, 1e-11);  // zero scores: every pair weighs 1
  for (const Kernel kernel : {Kernel(FastKernel), Kernel(SwPartitionFunctionReference)})
    EXPECT_EQ(RangeErrorOf([&] {
                kernel(ProteinOfCodes({0, 1}), ProteinOfCodes({1, 0}), weights, 11, 1);
              }),
              "xdouble: underflow");
}

// The exact kernel's value from every build this processor runs, against
// the plain kernel's, bit for bit; or, where the plain kernel throws a range
// error, the same error from every build.
void ExpectEveryBuildGivesTheReference(const Sequence& first, const Sequence& second,
                                       const BoltzmannWeight& weights, int open, int ext,
                                       PartitionWorkspace& workspace) {
  std::string error = "no error";
  double expected = 0;
  try {
    expected = SwPartitionFunctionReference(first, second, weights, open, ext);
  } catch (const XdoubleRangeError& fault) {
    error = fault.Message();
  }
  for (const SimdTarget& build : PartitionExactTargets()) {
    workspace.exactTarget = build.id;
    double result = 0;
    const std::string seen = RangeErrorOf(
        [&] { result = SwPartitionFunctionExact(first, second, weights, open, ext, workspace); });
    EXPECT_EQ(seen, error) << build.name;
    if (error == "no error") {
      EXPECT_EQ(Bits(result), Bits(expected))
          << std::hexfloat << build.name << ": " << result << " for " << expected;
    }
  }
  workspace.exactTarget = 0;
}

TEST(PartitionFunction, EveryBuildIsListedAndAnUnknownOneRefused) {
  const std::vector<SimdTarget> builds = PartitionExactTargets();
  ASSERT_FALSE(builds.empty());
  EXPECT_EQ(builds.back().name, "SCALAR");  // the portable one, which every processor runs
  PartitionWorkspace workspace;
  workspace.exactTarget = 1234;
  const ScoreMatrix matrix = UniformMatrix(1);
  try {
    SwPartitionFunctionExact(ProteinOfCodes({0}), ProteinOfCodes({0}), BoltzmannWeight(matrix, 1.0), 11, 1,
                             workspace);
    ADD_FAILURE() << "no error";
  } catch (const UnknownSimdTarget& error) {
    EXPECT_EQ(error.Message(), "No exact partition kernel for target 1234");
  }
}

// Lengths on both sides of the strips of every build (1 to 8 rows) and of a
// single row or column, and a few longer pairs, drawn and catalogue matrices, temperatures from
// 0.01 (the weights span many powers of 2^72, the lanes' sums drop terms)
// to 1000 (all near 1) and a negative one, penalties from below zero up.
TEST(PartitionFunction, EveryBuildGivesTheReferenceOnDrawnPairs) {
  DRand48 random(23);
  SCOPED_TRACE("seed 23");
  ScoreMatrix blosum62(proteinAlphabet, proteinAlphabet);
  ASSERT_TRUE(GetProteinMatrix("blosum62", blosum62));
  const int lengths[] = {1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 31, 32, 33, 34, 47, 65, 80};
  const double temperatures[] = {0.01, 0.05, 0.1, 0.2, 0.5, 1.0, 3.0, 10.0, 1000.0, -0.5};
  PartitionWorkspace workspace;
  for (int trial = 0; trial < 60; ++trial) {
    const ScoreMatrix drawn = RandomMatrix(random);
    const ScoreMatrix& matrix = trial % 2 == 0 ? blosum62 : drawn;
    // The last ones longer: Z many ulps above most cells, which it then leaves out.
    const int firstLength = trial < 54 ? lengths[trial % 18] : 200 + trial;
    const int secondLength = trial < 54 ? lengths[(trial * 7 + 3) % 18] : 150 + 2 * trial;
    const ProteinSequence first = RandomProtein(random, firstLength, 20);
    const ProteinSequence second = RandomProtein(random, secondLength, 20);
    const int open = static_cast<int>(random.Next() * 17) - 2, ext = static_cast<int>(random.Next() * 5) - 1;
    for (const double temperature : temperatures) {
      SCOPED_TRACE(testing::Message()
                   << "trial " << trial << " " << first.Length() << " x " << second.Length()
                   << " T=" << temperature << " open " << open << " ext " << ext);
      ExpectEveryBuildGivesTheReference(first, second, BoltzmannWeight(matrix, temperature), open, ext,
                                        workspace);
    }
  }
}

// Related proteins, where long diagonals of high weights cross the normal
// range of the mantissas many times, at the temperatures where the certified
// sweep leaves them to the exact kernel, and above; and a protein against a
// mutated copy of itself, its diagonal's Z many powers of 2^72 above the rest.
TEST(PartitionFunction, EveryBuildGivesTheReferenceOnRelatedProteins) {
  // The globins of bench/data/globins45.fa, 141 to 153 letters.
  const std::vector<ProteinSequence> globins = ReadProteins(VELLICOR_SOURCE_DIR "/bench/data/globins45.fa");
  ASSERT_GE(globins.size(), 8u);
  const ScoreMatrix matrix = CatalogueMatrix("blosum62");
  PartitionWorkspace workspace;
  for (const double temperature : {0.01, 0.05, 0.1, 0.2, 1.0, 10.0, 1000.0})
    for (std::size_t k = 0; k < 8; k += 2) {
      SCOPED_TRACE(testing::Message() << "globins " << k << ", " << k + 1 << " T=" << temperature);
      ExpectEveryBuildGivesTheReference(globins[k], globins[k + 1], BoltzmannWeight(matrix, temperature), 11,
                                        1, workspace);
    }
  DRand48 random(29);
  ProteinSequence mutated = globins[0];
  for (int& code : mutated.codes)
    if (random.Next() < 0.1) code = static_cast<int>(random.Next() * 20);
  for (const double temperature : {0.01, 0.1, 1.0})
    ExpectEveryBuildGivesTheReference(globins[0], mutated, BoltzmannWeight(matrix, temperature), 11, 1,
                                      workspace);
}

// Range errors inside the table, in row 0, in column 0 and in Z, each where
// the plain kernel meets it first: every build throws the same one.
TEST(PartitionFunction, EveryBuildThrowsTheReferenceRangeError) {
  PartitionWorkspace workspace;
  struct Fault {
    int score;
    double temperature;
    int open, ext, length;
  };
  // A diagonal of pairs e^1e9 overflows from the fourteenth on; gaps of
  // e^-1e9 each underflow after fourteen letters of one gap; e^1e9 scores
  // against gaps of e^-(2e9) underflow a gap after a short diagonal.
  for (const Fault& fault : {Fault{10, 1e-8, 11, 1, 15}, Fault{10, 1e-8, 11, 1, 40}, Fault{0, 1e-9, 0, 1, 20},
                             Fault{0, 1e-9, 0, 1, 40}, Fault{1, 1e-9, 1, 1, 40}, Fault{-1, 1e-9, 0, 0, 40},
                             Fault{5, 2e-8, 0, 1, 33}}) {
    const ScoreMatrix matrix = UniformMatrix(fault.score);
    const BoltzmannWeight weights(matrix, fault.temperature);
    SCOPED_TRACE(testing::Message() << "score " << fault.score << " T=" << fault.temperature << " open "
                                    << fault.open << " ext " << fault.ext << " length " << fault.length);
    const ProteinSequence first = ProteinOfCodes(std::vector<int>(fault.length, 0));
    const ProteinSequence second = ProteinOfCodes(std::vector<int>(fault.length + 3, 0));
    ExpectEveryBuildGivesTheReference(first, second, weights, fault.open, fault.ext, workspace);
    ExpectEveryBuildGivesTheReference(second, first, weights, fault.open, fault.ext, workspace);
  }
}

// Z alone leaves the range: pairs of pair weights (the cells of row 1) of
// about 2^35 * (2^72)^(2^28 - 1) each, the most a cell holds is 2^36 of that.
TEST(PartitionFunction, EveryBuildThrowsWhereOnlyZLeavesTheRange) {
  const ScoreMatrix matrix = UniformMatrix(10);
  const double logPair = ((xdouble::exponentLimit - 1) * LogBound() + 35 * std::log(2.0)) / 2;
  const BoltzmannWeight weights(matrix, 10 / logPair);
  PartitionWorkspace workspace;
  EXPECT_EQ(RangeErrorOf([&] {
              SwPartitionFunctionReference(ProteinOfCodes({0, 0}), ProteinOfCodes(std::vector<int>(9, 0)),
                                           weights, 11, 1);
            }),
            "xdouble: overflow");
  ExpectEveryBuildGivesTheReference(ProteinOfCodes({0, 0}), ProteinOfCodes(std::vector<int>(9, 0)), weights,
                                    11, 1, workspace);
  ExpectEveryBuildGivesTheReference(ProteinOfCodes({0, 0, 0}), ProteinOfCodes(std::vector<int>(30, 0)),
                                    weights, 11, 1, workspace);
}

TEST(PartitionFunction, SumOverflowsAtTinyTemperature) {
  const ScoreMatrix matrix = UniformMatrix(10);
  const BoltzmannWeight weights(matrix, 1e-8);  // each pair e^1e9; fifteen in a row leave the range
  for (const Kernel kernel : {Kernel(FastKernel), Kernel(SwPartitionFunctionReference)})
    EXPECT_EQ(RangeErrorOf([&] {
                kernel(ProteinOfCodes(std::vector<int>(15, 0)), ProteinOfCodes(std::vector<int>(15, 0)),
                       weights, 11, 1);
              }),
              "xdouble: overflow");
}

}  // namespace
