#include "kbest/kbest_alignments.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "kbest/candidate_list.h"
#include "kbest/constrained_alignment.h"
#include "kbest/edit_script.h"
#include "kbest/kbest_oracle.h"
#include "kbest/region_sweep.h"
#include "kbest/run_inputs.h"
#include "kbest/used_pairs.h"
#include "proteinmatrix/matrix_testing.h"
#include "proteinmatrix/protein_matrix.h"
#include "seqtools/drand48.h"
#include "seqtools/sequence_testing.h"

using namespace kbest_oracle;

namespace {

const std::string tooMany = "The number of alignments computed is too large";

// One engine run with `count` slots, each with its own record; slots start
// at INT_MIN so that unwritten ones show.
struct KBestRun {
  std::vector<int> slots;
  std::vector<AlignSequence<AlignEntry>> records;
  std::string error;  // the message if the run threw

  std::size_t Written() const {
    std::size_t k = 0;
    while (k < slots.size() && slots[k] != INT_MIN) ++k;
    return k;
  }
};

KBestRun RunKBest(KBestAlignments& engine, const Sequence& first, const Sequence& second,
                  const ScoreMatrix& matrix, int open, int ext, std::size_t count) {
  KBestRun run;
  run.slots.assign(count, INT_MIN);
  run.records.resize(count);
  for (std::size_t k = 0; k < count; ++k) engine.AddAlignment(run.slots[k], run.records[k]);
  try {
    engine.KBest(first, second, matrix, open, ext);
  } catch (const ExceptionBase& error) {
    run.error = error.Message();
  }
  return run;
}

KBestRun RunKBest(const Sequence& first, const Sequence& second, const ScoreMatrix& matrix, int open, int ext,
                  std::size_t count) {
  KBestAlignments engine;
  return RunKBest(engine, first, second, matrix, open, ext, count);
}

std::vector<long> WrittenScores(const KBestRun& run) {
  return {run.slots.begin(), run.slots.begin() + static_cast<long>(run.Written())};
}

// Checks a run against the quadratic oracle: every reported alignment is a
// valid local alignment whose columns score its slot's score, no pair is in
// two of them, slot k holds the best score of any alignment avoiding the
// pairs of alignments 0..k-1 (exact whatever ties there are, since it takes
// the engine's own choices), and the run ends early exactly when no positive
// alignment is left.
void ExpectSound(const KBestRun& run, const Sequence& first, const Sequence& second, const Scoring& scoring) {
  PairSet used;
  const std::size_t written = run.Written();
  for (std::size_t k = 0; k < written; ++k) {
    SCOPED_TRACE("alignment " + std::to_string(k));
    EXPECT_EQ(run.slots[k], BestLocalScore(first.codes, second.codes, scoring, used));
    std::string problems;
    const Chain pairs = RecordPairs(run.records[k], first.Length(), second.Length(), problems);
    EXPECT_EQ(problems, "");
    EXPECT_EQ(ChainScore(first.codes, second.codes, scoring, pairs), run.slots[k]);
    for (const auto& pair : pairs)
      EXPECT_TRUE(used.insert(pair).second) << "pair " << pair.first << "," << pair.second;
  }
  if (written < run.slots.size()) {
    EXPECT_EQ(run.error, tooMany);
    EXPECT_EQ(BestLocalScore(first.codes, second.codes, scoring, used), 0);
  } else {
    EXPECT_EQ(run.error, "");
  }
}

// ---------------------------------------------------------------------------
// Against the oracles on random tiny pairs

struct OracleCase {
  const char* name;
  const char* matrix;  // a catalogue name, or nullptr for a random matrix
  const char* letters;
  int open, ext;  // -1: drawn per trial from 0..2
  int maxLength;
  int trials;
  std::uint32_t seed;
};

std::ostream& operator<<(std::ostream& out, const OracleCase& c) { return out << c.name; }

class KBestOracle : public testing::TestWithParam<OracleCase> {};

int Draw(DRand48& random, int below) { return static_cast<int>(random.Next() * below); }

TEST_P(KBestOracle, EveryAlignmentIsTheBestThatIsLeft) {
  const OracleCase& c = GetParam();
  DRand48 random(c.seed);
  const int letterCount = static_cast<int>(std::char_traits<char>::length(c.letters));
  for (int trial = 0; trial < c.trials; ++trial) {
    ScoreMatrix matrix(proteinAlphabet, proteinAlphabet);
    if (c.matrix) {
      matrix = CatalogueMatrix(c.matrix);
    } else {  // small values: many equal scores
      for (int r = 0; r < letterCount; ++r)
        for (int col = 0; col < letterCount; ++col)
          matrix[proteinAlphabet.Code(c.letters[r])][proteinAlphabet.Code(c.letters[col])] =
              Draw(random, 5) - 2;
    }
    std::string a, b;
    for (int n = Draw(random, c.maxLength + 1); n > 0; --n) a += c.letters[Draw(random, letterCount)];
    for (int n = Draw(random, c.maxLength + 1); n > 0; --n) b += c.letters[Draw(random, letterCount)];
    const int open = c.open >= 0 ? c.open : Draw(random, 3);
    const int ext = c.ext >= 0 ? c.ext : Draw(random, 3);
    // Beyond the number of alignments, and below it, where the list is full.
    const auto pairs = static_cast<int>(a.size() * b.size());
    const auto count = static_cast<std::size_t>(1 + Draw(random, pairs + 2));
    SCOPED_TRACE("seed " + std::to_string(c.seed) + " trial " + std::to_string(trial) + ": " + a + " / " + b +
                 " open " + std::to_string(open) + " ext " + std::to_string(ext) + " K " +
                 std::to_string(count));
    const ProteinSequence first = Protein(a.c_str()), second = Protein(b.c_str());
    const Scoring scoring{&matrix, open, ext};
    const KBestRun run = RunKBest(first, second, matrix, open, ext, count);
    ExpectSound(run, first, second, scoring);
    if (a.size() * b.size() <= 20) {  // the branching oracle is exponential
      // The independent greedy oracle, its own choices among equal-scoring
      // alignments branching: where no choice changes a later score it
      // yields one sequence, and the engine's must be it slot by slot;
      // otherwise the engine's must be one of those it yields.
      const auto sequences = GreedySequences(first.codes, second.codes, scoring, count);
      EXPECT_EQ(sequences.count(WrittenScores(run)), 1u);
      // The two oracles agree on the best alignment.
      long best = 0;
      for (const Chain& chain : AllChains(a.size(), b.size()))
        best = std::max(best, ChainScore(first.codes, second.codes, scoring, chain));
      EXPECT_EQ(best, BestLocalScore(first.codes, second.codes, scoring, {}));
    }
    if (HasFailure()) return;  // one trace is enough
  }
}

INSTANTIATE_TEST_SUITE_P(
    Random, KBestOracle,
    testing::Values(OracleCase{"pam250_open11", "pam250", "CAGW", 11, 1, 6, 300, 1},
                    OracleCase{"pam250_open0", "pam250", "CAGW", 0, 2, 6, 300, 2},
                    OracleCase{"blosum62_small_gaps", "blosum62", "ACGHW", 3, 1, 6, 300, 3},
                    OracleCase{"blosum62_free_gaps", "blosum62", "ACGHW", 0, 0, 6, 300, 4},
                    OracleCase{"random_matrix_ties", nullptr, "AC", -1, -1, 6, 600, 5},
                    OracleCase{"random_matrix_longer", nullptr, "ACDE", -1, -1, 14, 300, 6}),
    [](const testing::TestParamInfo<OracleCase>& param) { return std::string(param.param.name); });

// Real proteins: the scores Debian's EMBOSS matcher reports for the pair with
// BLOSUM62, gap open 12 and extension 1 (its open includes the first
// extension), and the oracle's checks on every alignment.
TEST(KBest, HemoglobinsMatchAnIndependentImplementation) {
  const ProteinSequence first = Protein(
      "VLSPADKTNVKAAWGKVGGHAGEYGAEALERMFLSFPTTKTYFPHFDLSHGSAQVKGHGKKVADALTLAVGHVDDMPQAL"
      "SALSDLHAHKLRVDPVNFKLLSHCLLVTLAAHLPAEFTPAVHASLDKFLASVSTVLTSKYR");
  const ProteinSequence second = Protein(
      "VHLSDGEKNAISTAWGKVHAAEVGAEALGRLLVVYPWTQRFFDSFGDLSSASAVMGNAKVKAHGKKVIDSFSNGLKHLDN"
      "LKGTFASLSELHCDKLHVDPENFKLLGNMIVIVMAHHLGKDFTPEAQAAFQKVVAGVANALAHKYH");
  const ScoreMatrix matrix = CatalogueMatrix("blosum62");
  const KBestRun run = RunKBest(first, second, matrix, 11, 1, 20);
  const std::vector<long> expected{297, 20, 19, 19, 19, 19, 19, 19, 19, 18,
                                   17,  17, 17, 17, 17, 17, 17, 17, 16, 16};
  EXPECT_EQ(WrittenScores(run), expected);
  ExpectSound(run, first, second, Scoring{&matrix, 11, 1});
}

// ---------------------------------------------------------------------------
// Public behaviour

// Fault: after findmax had emptied the list, a start point equal to the
// reported one, offered again by the recomputation, went into the reported
// record and was lost, and the run ended early although the A-G alignment
// was still free.
TEST(KBest, StartPointOfferedAgainAfterTheListEmptiedIsKept) {
  const ScoreMatrix matrix = CatalogueMatrix("pam250");
  const ProteinSequence first = Protein("CAGG"), second = Protein("CG");
  const KBestRun three = RunKBest(first, second, matrix, 0, 2, 3);
  EXPECT_EQ(three.error, "");
  EXPECT_EQ(three.slots, (std::vector<int>{15, 5, 1}));
  ExpectSound(three, first, second, Scoring{&matrix, 0, 2});
  const KBestRun four = RunKBest(first, second, matrix, 0, 2, 4);
  EXPECT_EQ(four.error, tooMany);
  EXPECT_EQ(four.slots, (std::vector<int>{15, 5, 1, INT_MIN}));
}

TEST(KBest, ZeroSlotsComputeAndWriteNothing) {
  const ScoreMatrix matrix = CatalogueMatrix("blosum62");
  const ProteinSequence empty, some = Protein("WW");
  KBestAlignments engine;
  EXPECT_NO_THROW(engine.KBest(empty, some, matrix, 11, 1));
  EXPECT_NO_THROW(engine.KBest(some, some, matrix, 11, 1));
  // The registrations are consumed: a second call runs with K = 0.
  int slot = 0;
  AlignSequence<AlignEntry> record;
  engine.AddAlignment(slot, record);
  engine.KBest(some, some, matrix, 11, 1);
  EXPECT_EQ(slot, 22);
  slot = 77;
  record.Clear();
  record.Append(AlignEntry{3, 4, 0.5});
  EXPECT_NO_THROW(engine.KBest(empty, some, matrix, 11, 1));
  EXPECT_EQ(slot, 77);
  EXPECT_EQ(record.entries, (std::vector<AlignEntry>{{3, 4, 0.5}}));
}

TEST(KBest, EmptySequenceRunsOutAtOnce) {
  const ScoreMatrix matrix = CatalogueMatrix("blosum62");
  const ProteinSequence empty, some = Protein("WCW");
  const std::vector<std::pair<const Sequence*, const Sequence*>> pairs{
      {&empty, &some}, {&some, &empty}, {&empty, &empty}};
  for (const auto& [first, second] : pairs) {
    const KBestRun run = RunKBest(*first, *second, matrix, 11, 1, 2);
    EXPECT_EQ(run.error, tooMany);
    EXPECT_EQ(run.Written(), 0u);
  }
}

TEST(KBest, FewPairsFillTheFirstSlotsThenRunOut) {
  const ScoreMatrix matrix = CatalogueMatrix("blosum62");
  const ProteinSequence first = Protein("WAW"), second = Protein("WPW");
  const KBestRun run = RunKBest(first, second, matrix, 11, 1, 5);
  EXPECT_EQ(run.error, tooMany);
  // W-W, A-P, W-W first; then the two crossing W-W pairs, one at a time.
  EXPECT_EQ(run.slots, (std::vector<int>{21, 11, 11, INT_MIN, INT_MIN}));
  ExpectSound(run, first, second, Scoring{&matrix, 11, 1});
}

TEST(KBest, ScoreBeyondIntIsRefusedNotWrapped) {
  const ScoreMatrix matrix = CatalogueMatrix("blosum62");
  // Every gap run is a reward of at least 2 * 2^31.
  const KBestRun run = RunKBest(Protein("WAW"), Protein("WW"), matrix, INT_MIN, INT_MIN, 2);
  EXPECT_EQ(run.error.rfind("Alignment score ", 0), 0u) << run.error;
  EXPECT_NE(run.error.find(" does not fit in an int"), std::string::npos) << run.error;
  EXPECT_EQ(run.Written(), 0u);
}

TEST(KBest, RecordListsColumnsFromTheEnd) {
  const ScoreMatrix matrix = CatalogueMatrix("blosum62");
  // W-W, then C against a gap, then W-W: 11 - 12 + 11 = 10 beats 11 only
  // when the gap is cheap; with open 0 it costs 1.
  const KBestRun run = RunKBest(Protein("AWCWA"), Protein("PWWP"), matrix, 0, 1, 1);
  ASSERT_EQ(run.Written(), 1u);
  EXPECT_EQ(run.slots[0], 21);
  const std::vector<AlignEntry> expected{{3, 2, 0.0}, {2, -1, 0.0}, {1, 1, 0.0}};
  EXPECT_EQ(run.records[0].entries, expected);
}

TEST(KBest, RecordsAreReleasedAndTheObjectServesAgain) {
  const ScoreMatrix matrix = CatalogueMatrix("pam250");
  const ProteinSequence first = Protein("CAGGWCAWG"), second = Protein("CGWWAGC");
  KBestAlignments engine;
  const KBestRun once = RunKBest(engine, first, second, matrix, 3, 1, 4);
  EXPECT_FALSE(engine.HoldsRecords());
  const KBestRun failed = RunKBest(engine, first, second, matrix, 3, 1, 60);
  EXPECT_EQ(failed.error, tooMany);
  EXPECT_FALSE(engine.HoldsRecords());
  const KBestRun again = RunKBest(engine, first, second, matrix, 3, 1, 4);
  EXPECT_EQ(again.slots, once.slots);
  for (std::size_t k = 0; k < 4; ++k) EXPECT_EQ(again.records[k].entries, once.records[k].entries);
  // Here the failed longer run began with the same four scores (with equal
  // scores about, a smaller K may legitimately choose differently).
  EXPECT_EQ(std::vector<int>(failed.slots.begin(), failed.slots.begin() + 4), once.slots);
}

TEST(KBest, SharedRecordHoldsTheLastAlignment) {
  const ScoreMatrix matrix = CatalogueMatrix("blosum62");
  const ProteinSequence first = Protein("WAW"), second = Protein("WPW");
  const KBestRun separate = RunKBest(first, second, matrix, 11, 1, 2);
  KBestAlignments engine;
  int best = 0, next = 0;
  AlignSequence<AlignEntry> record;
  engine.AddAlignment(best, record);
  engine.AddAlignment(next, record);
  engine.KBest(first, second, matrix, 11, 1);
  EXPECT_EQ(best, 21);
  EXPECT_EQ(next, 11);
  EXPECT_EQ(record.entries, separate.records[1].entries);
}

struct CountCase {
  long long count;
  std::size_t firstLength, secondLength;
  int open, ext;
  const char* message;  // empty: accepted
};

void PrintTo(const CountCase& c, std::ostream* out) {
  *out << c.count << " alignments of " << c.firstLength << " x " << c.secondLength << " letters, open "
       << c.open << " ext " << c.ext << (*c.message ? ": refused" : ": accepted");
}

// k101_10x10_open11_ext1; a minus sign is written as "minus".
std::string CountCaseName(const testing::TestParamInfo<CountCase>& entry) {
  const auto number = [](auto value) {
    std::string text = std::to_string(value);
    return text[0] == '-' ? "minus" + text.substr(1) : text;
  };
  const CountCase& c = entry.param;
  return "k" + number(c.count) + "_" + number(c.firstLength) + "x" + number(c.secondLength) + "_open" +
         number(c.open) + "_ext" + number(c.ext);
}

class KBestCount : public testing::TestWithParam<CountCase> {};

TEST_P(KBestCount, RefusedBeforeAnyWork) {
  const CountCase& c = GetParam();
  std::string message;
  try {
    KBestAlignments::CheckCount(c.count, c.firstLength, c.secondLength, c.open, c.ext);
  } catch (const ExceptionBase& error) {
    message = error.Message();
  }
  EXPECT_EQ(message, c.message);
}

// Gaps that cost nothing or earn lift the bound of one pair per alignment.
INSTANTIATE_TEST_SUITE_P(
    Table, KBestCount,
    testing::Values(CountCase{0, 0, 0, 11, 1, ""}, CountCase{100, 10, 10, 11, 1, ""},
                    CountCase{101, 10, 10, 11, 1, "The number of alignments computed is too large"},
                    CountCase{101, 10, 10, -1, 2, "The number of alignments computed is too large"},
                    CountCase{101, 10, 10, 0, 0, ""}, CountCase{101, 10, 10, -1, 1, ""},
                    CountCase{101, 10, 10, 5, -1, ""}, CountCase{2, 1, 1, -1, -1, ""},
                    CountCase{1, 0, 5, 11, 1, "The number of alignments computed is too large"},
                    CountCase{1, 5, 0, 11, 1, "The number of alignments computed is too large"},
                    CountCase{-1, 5, 5, 11, 1, "The number of alignments must not be negative: -1"},
                    CountCase{KBestAlignments::maxCount, 1u << 20, 1u << 20, 11, 1, ""},
                    CountCase{KBestAlignments::maxCount + 1, 1u << 20, 1u << 20, 11, 1,
                              "The number of alignments 16777217 is larger than the limit of "
                              "16777216"},
                    CountCase{KBestAlignments::maxCount + 1, 1, 1, -1, -1,
                              "The number of alignments 16777217 is larger than the limit of "
                              "16777216"},
                    CountCase{INT_MAX, SIZE_MAX, SIZE_MAX, 11, 1,
                              "The number of alignments 2147483647 is larger than the limit of "
                              "16777216"},
                    CountCase{INT_MAX, 3, 4, 11, 1, "The number of alignments computed is too large"},
                    CountCase{INT_MAX, 3, 4, INT_MAX, INT_MAX,
                              "The number of alignments computed is too large"}),
    CountCaseName);

// ---------------------------------------------------------------------------
// The parts

RunInputs Inputs(const Sequence& first, const Sequence& second, const ScoreMatrix& matrix, long open,
                 long ext) {
  RunInputs inputs;
  inputs.firstCodes = first.codes.data();
  inputs.secondCodes = second.codes.data();
  inputs.matrix = &matrix;
  inputs.rows = static_cast<long>(first.Length());
  inputs.cols = static_cast<long>(second.Length());
  inputs.gapOpen = open;
  inputs.gapExt = ext;
  inputs.gapFirst = open + ext;
  return inputs;
}

TEST(KBestScript, DeletionsMergeAndInsertionsMoveInFront) {
  EditScript script;
  script.Start(2, 3);
  script.AppendDeletion(2);
  script.AppendInsertion(3);
  EXPECT_EQ(script.Ops(), (std::vector<long>{3, -2}));
  script.AppendInsertion(1);
  EXPECT_EQ(script.Ops(), (std::vector<long>{3, 1, -2}));
  script.AppendDeletion(1);
  EXPECT_EQ(script.Ops(), (std::vector<long>{3, 1, -3}));
  script.AppendPair();
  script.AppendInsertion(2);
  script.AppendInsertion(1);  // insertions are never merged
  EXPECT_EQ(script.Ops(), (std::vector<long>{3, 1, -3, 0, 2, 1}));
  EXPECT_EQ(script.Row(), 2 + 3 + 1);
  EXPECT_EQ(script.Col(), 3 + 4 + 1 + 3);
  script.Start(0, 0);
  EXPECT_TRUE(script.Ops().empty());
  EXPECT_EQ(script.Row(), 0);
}

TEST(KBestScript, RecordListsPairsAndGapsFromTheEnd) {
  EditScript script;
  AlignSequence<AlignEntry> record;
  record.Append(AlignEntry{9, 9, 1.0});  // emptied first
  script.Start(4, 6);
  script.AppendPair();
  script.AppendDeletion(1);
  script.AppendPair();
  script.WriteRecord(3, 2, 5, 7, record);
  const std::vector<AlignEntry> expected{{6, 7, 0.0}, {5, -1, 0.0}, {4, 6, 0.0}};
  EXPECT_EQ(record.entries, expected);
  // Both kinds of gap between two pairs: the second sequence's letters first.
  script.Start(0, 0);
  script.AppendPair();
  script.AppendInsertion(2);
  script.AppendDeletion(1);
  script.AppendPair();
  EXPECT_EQ(script.Ops(), (std::vector<long>{0, 2, -1, 0}));
  script.WriteRecord(3, 4, 1, 1, record);
  const std::vector<AlignEntry> both{{2, 3, 0.0}, {-1, 2, 0.0}, {-1, 1, 0.0}, {1, -1, 0.0}, {0, 0, 0.0}};
  EXPECT_EQ(record.entries, both);
  // Gaps only: an empty record.
  script.Start(0, 0);
  script.AppendInsertion(2);
  script.AppendDeletion(1);
  script.WriteRecord(1, 2, 1, 1, record);
  EXPECT_TRUE(record.Empty());
}

TEST(KBestUsedPairs, MarkedPairsAreTakenRowByRow) {
  UsedPairs used;
  used.Reset(4, 4, 2);
  EXPECT_TRUE(used.IsFree(2, 3));
  EXPECT_FALSE(used.AnyInRow(2));
  used.Mark(2, 3);
  used.Mark(2, 1);
  used.Mark(4, 3);
  EXPECT_FALSE(used.IsFree(2, 3));
  EXPECT_FALSE(used.IsFree(2, 1));
  EXPECT_TRUE(used.IsFree(2, 2));
  EXPECT_TRUE(used.IsFree(3, 3));
  EXPECT_TRUE(used.AnyInRow(2));
  EXPECT_FALSE(used.AnyInRow(3));
  std::vector<long> seen;
  used.ForEachInRow(2, [&](long col) { seen.push_back(col); });
  EXPECT_EQ(seen, (std::vector<long>{1, 3}));  // latest first
  seen.clear();
  used.ForEachInColumn(3, [&](long row) { seen.push_back(row); });
  EXPECT_EQ(seen, (std::vector<long>{4, 2}));
  seen.clear();
  used.ForEachInColumn(2, [&](long row) { seen.push_back(row); });
  EXPECT_TRUE(seen.empty());
  used.Release();
  EXPECT_TRUE(used.Released());
  used.Reset(4, 4, 0);  // serves again, all free
  EXPECT_TRUE(used.IsFree(2, 3));
}

// Inputs over two sequences and their used pairs, all free: what the
// traceback's and the reverse passes' fixtures start from.
struct PairInputs {
  ScoreMatrix matrix;
  ProteinSequence first, second;
  RunInputs inputs;
  UsedPairs used;

  PairInputs(const char* matrixName, const char* a, const char* b, long open, long ext)
      : matrix(CatalogueMatrix(matrixName)), first(Protein(a)), second(Protein(b)) {
    inputs = Inputs(first, second, matrix, open, ext);
    used.Reset(inputs.rows, inputs.cols, 0);
  }
};

// The traceback's own fixture: the pair's inputs and the script it writes.
struct Traceback : PairInputs {
  EditScript script;
  ConstrainedAlignment alignment;

  Traceback(const char* matrixName, const char* a, const char* b, long open, long ext)
      : PairInputs(matrixName, a, b, open, ext) {
    script.Reserve(inputs.rows, inputs.cols);
    alignment.Reserve(inputs.cols);
  }
  // Rows row..row+m-1 against columns col..col+n-1, 1-based.
  long Align(long row, long col, long m, long n) {
    script.Start(row - 1, col - 1);
    return alignment.Align(inputs, used, script, m, n);
  }
};

TEST(KBestTraceback, OneRowWithEveryColumnUsedIsInsertedThenDeleted) {
  Traceback t("blosum62", "WWW", "WWWW", 11, 1);
  for (long col = 2; col <= 4; ++col) t.used.Mark(2, col);
  // Row 2 against columns 2..4: all of B inserted, then the letter deleted.
  EXPECT_EQ(t.Align(2, 2, 1, 3), -(11 + 1 + 11 + 3));
  EXPECT_EQ(t.script.Ops(), (std::vector<long>{3, -1}));
  EXPECT_EQ(t.script.Row(), 2);
  EXPECT_EQ(t.script.Col(), 4);
}

TEST(KBestTraceback, EveryPairUsedStillGivesACompleteAlignment) {
  Traceback t("blosum62", "WCWCW", "WCWC", 2, 1);
  for (long row = 1; row <= 5; ++row)
    for (long col = 1; col <= 4; ++col) t.used.Mark(row, col);
  t.Align(1, 1, 5, 4);
  long rows = 0, cols = 0;
  for (long op : t.script.Ops()) {
    EXPECT_NE(op, 0);
    (op < 0 ? rows : cols) += op < 0 ? -op : op;
  }
  EXPECT_EQ(rows, 5);
  EXPECT_EQ(cols, 4);
}

TEST(KBestTraceback, PairsAreMarkedUsedAndAvoided) {
  Traceback t("blosum62", "WCWA", "WCWA", 11, 1);
  t.used.Mark(2, 2);  // C-C taken: the best is W-W, C against a gap twice, W-W, A-A
  const long score = t.Align(1, 1, 4, 4);
  EXPECT_EQ(t.script.Ops(), (std::vector<long>{0, 1, -1, 0, 0}));
  EXPECT_EQ(score, 11 - 12 - 12 + 11 + 4);
  for (long k = 1; k <= 4; ++k) EXPECT_FALSE(t.used.IsFree(k, k));
  EXPECT_TRUE(t.used.IsFree(2, 3));
}

TEST(KBestCandidates, BetterPointPrefersScoreThenRowThenColumn) {
  using P = ScoredPoint;
  struct Case {
    P kept, offered, expected;
  };
  const Case cases[] = {
      {{5, 1, 1}, {6, 0, 0}, {6, 0, 0}}, {{6, 0, 0}, {5, 9, 9}, {6, 0, 0}}, {{5, 1, 9}, {5, 2, 0}, {5, 2, 0}},
      {{5, 2, 0}, {5, 1, 9}, {5, 2, 0}}, {{5, 2, 3}, {5, 2, 4}, {5, 2, 4}}, {{5, 2, 4}, {5, 2, 3}, {5, 2, 4}},
  };
  for (const Case& c : cases) {
    const P got = Better(c.kept, c.offered);
    EXPECT_EQ(got.score, c.expected.score);
    EXPECT_EQ(got.row, c.expected.row);
    EXPECT_EQ(got.col, c.expected.col);
  }
}

TEST(KBestCandidates, ListKeepsTheBestStartPointsAndTakesTheEarliestOfEqualScores) {
  CandidateList list;
  list.Reset(3, 1000);
  list.Offer(5, 0, 0, 1, 1, 3);
  list.Offer(7, 2, 0, 3, 1, 3);
  list.Offer(6, 0, 0, 4, 2, 3);  // same start: raised, box widened
  EXPECT_EQ(list.Threshold(), 0);
  EXPECT_EQ(list.Count(), 2);
  EXPECT_EQ(list[0].score, 6);
  EXPECT_EQ(list[0].endRow, 4);
  EXPECT_EQ(list[0].top, 1);
  EXPECT_EQ(list[0].bottom, 4);
  list.Offer(4, 0, 0, 2, 5, 3);  // lower: only the box grows
  EXPECT_EQ(list[0].score, 6);
  EXPECT_EQ(list[0].endCol, 2);
  EXPECT_EQ(list[0].right, 5);
  EXPECT_EQ(list[0].left, 1);
  // Full: the threshold becomes the lowest score, which a new start point evicts.
  list.Offer(7, 5, 5, 6, 6, 3);
  EXPECT_EQ(list.Threshold(), 6);
  list.Offer(8, 7, 7, 8, 8, 3);
  EXPECT_EQ(list.Threshold(), 7);
  EXPECT_EQ(list[0].startRow, 7);
  // Equal scores: the entry nearest 0 first; the chosen record moves past
  // the live part and the last live one takes its place.
  EXPECT_EQ(list.TakeBest().startRow, 7);
  EXPECT_EQ(list.Count(), 2);
  EXPECT_EQ(list[0].startRow, 5);
  EXPECT_EQ(list[1].startRow, 2);
  EXPECT_EQ(list.TakeBest().startRow, 5);
  EXPECT_EQ(list[0].startRow, 2);
  EXPECT_EQ(list.TakeBest().startRow, 2);
  EXPECT_EQ(list.Count(), 0);
  // The emptied list's last touched entry is the record just taken: a start
  // point equal to it is a new candidate, not an update of that record.
  list.Offer(9, 2, 0, 3, 3, 3);
  EXPECT_EQ(list.Count(), 1);
  EXPECT_EQ(list[0].score, 9);
  EXPECT_EQ(list[0].startRow, 2);
}

TEST(KBestCandidates, EvictionTakesTheEarliestLowestAndFollowsItsRecord) {
  CandidateList list;
  list.Reset(3, 1000);
  list.Offer(5, 1, 1, 2, 2, 3);  // A
  list.Offer(5, 2, 2, 3, 3, 3);  // B, as low as A but later
  list.Offer(6, 3, 3, 4, 4, 3);  // C
  EXPECT_EQ(list.Threshold(), 5);
  list.Offer(7, 4, 4, 5, 5, 3);  // D evicts A, the earlier of the two lowest
  EXPECT_EQ(list[0].startRow, 4);
  EXPECT_EQ(list[1].startRow, 2);
  EXPECT_EQ(list.Threshold(), 5);
  list.Offer(9, 5, 5, 6, 6, 3);  // E evicts B
  EXPECT_EQ(list[1].startRow, 5);
  EXPECT_EQ(list.Threshold(), 6);
  // Taking E moves C, the lowest, from entry 2 to entry 1: the next new start
  // point must evict it there, not write past the live entries.
  EXPECT_EQ(list.TakeBest().startRow, 5);
  EXPECT_EQ(list[1].startRow, 3);
  list.Offer(8, 6, 6, 7, 7, 2);  // F, with one slot fewer left
  EXPECT_EQ(list.Count(), 2);
  EXPECT_EQ(list[0].startRow, 4);
  EXPECT_EQ(list[1].startRow, 6);
  EXPECT_EQ(list.Threshold(), 7);
}

struct CrossCase {
  const char* name;
  long startRow, startCol, bottom, right;  // the candidate (its box's top-left is its end)
  long limitRow, limitCol;
  bool crosses;
  long newLimitRow, newLimitCol;
};

void PrintTo(const CrossCase& c, std::ostream* out) {
  *out << c.name << ": from (" << c.startRow << ", " << c.startCol << ") to (" << c.bottom << ", " << c.right
       << "), limit (" << c.limitRow << ", " << c.limitCol << ")"
       << (c.crosses ? " crosses" : " does not cross");
}

class KBestCrossing : public testing::TestWithParam<CrossCase> {};

// The region is rows 5..8, columns 5..8.
TEST_P(KBestCrossing, CandidateReachingTheRegionFromBeforeTheLimitCrossesIt) {
  const CrossCase& c = GetParam();
  CandidateList list;
  list.Reset(2, 1000);
  list.Offer(20, c.startRow, c.startCol, c.bottom, c.right, 2);
  long limitRow = c.limitRow, limitCol = c.limitCol;
  EXPECT_EQ(list.Crosses(Region{5, 8, 5, 8}, limitRow, limitCol), c.crosses);
  EXPECT_EQ(limitRow, c.newLimitRow);
  EXPECT_EQ(limitCol, c.newLimitCol);
}

INSTANTIATE_TEST_SUITE_P(
    Table, KBestCrossing,
    testing::Values(CrossCase{"inside", 2, 3, 6, 6, 5, 5, true, 2, 3},
                    CrossCase{"reaches_the_row_above", 2, 3, 4, 9, 5, 5, true, 2, 3},
                    CrossCase{"ends_above", 2, 3, 3, 9, 5, 5, false, 5, 5},
                    CrossCase{"ends_to_the_left", 2, 3, 9, 3, 5, 5, false, 5, 5},
                    CrossCase{"starts_below", 9, 3, 12, 9, 5, 5, false, 5, 5},
                    CrossCase{"starts_to_the_right", 3, 9, 9, 12, 5, 5, false, 5, 5},
                    CrossCase{"starts_at_the_limit", 5, 5, 6, 6, 5, 5, false, 5, 5},
                    CrossCase{"one_side_before_the_limit", 5, 4, 6, 6, 5, 5, true, 5, 4}),
    [](const testing::TestParamInfo<CrossCase>& param) { return std::string(param.param.name); });

// The reverse passes' fixture: inputs, the used pairs, a list and the sweep.
struct Sweep : PairInputs {
  CandidateList list;
  RegionSweep sweep;

  Sweep(const char* matrixName, const char* a, const char* b, long open, long ext)
      : PairInputs(matrixName, a, b, open, ext) {
    list.Reset(2, 1000);
    sweep.Reset(inputs, false);
  }
  RegionSweep::Located Locate(Region box, long threshold) {
    return sweep.Locate(inputs, used, list, box, threshold);
  }
};

TEST(KBestRegion, RegionAtTheFirstRowAndColumnDoesNotLookForCrossings) {
  Sweep s("blosum62", "WWW", "WWW", 11, 1);
  s.list.Offer(50, 0, 0, 3, 3, 2);  // would cross the region
  const RegionSweep::Located located = s.Locate(Region{1, 2, 1, 2}, 1000);
  EXPECT_FALSE(located.recompute);
  EXPECT_EQ(located.region.top, 0);
  EXPECT_EQ(located.region.left, 0);
  EXPECT_EQ(located.region.bottom, 2);
  EXPECT_EQ(located.region.right, 2);
}

TEST(KBestRegion, CrossingCandidateWidensTheRegion) {
  for (bool crossing : {false, true}) {
    // The alignments ending at (8, 8) die out three rows and columns up (C-W
    // scores -8), and with a steep extension no gap run reaches far.
    Sweep s("pam250", "CCCCCCCW", "WWWWWWWW", 1, 20);
    if (crossing) s.list.Offer(50, 0, 0, 8, 8, 2);
    const RegionSweep::Located located = s.Locate(Region{8, 8, 8, 8}, 1000);
    EXPECT_EQ(located.recompute, crossing);
    if (crossing) {  // grown to the candidate's start point
      EXPECT_EQ(located.region.top, 0);
      EXPECT_EQ(located.region.left, 0);
    } else {
      EXPECT_GT(located.region.top, 0);
      EXPECT_GT(located.region.left, 0);
    }
  }
}

TEST(KBestRegion, QuietRegionNeedsNoRecomputation) {
  Sweep s("blosum62", "CWWC", "CWWC", 11, 1);
  EXPECT_FALSE(s.Locate(Region{3, 4, 3, 4}, 100).recompute);
}

TEST(KBestRegion, ColumnPassSkipsUsedPairs) {
  for (bool used : {false, true}) {
    Sweep s("blosum62", "W", "WC", 11, 1);
    if (used) s.used.Mark(1, 1);
    // W-W scores 11; the box holds W-C only, column 1 comes from the growth.
    EXPECT_EQ(s.Locate(Region{1, 1, 2, 2}, 10).recompute, !used);
  }
}

// ---------------------------------------------------------------------------
// The packed forward kernel against the plain one

struct KernelCase {
  const char* name;
  int open, ext;
  int maxLength;  // both sequences 1..maxLength letters
  int trials;
  std::uint32_t seed;
};

std::ostream& operator<<(std::ostream& out, const KernelCase& c) { return out << c.name; }

class KBestKernels : public testing::TestWithParam<KernelCase> {};

ProteinSequence RandomProtein(DRand48& random, int maxLength, const char* letters) {
  const int letterCount = static_cast<int>(std::char_traits<char>::length(letters));
  std::string text;
  for (int n = 1 + Draw(random, maxLength); n > 0; --n) text += letters[Draw(random, letterCount)];
  return Protein(text.c_str());
}

void ExpectSameLists(const CandidateList& packed, const CandidateList& plain) {
  ASSERT_EQ(packed.Count(), plain.Count());
  for (long entry = 0; entry < plain.Count(); ++entry) {
    SCOPED_TRACE("entry " + std::to_string(entry));
    const Candidate &a = packed[entry], &b = plain[entry];
    EXPECT_EQ(a.score, b.score);
    EXPECT_EQ(a.startRow, b.startRow);
    EXPECT_EQ(a.startCol, b.startCol);
    EXPECT_EQ(a.endRow, b.endRow);
    EXPECT_EQ(a.endCol, b.endCol);
    EXPECT_EQ(a.top, b.top);
    EXPECT_EQ(a.bottom, b.bottom);
    EXPECT_EQ(a.left, b.left);
    EXPECT_EQ(a.right, b.right);
  }
  EXPECT_EQ(packed.Threshold(), plain.Threshold());
}

// One sweep of each kernel over the same region with the same used pairs
// gives the same candidate list, entry by entry; and whole runs give the
// same scores and records.
TEST_P(KBestKernels, PackedKernelGivesThePlainResults) {
  const KernelCase& c = GetParam();
  DRand48 random(c.seed);
  const ScoreMatrix blosum = CatalogueMatrix("blosum62");
  for (int trial = 0; trial < c.trials; ++trial) {
    const char* letters = trial % 2 ? "ACW" : "ACDEFGHIKLMNPQRSTVWY";  // few letters: many ties
    const ProteinSequence first = RandomProtein(random, c.maxLength, letters);
    const ProteinSequence second = RandomProtein(random, c.maxLength, letters);
    SCOPED_TRACE("seed " + std::to_string(c.seed) + " trial " + std::to_string(trial));
    const RunInputs inputs = Inputs(first, second, blosum, c.open, c.ext);
    ASSERT_TRUE(RegionSweep::PackedFits(inputs));

    UsedPairs used;
    used.Reset(inputs.rows, inputs.cols, 0);
    for (int n = Draw(random, 3 * c.maxLength); n > 0; --n)
      used.Mark(1 + Draw(random, static_cast<int>(inputs.rows)),
                1 + Draw(random, static_cast<int>(inputs.cols)));
    const long capacity = 1 + Draw(random, 30);
    const long top = Draw(random, static_cast<int>(inputs.rows));
    const long left = Draw(random, static_cast<int>(inputs.cols));
    const Region region{top, inputs.rows, left, inputs.cols};
    const long long points = static_cast<long long>(inputs.rows + 1) * (inputs.cols + 1);
    CandidateList packedList, plainList;
    packedList.Reset(capacity, points);
    plainList.Reset(capacity, points);
    RegionSweep sweep;
    sweep.Reset(inputs, false);
    ASSERT_EQ(sweep.Chosen(), RegionSweep::Kernel::packed);
    sweep.ForwardPacked(inputs, used, packedList, region, capacity);
    sweep.ForwardPlain(inputs, used, plainList, region, capacity);
    ExpectSameLists(packedList, plainList);
    // The reverse passes from a box of the bottom rows and right columns.
    RegionSweep plainSweep;
    plainSweep.Reset(inputs, true);
    const Region box{1 + Draw(random, static_cast<int>(inputs.rows)), inputs.rows,
                     1 + Draw(random, static_cast<int>(inputs.cols)), inputs.cols};
    const long threshold = Draw(random, 20);
    const RegionSweep::Located packedLocated = sweep.Locate(inputs, used, plainList, box, threshold);
    const RegionSweep::Located plainLocated = plainSweep.Locate(inputs, used, plainList, box, threshold);
    EXPECT_EQ(packedLocated.recompute, plainLocated.recompute);
    EXPECT_EQ(packedLocated.region.top, plainLocated.region.top);
    EXPECT_EQ(packedLocated.region.left, plainLocated.region.left);
    EXPECT_EQ(packedLocated.region.bottom, plainLocated.region.bottom);
    EXPECT_EQ(packedLocated.region.right, plainLocated.region.right);

    const auto count = static_cast<std::size_t>(1 + Draw(random, 40));
    KBestAlignments plainEngine;
    plainEngine.SetKernel(KBestAlignments::Kernel::plain);
    const KBestRun plain = RunKBest(plainEngine, first, second, blosum, c.open, c.ext, count);
    const KBestRun packed = RunKBest(first, second, blosum, c.open, c.ext, count);
    EXPECT_EQ(packed.error, plain.error);
    EXPECT_EQ(packed.slots, plain.slots);
    for (std::size_t k = 0; k < count; ++k) EXPECT_EQ(packed.records[k].entries, plain.records[k].entries);
    if (HasFailure()) return;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Random, KBestKernels,
    testing::Values(KernelCase{"open11_ext1", 11, 1, 60, 40, 11}, KernelCase{"free_gaps", 0, 0, 40, 40, 12},
                    KernelCase{"open0_ext1", 0, 1, 40, 40, 13}, KernelCase{"gap_rewards", -2, -1, 30, 40, 14},
                    KernelCase{"open_reward", -5, 2, 30, 40, 15}, KernelCase{"ext_reward", 6, -1, 30, 40, 16},
                    KernelCase{"large_penalties", 1 << 20, 1 << 16, 40, 40, 17},
                    KernelCase{"int_limits", INT_MAX, INT_MAX, 20, 20, 18},
                    KernelCase{"int_limit_rewards", INT_MIN, INT_MIN, 10, 20, 19},
                    KernelCase{"int_limit_open_reward", INT_MIN, 1, 10, 20, 20}),
    [](const testing::TestParamInfo<KernelCase>& param) { return std::string(param.param.name); });

// What the key cannot hold runs the plain kernel: the bits of a point and of
// the largest value together decide, so tiny sequences pack even the int
// limits (the table above runs them) and long ones do not.
TEST(KBestKernels, KeyTooSmallRunsThePlainKernel) {
  const ScoreMatrix blosum = CatalogueMatrix("blosum62");
  const ProteinSequence first = Protein("WAWCW"), second = Protein("WCWW");
  struct Case {
    long rows, cols;
    int open, ext;
    bool fits;
  };
  const Case cases[] = {{5, 4, INT_MAX, INT_MAX, true},          {5, 4, INT_MIN, INT_MIN, true},
                        {1L << 15, 1L << 15, INT_MAX, 1, false}, {1L << 15, 1L << 15, 0, INT_MIN, false},
                        {1L << 15, 1L << 15, 11, 1, true},       {1L << 17, 1L << 17, 11, 1, true},
                        {1L << 24, 1L << 24, 11, 1, false},      {1L << 20, 1, 11, 1, true}};
  for (const Case& c : cases) {
    RunInputs inputs = Inputs(first, second, blosum, c.open, c.ext);
    inputs.rows = c.rows;
    inputs.cols = c.cols;
    EXPECT_EQ(RegionSweep::PackedFits(inputs), c.fits)
        << c.rows << " " << c.cols << " " << c.open << " " << c.ext;
  }
  RegionSweep sweep;
  sweep.Reset(Inputs(first, second, blosum, 11, 1), true);
  EXPECT_EQ(sweep.Chosen(), RegionSweep::Kernel::plain);
  sweep.Reset(Inputs(first, second, blosum, 11, 1), false);
  EXPECT_EQ(sweep.Chosen(), RegionSweep::Kernel::packed);
}

}  // namespace
