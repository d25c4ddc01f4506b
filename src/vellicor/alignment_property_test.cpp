// Every alignment the program shows, held to what it claims: its score
// recomputed from the columns, the sequences, the matrix and the penalties
// equals the reported score; the coordinates agree with the CIGAR; the
// k-best alignments of a pair share no aligned pair; the optimal alignment
// follows the gap-order rule (letters of the second sequence against gaps
// may directly follow letters of the first against gaps, never the reverse).
// Over random and related pairs and penalty sets, zero and negative included.
// With a negative penalty the k-best engine may count one run of gaps as
// several runs that each earn their opening, which no column list can show:
// there its scores are checked only to be at least the columns' score.

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <utility>

#include "traceback/alignment_summary.h"
#include "vellicor/modes.h"

namespace {

ProteinSequence Random(std::mt19937& random, std::size_t length) {
  static const char letters[] = "ARNDCQEGHILKMFPSTWYV";
  std::string text;
  for (std::size_t i = 0; i < length; ++i) text += letters[random() % 20];
  ProteinSequence sequence;
  sequence = text.c_str();
  return sequence;
}

// A copy with a few substitutions, insertions and deletions.
ProteinSequence Related(std::mt19937& random, const ProteinSequence& source) {
  static const char letters[] = "ARNDCQEGHILKMFPSTWYV";
  std::ostringstream text;
  text << source;
  std::string letters2 = text.str();
  for (int edit = 0; edit < 6 && !letters2.empty(); ++edit) {
    const std::size_t at = random() % letters2.size();
    switch (random() % 3) {
      case 0:
        letters2[at] = letters[random() % 20];
        break;
      case 1:
        letters2.insert(at, 1 + random() % 3, letters[random() % 20]);
        break;
      default:
        letters2.erase(at, 1 + random() % 3);
        break;
    }
  }
  ProteinSequence sequence;
  sequence = letters2.c_str();
  return sequence;
}

struct Penalties {
  int open, ext;
};

void PrintTo(const Penalties& p, std::ostream* out) { *out << "open " << p.open << " ext " << p.ext; }

void CheckCoordinates(const AlignmentSummary& summary) {
  long firstLetters = 0, secondLetters = 0;
  std::size_t at = 0;
  while (at < summary.cigar.size()) {
    std::size_t digits = 0;
    const long count = std::stol(summary.cigar.substr(at), &digits);
    const char op = summary.cigar[at + digits];
    if (op != 'D') firstLetters += count;
    if (op != 'I') secondLetters += count;
    at += digits + 1;
  }
  EXPECT_EQ(summary.queryEnd - summary.queryStart + 1, firstLetters) << summary.cigar;
  EXPECT_EQ(summary.targetEnd - summary.targetStart + 1, secondLetters) << summary.cigar;
}

class ShownAlignments : public testing::TestWithParam<Penalties> {};

TEST_P(ShownAlignments, ScoresCoordinatesAndPairsHold) {
  const Penalties penalties = GetParam();
  std::mt19937 random(1000 + 7 * penalties.open + penalties.ext);
  Options options;
  options.open = penalties.open;
  options.ext = penalties.ext;
  options.align = true;
  options.kbest = 4;
  options.mode = Mode::kbest;
  const RunModel kbestModel(options);
  options.mode = Mode::temperature;
  const RunModel temperatureModel(options);
  PairWorkspace workspace;
  for (int round = 0; round < 40; ++round) {
    const ProteinSequence first = Random(random, 5 + random() % 60);
    const ProteinSequence second =
        round % 2 == 0 ? Related(random, first) : Random(random, 5 + random() % 60);

    const TemperatureResult optimal = ComputeTemperature(temperatureModel, first, second, workspace);
    ASSERT_TRUE(optimal.alignment);
    const AlignmentSummary summary = SummarizeAlignment(*optimal.alignment, first, second,
                                                        temperatureModel.matrix, options.open, options.ext);
    EXPECT_EQ(summary.score, optimal.optScore);
    EXPECT_EQ(optimal.alignment->score, optimal.optScore);
    if (!optimal.alignment->columns.empty()) {
      CheckCoordinates(summary);
      const auto& columns = optimal.alignment->columns;
      EXPECT_TRUE(columns.front().first >= 0 && columns.front().second >= 0);
      EXPECT_TRUE(columns.back().first >= 0 && columns.back().second >= 0);
      for (std::size_t c = 1; c < columns.size(); ++c)
        EXPECT_FALSE(columns[c - 1].first < 0 && columns[c].second < 0) << "vertical gap after horizontal";
    }

    KBestResult kbest;
    try {
      kbest = ComputeKBest(kbestModel, first, second);
    } catch (const ExceptionBase&) {
      continue;  // fewer than K alignments: nothing shown
    }
    ASSERT_EQ(kbest.alignments.size(), kbest.scores.size());
    std::set<std::pair<int, int>> used;
    for (std::size_t k = 0; k < kbest.alignments.size(); ++k) {
      const Alignment& alignment = kbest.alignments[k];
      const AlignmentSummary shown =
          SummarizeAlignment(alignment, first, second, kbestModel.matrix, options.open, options.ext);
      if (options.open >= 0 && options.ext >= 0) {
        EXPECT_EQ(shown.score, kbest.scores[k]) << "alignment " << k + 1;
      } else {
        EXPECT_GE(kbest.scores[k], shown.score) << "alignment " << k + 1;
      }
      if (!alignment.columns.empty()) CheckCoordinates(shown);
      for (const AlignedColumn& column : alignment.columns) {
        if (column.first >= 0 && column.second >= 0) {
          EXPECT_TRUE(used.insert({column.first, column.second}).second) << "pair used twice";
        }
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Penalties, ShownAlignments,
                         testing::Values(Penalties{11, 1}, Penalties{4, 4}, Penalties{0, 1}, Penalties{20, 0},
                                         Penalties{0, 0}, Penalties{-1, 2}, Penalties{3, -1}),
                         [](const testing::TestParamInfo<Penalties>& test) {
                           const auto name = [](int value) {
                             return value < 0 ? "minus" + std::to_string(-value) : std::to_string(value);
                           };
                           return "open" + name(test.param.open) + "ext" + name(test.param.ext);
                         });

}  // namespace
