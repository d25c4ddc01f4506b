// The vector kernels of SmithWaterman against the plain kernel: every target
// this machine can run (the portable one included, forced), the scalar
// fallback and the dispatched entry, over a table of matrices, penalties and
// pairs of many lengths, and the inputs that push scores to the top of 8 and
// 16 bits and beyond.

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <iostream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "align/optimal/smith_waterman.h"
#include "proteinmatrix/protein_matrix.h"
#include "seqtools/sequence_testing.h"

namespace {

// The score, or the range error the reference throws instead.
struct Outcome {
  bool outOfRange;
  int score;
  bool operator==(const Outcome& other) const {
    return outOfRange == other.outOfRange && (outOfRange || score == other.score);
  }
};

std::ostream& operator<<(std::ostream& stream, const Outcome& outcome) {
  if (outcome.outOfRange) return stream << "ScoreOutOfRange";
  return stream << outcome.score;
}

template <class Kernel>
Outcome Run(Kernel kernel) {
  try {
    return {false, kernel()};
  } catch (const ScoreOutOfRange&) {
    return {true, 0};
  }
}

// Every kernel on one input against the reference.
void ExpectEveryKernelAgrees(const Sequence& first, const Sequence& second, const ScoreMatrix& matrix,
                             int open, int ext) {
  const Outcome expected = Run([&] { return SmithWatermanReference(first, second, matrix, open, ext); });
  EXPECT_EQ(Run([&] { return SmithWatermanScalar(first, second, matrix, open, ext); }), expected) << "scalar";
  EXPECT_EQ(Run([&] { return SmithWaterman(first, second, matrix, open, ext); }), expected) << "dispatched";
  for (const SimdTarget& target : SmithWatermanTargets())
    EXPECT_EQ(Run([&] { return SmithWatermanOnTarget(target, first, second, matrix, open, ext); }), expected)
        << target.name;
}

ScoreMatrix Catalogue(const std::string& name) {
  ScoreMatrix matrix(proteinAlphabet, proteinAlphabet);
  EXPECT_TRUE(GetProteinMatrix(name, matrix)) << name;
  return matrix;
}

// "asymmetric": random scores in -6..6, so that a row/column mix-up shows;
// "nearlySymmetric": BLOSUM62 but for one pair scored one way round only,
// high enough that optimal alignments take it (a pair may be swapped only
// under a matrix symmetric in every entry); BLOSUM62 scaled (below);
// otherwise a catalogue name.
ScoreMatrix MatrixNamed(const std::string& name) {
  if (name == "nearlySymmetric") {
    ScoreMatrix matrix = Catalogue("blosum62");
    matrix[proteinAlphabet.Code('W')][proteinAlphabet.Code('Y')] = 30;
    return matrix;
  }
  if (name == "asymmetric") {
    std::mt19937 random(7);
    std::uniform_int_distribution<int> score(-6, 6);
    ScoreMatrix matrix(proteinAlphabet, proteinAlphabet);
    for (int a = 0; a < proteinAlphabet.Size(); ++a)
      for (int b = 0; b < proteinAlphabet.Size(); ++b) matrix[a][b] = score(random);
    return matrix;
  }
  // Scaled BLOSUM62: "wide" has pair scores beyond 8 bits and scores beyond
  // 16 within a few letters; "triple" and "hundredfold" have scores that pass
  // the top of 8 and of 16 bits part-way through a pair, so that the lanes
  // hand the rows done on to wider arithmetic mid-pair.
  const std::pair<const char*, int> scaled[] = {{"wide", 1000}, {"triple", 3}, {"hundredfold", 100}};
  for (const auto& [scaledName, factor] : scaled)
    if (name == scaledName) {
      ScoreMatrix matrix = Catalogue("blosum62");
      for (int a = 0; a < proteinAlphabet.Size(); ++a)
        for (int b = 0; b < proteinAlphabet.Size(); ++b) matrix[a][b] *= factor;
      return matrix;
    }
  return Catalogue(name);
}

// Random codes over the whole alphabet ('-' included).
ProteinSequence RandomProtein(std::mt19937& random, std::size_t length) {
  std::uniform_int_distribution<int> letter(0, proteinAlphabet.Size() - 1);
  ProteinSequence sequence = Protein(std::string(length, 'A'));
  for (int& code : sequence.codes) code = letter(random);
  return sequence;
}

// A relative of `ancestor` of exactly `length` letters: substitutions,
// insertions and deletions at random, so that optimal alignments have gaps.
ProteinSequence Relative(std::mt19937& random, const ProteinSequence& ancestor, std::size_t length) {
  std::uniform_int_distribution<int> letter(0, proteinAlphabet.Size() - 1), event(0, 9);
  ProteinSequence relative = Protein(std::string(length, 'A'));
  std::size_t from = 0;
  for (int& code : relative.codes) {
    const int what = event(random);
    if (what == 0 || ancestor.Length() == 0) {
      code = letter(random);  // an insertion
      continue;
    }
    if (what == 1) from += 3;  // a deletion
    if (what == 2) {
      code = letter(random);
    } else {
      code = ancestor.codes[from % ancestor.Length()];
    }
    ++from;
  }
  return relative;
}

struct Penalties {
  const char* name;
  int open, ext;
};

const Penalties penalties[] = {
    {"open11ext1", 11, 1},
    {"free", 0, 0},
    {"open0ext3", 0, 3},
    {"open3ext0", 3, 0},
    {"open10ext2", 10, 2},
    {"negativeOpen", -2, 1},
    {"negativeExt", 2, -1},
    {"bothNegative", -1, -1},
    {"billion", 1000000000, 1000000000},
    {"intMax", INT_MAX, INT_MAX},
    {"intMaxOpen", INT_MAX, 0},
    {"intMaxExt", 0, INT_MAX},
};

// A random pair of the given lengths, the second independent of the first or
// a relative of it, both ways round.
void ExpectEveryKernelAgreesOnRandomPair(const ScoreMatrix& matrix, std::size_t firstLength,
                                         std::size_t secondLength, bool related, int open, int ext) {
  SCOPED_TRACE(std::to_string(firstLength) + " x " + std::to_string(secondLength) +
               (related ? " related" : " independent") + ", open " + std::to_string(open) + " ext " +
               std::to_string(ext));
  std::mt19937 random(static_cast<unsigned>(firstLength * 1009 + secondLength));
  const ProteinSequence first = RandomProtein(random, firstLength);
  const ProteinSequence second =
      related ? Relative(random, first, secondLength) : RandomProtein(random, secondLength);
  ExpectEveryKernelAgrees(first, second, matrix, open, ext);
  ExpectEveryKernelAgrees(second, first, matrix, open, ext);
}

// Lengths around the lane counts of every target (16 and 32 bytes), and
// longer; the 1000 x 1000 pair once, the rest both ways.
TEST(Lengths, EveryTargetEqualsTheReference) {
  const ScoreMatrix matrix = Catalogue("blosum62");
  const std::size_t lengths[] = {0, 1, 2, 15, 16, 17, 31, 32, 33, 150, 1000};
  for (std::size_t m : lengths)
    for (std::size_t n : lengths)
      if (m <= n) {
        ExpectEveryKernelAgreesOnRandomPair(matrix, m, n, false, 11, 1);
        if (m < 1000) ExpectEveryKernelAgreesOnRandomPair(matrix, m, n, true, 11, 1);
      }
}

// Every penalty of the table on one matrix per case, on lengths that straddle
// lane counts.
class Penalty : public testing::TestWithParam<const char*> {};

TEST_P(Penalty, EveryTargetEqualsTheReference) {
  const ScoreMatrix matrix = MatrixNamed(GetParam());
  for (const Penalties& gaps : penalties) {
    SCOPED_TRACE(gaps.name);
    for (std::size_t n : {1, 15, 16, 17, 31, 32, 33, 150}) {
      ExpectEveryKernelAgreesOnRandomPair(matrix, 17, n, true, gaps.open, gaps.ext);
      ExpectEveryKernelAgreesOnRandomPair(matrix, 150, n, true, gaps.open, gaps.ext);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Matrices, Penalty,
                         testing::Values("blosum62", "pam250", "identity", "match", "asymmetric",
                                         "nearlySymmetric", "wide", "triple", "hundredfold"),
                         [](const testing::TestParamInfo<const char*>& param) {
                           return std::string(param.param);
                         });

// Rows around the lane counts of 8 and 16-bit lanes in 128, 256 and 512-bit
// vectors, and around the lengths from which a target takes its widest
// vectors, with scores that stay in 8 bits, pass them part-way, and pass 16
// bits part-way; related pairs, so that gap runs cross the row where the
// lanes hand over.
TEST(Lengths, AroundTheLaneCountsAndTheWidths) {
  const std::size_t lengths[] = {7, 8, 9, 63, 64, 65, 127, 128, 129, 159, 160, 161, 319, 320, 321, 640, 641};
  for (const char* name : {"blosum62", "triple", "hundredfold"}) {
    SCOPED_TRACE(name);
    const ScoreMatrix matrix = MatrixNamed(name);
    for (std::size_t n : lengths) {
      ExpectEveryKernelAgreesOnRandomPair(matrix, 40, n, true, 11, 1);
      ExpectEveryKernelAgreesOnRandomPair(matrix, 150, n, true, 11, 1);
      ExpectEveryKernelAgreesOnRandomPair(matrix, 150, n, true, 3, 0);
    }
  }
}

TEST(Targets, ThePortableOneIsAmongThem) {
  const std::vector<SimdTarget> targets = SmithWatermanTargets();
  ASSERT_FALSE(targets.empty());
  const std::string last = targets.back().name;
  EXPECT_TRUE(last == "EMU128" || last == "SCALAR") << last;
  for (const SimdTarget& target : targets) std::cout << "target " << target.name << "\n";
}

TEST(Targets, AnUnknownOneIsRefused) {
  const ScoreMatrix matrix = Catalogue("blosum62");
  const ProteinSequence letters = Protein("WW");
  EXPECT_THROW(SmithWatermanOnTarget({0, "none"}, letters, letters, matrix, 11, 1), UnknownSimdTarget);
}

TEST(Targets, EveryOneRefusesAnotherAlphabet) {
  const ScoreMatrix matrix = Catalogue("blosum62");
  Sequence dna(dnaAlphabet);
  dna = "ACGT";
  const ProteinSequence protein = Protein("ACGT");
  for (const SimdTarget& target : SmithWatermanTargets()) {
    EXPECT_THROW(SmithWatermanOnTarget(target, dna, protein, matrix, 11, 1), Alphabet::MatchError);
    EXPECT_THROW(SmithWatermanOnTarget(target, protein, dna, matrix, 11, 1), Alphabet::MatchError);
  }
}

// Scores at and around the tops of 8 and 16 bits, and beyond 16.
struct SaturationCase {
  const char* name;
  int topPair;             // score of W against W; every other identity scores 1
  std::size_t identities;  // letters of a run of A after one W, in both sequences
};

const SaturationCase saturationCases[] = {
    {"below8Bits", 100, 26},     {"top8Bits", 100, 27},         {"above8Bits", 100, 28},
    {"pairAbove8Bits", 200, 0},  {"below16Bits", 32000, 766},   {"top16Bits", 32000, 767},
    {"above16Bits", 32000, 768}, {"pairAbove16Bits", 40000, 0}, {"pairAtIntMax", INT_MAX, 0},
    {"beyondInt", INT_MAX, 1},   {"pairFarBelow", -100000, 5},
};

TEST(Saturation, AtAndAroundTheTopsOfTheLanes) {
  for (const SaturationCase& given : saturationCases) {
    SCOPED_TRACE(given.name);
    ScoreMatrix matrix = Catalogue("match");
    const int w = proteinAlphabet.Code('W');
    matrix[w][w] = given.topPair;
    const std::string letters = "W" + std::string(given.identities, 'A');
    const ProteinSequence first = Protein("CC" + letters + "DD"), second = Protein("E" + letters + "K");
    ExpectEveryKernelAgrees(first, second, matrix, 11, 1);
    ExpectEveryKernelAgrees(first, second, matrix, 0, 0);
  }
}

// Real scores past 16 bits from a catalogue matrix: long identical runs.
TEST(Saturation, LongIdenticalSequencesPass16Bits) {
  const ScoreMatrix matrix = Catalogue("pam250");  // W against W scores 17
  const ProteinSequence first = Protein(std::string(1930, 'W')), second = Protein(std::string(1940, 'W'));
  ExpectEveryKernelAgrees(first, second, matrix, 11, 1);
  EXPECT_EQ(SmithWaterman(first, second, matrix, 11, 1), 1930 * 17);
}

TEST(Saturation, OneLetterAndEmptySequences) {
  const ScoreMatrix matrix = Catalogue("blosum62");
  const ProteinSequence empty = Protein(""), one = Protein("W"), other = Protein("A");
  for (const Penalties& gaps : penalties) {
    ExpectEveryKernelAgrees(empty, empty, matrix, gaps.open, gaps.ext);
    ExpectEveryKernelAgrees(one, empty, matrix, gaps.open, gaps.ext);
    ExpectEveryKernelAgrees(one, one, matrix, gaps.open, gaps.ext);
    ExpectEveryKernelAgrees(one, other, matrix, gaps.open, gaps.ext);
  }
}

}  // namespace

namespace {

// One query against many targets (SmithWatermanScores), every score held to
// the reference's on its pair, or the reference's range error to be thrown.
void ExpectEveryTargetsBuildAgrees(const ProteinSequence& query, const std::vector<ProteinSequence>& targets,
                                   const ScoreMatrix& matrix, int open, int ext) {
  std::vector<Outcome> expected;
  bool anyOutOfRange = false;
  for (const ProteinSequence& target : targets) {
    expected.push_back(Run([&] { return SmithWatermanReference(query, target, matrix, open, ext); }));
    anyOutOfRange = anyOutOfRange || expected.back().outOfRange;
  }
  std::vector<const Sequence*> seconds;
  for (const ProteinSequence& target : targets) seconds.push_back(&target);
  const auto check = [&](const auto& scoresOf, const std::string& name) {
    std::vector<int> scores;
    if (anyOutOfRange) {
      EXPECT_THROW(scoresOf(scores), ScoreOutOfRange) << name;
      return;
    }
    scoresOf(scores);
    ASSERT_EQ(scores.size(), targets.size()) << name;
    for (std::size_t k = 0; k < targets.size(); ++k)
      EXPECT_EQ((Outcome{false, scores[k]}), expected[k])
          << name << ", target " << k << " of " << targets[k].Length() << " letters";
  };
  check([&](std::vector<int>& scores) { SmithWatermanScores(query, seconds, matrix, open, ext, scores); },
        "dispatched");
  for (const SimdTarget& target : SmithWatermanTargets())
    check(
        [&](std::vector<int>& scores) {
          SmithWatermanScoresOnTarget(target, query, seconds, matrix, open, ext, scores);
        },
        target.name);
}

// A query and its targets: `count` targets of lengths spread over
// minLength..maxLength in a shuffled order (so that the groups of alike
// lengths mix the order given), every `relatedEvery`-th a relative of the
// query, and one empty target.
struct TargetsCase {
  const char* name;
  std::size_t queryLength, count, minLength, maxLength, relatedEvery;
};

// Queries of one row and of row counts off the passes' multiples; target
// counts around the lane counts of 16, 32 and 64 bytes and below a quarter
// of them (no group pays: every pair alone); lengths of one letter, mixed
// in one group, and around the longest the lanes take.
const TargetsCase targetsCases[] = {
    {"oneRow", 1, 70, 1, 70, 0},
    {"fifteenTargets", 5, 15, 1, 40, 3},
    {"sixteenTargets", 6, 16, 1, 40, 3},
    {"thirtyThreeTargets", 7, 33, 1, 64, 4},
    {"sixtyThreeTargets", 9, 63, 1, 64, 5},
    {"sixtyFourOneLetterTargets", 10, 64, 1, 1, 0},
    {"sixtyFiveTargets", 11, 65, 1, 300, 6},
    {"fewTargets", 50, 3, 100, 200, 2},
    {"twoGroupsAndSome", 120, 140, 1, 300, 7},
    {"aroundTheLongest", 13, 20, 2040, 2056, 5},
};

TEST(ManyTargets, EveryTargetEqualsTheReference) {
  for (const TargetsCase& given : targetsCases) {
    std::mt19937 random(static_cast<unsigned>(given.queryLength * 131 + given.count));
    const ProteinSequence query = RandomProtein(random, given.queryLength);
    std::vector<ProteinSequence> targets;
    for (std::size_t k = 0; k < given.count; ++k) {
      const std::size_t length =
          given.minLength + (k * 7919) % (given.maxLength - given.minLength + 1);  // spread, not sorted
      targets.push_back(given.relatedEvery > 0 && k % given.relatedEvery == 0
                            ? Relative(random, query, length)
                            : RandomProtein(random, length));
    }
    targets.push_back(ProteinSequence());
    for (const char* matrixName :
         {"blosum62", "asymmetric", "nearlySymmetric", "wide", "triple", "hundredfold"}) {
      const ScoreMatrix matrix = MatrixNamed(matrixName);
      for (const Penalties& gaps : penalties) {
        SCOPED_TRACE(std::string(given.name) + ", " + matrixName + ", " + gaps.name);
        ExpectEveryTargetsBuildAgrees(query, targets, matrix, gaps.open, gaps.ext);
      }
    }
  }
}

// Lanes whose scores reach the top of 8 bits, or of 16, or just miss it,
// among lanes that stay low, in one group: each target that meets the top
// of 8 bits goes on in 16-bit lanes (where the target has them), each that
// meets the top of 16 alone.
TEST(ManyTargets, LanesAtTheTopsOfTheirBitsGoOnWider) {
  struct Top {
    const char* name;
    int topPair;             // score of W against W; every other identity scores 1
    std::size_t identities;  // the fewest letters of a run of A after one W; up to 5 more
  };
  for (const Top& top : {Top{"eightBits", 100, 24}, Top{"sixteenBits", 32000, 764}}) {
    ScoreMatrix matrix = Catalogue("match");
    const int w = proteinAlphabet.Code('W');
    matrix[w][w] = top.topPair;
    const ProteinSequence query = Protein("CCW" + std::string(top.identities + 6, 'A') + "DD");
    std::mt19937 random(5);
    std::vector<ProteinSequence> targets;
    for (std::size_t k = 0; k < 70; ++k)
      targets.push_back(k % 3 == 0 ? Protein("EW" + std::string(top.identities + k / 3 % 6, 'A') + "K")
                                   : RandomProtein(random, 20 + k % 13));
    for (const Penalties& gaps : penalties) {
      SCOPED_TRACE(std::string(top.name) + ", " + gaps.name);
      ExpectEveryTargetsBuildAgrees(query, targets, matrix, gaps.open, gaps.ext);
    }
  }
}

TEST(ManyTargets, AnotherAlphabetIsRefusedBeforeAnyScore) {
  const ScoreMatrix matrix = Catalogue("blosum62");
  Sequence dna(dnaAlphabet);
  dna = "ACGT";
  const ProteinSequence some = Protein("ARND");
  std::vector<const Sequence*> seconds(40, &some);
  seconds.push_back(&dna);
  std::vector<int> scores;
  EXPECT_THROW(SmithWatermanScores(some, seconds, matrix, 11, 1, scores), Alphabet::MatchError);
  for (const SimdTarget& target : SmithWatermanTargets())
    EXPECT_THROW(SmithWatermanScoresOnTarget(target, some, seconds, matrix, 11, 1, scores),
                 Alphabet::MatchError)
        << target.name;
  EXPECT_THROW(SmithWatermanScoresOnTarget({0, "none"}, some, {&some}, matrix, 11, 1, scores),
               UnknownSimdTarget);
  SmithWatermanScores(ProteinSequence(), {&some, &some}, matrix, 11, 1, scores);
  EXPECT_EQ(scores, (std::vector<int>{0, 0}));
}

}  // namespace
