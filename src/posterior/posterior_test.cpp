/*
 * Checks posterior tables of local alignments against other computations: full enumeration for
 * tiny random pairs, the partition function kernels for Z, and the sum rules of probabilities for
 * two real globins. ComputePosteriors then serves as the reference for StreamPosteriors, whose
 * rows, summary and TSV text are held against the table's. Values that must agree exactly are
 * compared as bits, the others within a tiny tolerance. Further tests cover range errors, memory
 * limits, the empty sequence and the TSV format.
 */
#include "posterior/posterior.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "align/local_alignment_oracle.h"
#include "align/partition/partition_function.h"
#include "extended_range/xdouble_testing.h"
#include "proteinmatrix/matrix_testing.h"
#include "proteinmatrix/protein_matrix.h"
#include "seqtools/drand48.h"
#include "seqtools/sequence_testing.h"

namespace {

constexpr int letterCount = 4;  // random sequences draw from A R N D

// Scores in [-6, 6], not symmetric, so that a swap of rows and columns shows.
std::uint64_t Bits(double d) {
  // Compared as integers, 0.0 and -0.0 differ and a NaN equals itself, unlike with == on doubles.
  // Going through memcpy is the defined way to read a double's bytes.
  std::uint64_t bits;
  std::memcpy(&bits, &d, sizeof bits);
  return bits;
}

struct Model {
  double temperature;
  int open, ext;
};
// GoogleTest prints parameters through this operator, and the suite's name generator builds the
// test names from the same text, so two models that print alike would clash.
std::ostream& operator<<(std::ostream& stream, const Model& m) {
  return stream << "T=" << m.temperature << " open=" << m.open << " ext=" << m.ext;
}

class PosteriorOracle : public testing::TestWithParam<Model> {};

// Random pairs of one to five letters, an asymmetric matrix: every posterior,
// every row and column sum, to 1e-12 relative; Z bit for bit the kernel's.
TEST_P(PosteriorOracle, MatchesEnumerationOfAllLocalAlignments) {
  const Model& model = GetParam();
  const std::uint32_t seed = 20261223;
  SCOPED_TRACE(testing::Message() << "seed " << seed);
  // The generator restarts from the same seed for every model, and no draw depends on the model,
  // so all of them see the same matrix and the same 40 pairs.
  DRand48 random(seed);
  const ScoreMatrix matrix = RandomMatrix(random);
  const BoltzmannWeight weights(matrix, model.temperature);
  for (int trial = 0; trial < 40; ++trial) {
    // The first 25 trials cover every combination of lengths 1 to 5, the rest repeat the first 15:
    // trial 7 gives 1 + 7 % 5 = 3 letters against 1 + 7 / 5 % 5 = 2.
    const ProteinSequence first = RandomProtein(random, 1 + trial % 5, letterCount);
    const ProteinSequence second = RandomProtein(random, 1 + trial / 5 % 5, letterCount);
    SCOPED_TRACE(testing::Message() << "trial " << trial << ": " << first << " / " << second);
    // Each alignment's weight goes to Z and to every pair it holds.
    const LocalAlignmentSums oracle =
        EnumerateLocalAlignments(first, second, matrix, model.open, model.ext, model.temperature);
    const PosteriorTable table = ComputePosteriors(first, second, weights, model.open, model.ext);
    ASSERT_EQ(table.rows, first.Length());
    ASSERT_EQ(table.columns, second.Length());
    EXPECT_EQ(Bits(model.temperature * table.logZ),
              Bits(SwPartitionFunctionReference(first, second, weights, model.open, model.ext)));
    // Z is at least 1, as the empty alignment counts 1, so logZ can lie near 0, where a purely
    // relative bound would be too strict. The bound is absolute up to logZ = 1 and relative above.
    EXPECT_NEAR(table.logZ, static_cast<double>(std::log(oracle.Z())), 1e-12 * std::max(1.0, table.logZ));
    long double expected = 0;
    std::vector<long double> rowSums(first.Length()), columnSums(second.Length());
    for (std::size_t i = 0; i < first.Length(); ++i)
      for (std::size_t j = 0; j < second.Length(); ++j) {
        const long double posterior = oracle.Posterior(i, j);
        EXPECT_NEAR(table.At(i, j), static_cast<double>(posterior), 1e-12 * static_cast<double>(posterior))
            << "pair " << i << ", " << j;
        rowSums[i] += posterior;
        columnSums[j] += posterior;
        expected += posterior;
      }
    for (std::size_t i = 0; i < first.Length(); ++i)
      EXPECT_NEAR(table.firstAligned[i], static_cast<double>(rowSums[i]),
                  1e-12 * static_cast<double>(rowSums[i]));
    for (std::size_t j = 0; j < second.Length(); ++j)
      EXPECT_NEAR(table.secondAligned[j], static_cast<double>(columnSums[j]),
                  1e-12 * static_cast<double>(columnSums[j]));
    EXPECT_NEAR(table.expectedPairs, static_cast<double>(expected), 1e-12 * static_cast<double>(expected));
  }
}

// The models include free gaps {2, 0, 0}, an extension dearer than the opening {1, 1, 2}, and a
// negative temperature, where penalties raise the weight: at T = -2 one gap of cost 2 + 1 weighs
// exp(3/2), about 4.48.
INSTANTIATE_TEST_SUITE_P(Models, PosteriorOracle,
                         testing::Values(Model{0.1, 11, 1}, Model{1, 11, 1}, Model{3, 11, 1},
                                         Model{0.3, 3, 1}, Model{1, 3, 1}, Model{10, 3, 1}, Model{1, 1, 2},
                                         Model{2, 0, 0}, Model{1, 5, 0}, Model{-2, 2, 1}),
                         [](const testing::TestParamInfo<Model>& param) {
                           std::string name = testing::PrintToString(param.param);
                           // Test names may hold only letters, digits and underscores: "T=0.1
                           // open=11 ext=1" becomes T_0_1_open_11_ext_1.
                           for (char& c : name)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name;
                         });

// The two globins of the examples, read with a few lines of FASTA parsing.
std::vector<ProteinSequence> ReadGlobins() { return ReadProteins(VELLICOR_EXAMPLES "/globins.fa"); }

// A real pair: each letter is aligned at most once (row and column sums at
// most 1), the sums agree with the expected pair count, and Z is the fast
// kernel's, bit for bit, at several temperatures.
TEST(Posteriors, GlobinSumsAreProbabilities) {
  const std::vector<ProteinSequence> globins = ReadGlobins();
  ASSERT_GE(globins.size(), 2u);
  const ScoreMatrix matrix = Blosum62();
  for (const double temperature : {0.5, 1.0, 4.0}) {
    SCOPED_TRACE(testing::Message() << "T=" << temperature);
    const BoltzmannWeight weights(matrix, temperature);
    const PosteriorTable table = ComputePosteriors(globins[0], globins[1], weights, 11, 1);
    EXPECT_EQ(Bits(temperature * table.logZ),
              Bits(SwPartitionFunctionExact(globins[0], globins[1], weights, 11, 1)));
    // Row sums, column sums and cells must each add up to expectedPairs, so a cell missing from
    // either set of sums shows. The orders of addition differ, hence a tolerance.
    double rowTotal = 0, columnTotal = 0, cellTotal = 0;
    for (std::size_t i = 0; i < table.rows; ++i) {
      EXPECT_LE(table.firstAligned[i], 1.0 + 1e-12);
      rowTotal += table.firstAligned[i];
    }
    for (std::size_t j = 0; j < table.columns; ++j) {
      EXPECT_LE(table.secondAligned[j], 1.0 + 1e-12);
      columnTotal += table.secondAligned[j];
    }
    for (const double p : table.probability) {
      EXPECT_GE(p, 0.0);
      cellTotal += p;
    }
    EXPECT_GT(table.expectedPairs, 10.0);  // the globins align over most of their length
    EXPECT_NEAR(rowTotal, table.expectedPairs, 1e-12 * table.expectedPairs);
    EXPECT_NEAR(columnTotal, table.expectedPairs, 1e-12 * table.expectedPairs);
    EXPECT_NEAR(cellTotal, table.expectedPairs, 1e-12 * table.expectedPairs);
  }
}

// A sequence against a copy with a few letters changed: the optimal alignment
// is the diagonal, and as T falls the mass gathers on it.
TEST(Posteriors, MassGathersOnTheOptimalDiagonalAsTemperatureFalls) {
  const std::vector<ProteinSequence> globins = ReadGlobins();
  ASSERT_GE(globins.size(), 1u);
  const ProteinSequence& first = globins[0];
  ProteinSequence second = first;
  DRand48 random(5);
  // Next() is below 1, so the products truncate to a valid position and a code from 0 to 19. A
  // position may be drawn twice or get its old letter back, so at most eight letters differ.
  for (int change = 0; change < 8; ++change)
    second.codes[static_cast<std::size_t>(random.Next() * second.Length())] =
        static_cast<int>(random.Next() * 20);
  const ScoreMatrix matrix = Blosum62();
  double previousShare = 0;
  for (const double temperature : {8.0, 3.0, 1.0, 0.3}) {
    SCOPED_TRACE(testing::Message() << "T=" << temperature);
    const BoltzmannWeight weights(matrix, temperature);
    const PosteriorTable table = ComputePosteriors(first, second, weights, 11, 1);
    double diagonal = 0;
    for (std::size_t i = 0; i < table.rows; ++i) diagonal += table.At(i, i);
    // Dividing by the expected pair count measures where the pairs lie, not how many there are; 1
    // would put all of them on the diagonal.
    const double share = diagonal / table.expectedPairs;
    EXPECT_GT(share, previousShare);
    previousShare = share;
    if (temperature < 1) {
      EXPECT_GT(share, 0.999);
      // Five letters at each end are left out, since a local alignment may stop short of the ends.
      // The form i + 5 < rows cannot wrap, as the unsigned rows - 5 could.
      for (std::size_t i = 5; i + 5 < table.rows; ++i) EXPECT_GT(table.At(i, i), 0.99) << "pair " << i;
    }
  }
}

// The range faults of the kernel, with its texts: here the gap weight
// underflows at a tiny temperature.
TEST(Posteriors, RangeFaultsAreTheKernels) {
  ScoreMatrix matrix(proteinAlphabet, proteinAlphabet);
  const ProteinSequence first = Protein("ARND"), second = Protein("ARN");
  const BoltzmannWeight weights(matrix, 1e-10);  // every score 0: the pair weights are 1
  const std::string kernel =
      RangeErrorOf([&] { SwPartitionFunctionReference(first, second, weights, 11, 1); });
  // Pinning the kernel's text first keeps the next comparison from passing on two runs that raise
  // nothing. One gap costs 11 + 1, and 12 / 1e-10 = 1.2e11 is well past the 1.34e10 where the
  // range of xdouble ends.
  EXPECT_EQ(kernel, "xdouble: underflow");
  EXPECT_EQ(RangeErrorOf([&] { ComputePosteriors(first, second, weights, 11, 1); }), kernel);
}

std::string TooLargeMessage(const Sequence& first, const Sequence& second, const BoltzmannWeight& weights,
                            std::uint64_t limit) {
  try {
    ComputePosteriors(first, second, weights, 11, 1, limit);
  } catch (const PosteriorTooLarge& error) {
    return error.Message();
  }
  return "no error";
}

TEST(Posteriors, RefusesTablesOverTheLimitBeforeAllocating) {
  const ScoreMatrix matrix = Blosum62();
  const BoltzmannWeight weights(matrix, 1.0);
  const ProteinSequence first = ProteinOfCodes(std::vector<int>(100000, 0));
  const ProteinSequence second = ProteinOfCodes(std::vector<int>(300000, 0));
  // The cells alone take 100000 * 300000 * 12 bytes, 343323 MiB rounded up; the other 43 MiB are
  // the rows of the passes.
  EXPECT_EQ(
      TooLargeMessage(first, second, weights, posteriorMemoryLimitBytes),
      "vellicor: posteriors of 100000 x 300000 residues need 343366 MiB, more than the 1024 MiB allowed");
  const ProteinSequence small = Protein("ARND");
  // One byte less than the need is refused, the exact need is admitted. Only the first 42
  // characters are compared, which keeps the amount of memory out of the expectation.
  EXPECT_EQ(TooLargeMessage(small, small, weights, PosteriorBytes(4, 4) - 1).substr(0, 42),
            "vellicor: posteriors of 4 x 4 residues nee");
  EXPECT_EQ(TooLargeMessage(small, small, weights, PosteriorBytes(4, 4)), "no error");
  // The long pair of the benchmarks fits the default with room to spare.
  EXPECT_LT(PosteriorBytes(2554, 3148), std::uint64_t{100} << 20);
  // 2^80 cells do not fit 64 bits, and a wrapped product could come out small enough to pass the
  // limit.
  EXPECT_EQ(PosteriorBytes(std::size_t{1} << 40, std::size_t{1} << 40), UINT64_MAX);
}

// The streamed rows are the table's, bit for bit, whatever the blocks: pairs
// of 1 to 60 rows (strides 2 to 14, a last block short or full).
TEST(StreamedPosteriors, RowsAreTheTablesBitForBit) {
  DRand48 random(31);
  SCOPED_TRACE("seed 31");
  const ScoreMatrix matrix = RandomMatrix(random);
  std::vector<ProteinSequence> firsts, seconds;
  // With 3, 12, 27 and 48 rows sqrt(3m) is whole (3, 6, 9 and 12) and divides m, so the last block
  // is full; 13 rows leave it short.
  for (const int rows : {1, 2, 3, 7, 12, 13, 27, 48, 60}) {
    firsts.push_back(RandomProtein(random, rows, 20));
    seconds.push_back(RandomProtein(random, 1 + static_cast<int>(random.Next() * 50), 20));
  }
  const std::vector<ProteinSequence> globins = ReadGlobins();
  // The globins go in last because the loop below uses BLOSUM62 for the last pair and the random
  // matrix for the others.
  firsts.push_back(globins.at(0));
  seconds.push_back(globins.at(1));
  for (std::size_t pair = 0; pair < firsts.size(); ++pair) {
    const Sequence& first = firsts[pair];
    const Sequence& second = seconds[pair];
    SCOPED_TRACE(testing::Message() << first.Length() << " x " << second.Length());
    const ScoreMatrix blosum = Blosum62();
    const ScoreMatrix& scores = pair + 1 == firsts.size() ? blosum : matrix;
    const BoltzmannWeight weights(scores, 1.5);
    const PosteriorTable table = ComputePosteriors(first, second, weights, 4, 1);
    // Counting the calls exposes a skipped, repeated or misplaced row. Cell differences are folded
    // into one flag, which gives one failure per pair instead of one per cell.
    std::size_t nextRow = 0;
    bool same = true;
    const PosteriorTable summary =
        StreamPosteriors(first, second, weights, 4, 1, [&](std::size_t i, const double* row) {
          EXPECT_EQ(i, nextRow++);
          for (std::size_t j = 0; j < second.Length(); ++j)
            same = same && Bits(row[j]) == Bits(table.At(i, j));
        });
    EXPECT_EQ(nextRow, first.Length());
    EXPECT_TRUE(same);
    EXPECT_TRUE(summary.probability.empty());
    EXPECT_EQ(summary.rows, table.rows);
    EXPECT_EQ(summary.columns, table.columns);
    EXPECT_EQ(Bits(summary.logZ), Bits(table.logZ));
    EXPECT_EQ(summary.firstAligned, table.firstAligned);
    EXPECT_EQ(Bits(summary.expectedPairs), Bits(table.expectedPairs));
    for (std::size_t j = 0; j < second.Length(); ++j)
      EXPECT_NEAR(summary.secondAligned[j], table.secondAligned[j], 1e-13);
  }
}

TEST(StreamedPosteriors, TsvRowsMakeTheTablesTsv) {
  const std::vector<ProteinSequence> globins = ReadGlobins();
  const ScoreMatrix matrix = Blosum62();
  const BoltzmannWeight weights(matrix, 2.0);
  std::ostringstream whole, streamed;
  WritePosteriorTsv(whole, ComputePosteriors(globins.at(0), globins.at(1), weights, 11, 1), globins.at(0),
                    globins.at(1), 0.01);
  WritePosteriorTsvHeader(streamed);
  StreamPosteriors(globins.at(0), globins.at(1), weights, 11, 1, [&](std::size_t i, const double* row) {
    WritePosteriorTsvRow(streamed, i, row, globins.at(0), globins.at(1), 0.01);
  });
  EXPECT_EQ(streamed.str(), whole.str());
  const std::string text = whole.str();
  // More than 140 line ends, one of them the header's, mean at least 140 listed pairs, so the
  // equality above cannot come from two nearly empty texts.
  EXPECT_GT(std::count(text.begin(), text.end(), '\n'), 140);
}

TEST(StreamedPosteriors, MemoryGrowsWithTheRootOfTheRows) {
  // By the estimate of 55 * sqrt(m) * n bytes the first pair needs about 8.7 million bytes and the
  // second about 156 million, while a full table for the second takes 4.8 billion.
  EXPECT_LT(StreamedPosteriorBytes(2554, 3148), std::uint64_t{10} << 20);
  EXPECT_LT(StreamedPosteriorBytes(20000, 20000), std::uint64_t{200} << 20);
  EXPECT_GT(PosteriorBytes(20000, 20000), posteriorMemoryLimitBytes);  // the table would not fit
  EXPECT_EQ(StreamedPosteriorBytes(std::size_t{1} << 62, std::size_t{1} << 62), UINT64_MAX);
  const ScoreMatrix matrix = Blosum62();
  const BoltzmannWeight weights(matrix, 1.0);
  const ProteinSequence first = ProteinOfCodes(std::vector<int>(100000, 0));
  const ProteinSequence second = ProteinOfCodes(std::vector<int>(300000, 0));
  std::string message = "no error";
  try {
    StreamPosteriors(first, second, weights, 11, 1, [](std::size_t, const double*) {});
  } catch (const PosteriorTooLarge& error) {
    message = error.Message();
  }
  // Rounds up to whole MiB, as the message does: one byte more than 1 MiB gives 2.
  const std::uint64_t mebibytes = (StreamedPosteriorBytes(100000, 300000) + (1 << 20) - 1) >> 20;
  EXPECT_EQ(message, "vellicor: posteriors of 100000 x 300000 residues need " + std::to_string(mebibytes) +
                         " MiB, more than the 1024 MiB allowed");
}

TEST(Posteriors, EmptySequenceLeavesOnlyTheEmptyAlignment) {
  const ScoreMatrix matrix = Blosum62();
  const BoltzmannWeight weights(matrix, 1.0);
  const PosteriorTable table = ComputePosteriors(Protein(""), Protein("ARN"), weights, 11, 1);
  EXPECT_EQ(table.rows, 0u);
  EXPECT_EQ(table.columns, 3u);
  EXPECT_TRUE(table.probability.empty());
  // Z is exactly the 1 of the empty alignment, so its logarithm is exactly 0 and needs no
  // tolerance.
  EXPECT_EQ(table.logZ, 0.0);
  EXPECT_EQ(table.expectedPairs, 0.0);
}

TEST(Posteriors, TsvListsThePairsAtOrAboveTheThreshold) {
  PosteriorTable table;
  table.rows = 2;
  table.columns = 3;
  // Row-major, three to a row: cell (1, 2) sits at 1 * 3 + 2 = 5 and is printed as positions 2 and
  // 3. The 0.25 equals the threshold used first, so it tests that the bound is inclusive.
  table.probability = {0.5, 0.25, 0.0, 1e-7, 0.75, 0.123456789};
  std::ostringstream out;
  // A precision other than the default shows that the rows keep to 6 digits and that the caller's
  // setting comes back.
  out.precision(17);
  WritePosteriorTsv(out, table, Protein("AW"), Protein("RND"), 0.25);
  EXPECT_EQ(out.str(),
            "i\tj\tquery_residue\ttarget_residue\tprobability\n"
            "1\t1\tA\tR\t0.5\n"
            "1\t2\tA\tN\t0.25\n"
            "2\t2\tW\tN\t0.75\n");
  EXPECT_EQ(out.precision(), 17);
  std::ostringstream all;
  WritePosteriorTsv(all, table, Protein("AW"), Protein("RND"), 0.0);
  EXPECT_NE(all.str().find("2\t1\tW\tR\t1e-07\n"), std::string::npos);
  EXPECT_NE(all.str().find("2\t3\tW\tD\t0.123457\n"), std::string::npos);
}

}  // namespace
