// EMBOSS water as a black-box peer: the same pairs, BLOSUM62 (its EBLOSUM62
// holds the same values), its -gapopen being our open + ext (it charges the
// opening with the first gap position) and -gapextend our ext. Its best score
// must be ours, its alignment must score that much under our model, and where
// the optimum is unique (the optimal alignments counted by a program of
// their own, below) it must be our alignment. Skipped when water was not
// found at configure time.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "proteinmatrix/protein_matrix.h"
#include "traceback/alignment.h"
#include "traceback/alignment_summary.h"
#include "traceback/optimal_count_testing.h"

namespace {

struct Record {
  std::string name, letters;
};

std::vector<Record> ReadFasta(const std::string& path) {
  std::ifstream file(path);
  std::vector<Record> records;
  std::string line;
  while (std::getline(file, line)) {
    if (!line.empty() && line[0] == '>') {
      records.push_back({line.substr(1, line.find(' ') - 1), ""});
    } else if (!records.empty()) {
      records.back().letters += line;
    }
  }
  return records;
}

struct WaterResult {
  bool ran = false;
  double score = 0;
  std::vector<AlignedColumn> columns;
};

// Runs water on the pair (named "a" and "b") and reads its pair output: the
// score line, then lines "name start letters end".
WaterResult RunWater(const std::string& first, const std::string& second, int open, int ext) {
  const std::string stem = testing::TempDir() + "/water_" + std::to_string(getpid());
  std::ofstream(stem + "_a.fa") << ">a\n" << first << "\n";
  std::ofstream(stem + "_b.fa") << ">b\n" << second << "\n";
  const std::string command = std::string(VELLICOR_WATER) + " -asequence " + stem + "_a.fa -bsequence " +
                              stem + "_b.fa -gapopen " + std::to_string(open + ext) + " -gapextend " +
                              std::to_string(ext) + " -datafile EBLOSUM62 -aformat srspair -auto -outfile " +
                              stem + ".out";
  WaterResult result;
  if (std::system(command.c_str()) != 0) return result;
  std::ifstream out(stem + ".out");
  std::string line, alignedA, alignedB;
  long startA = 0, startB = 0;
  while (std::getline(out, line)) {
    if (line.rfind("# Score:", 0) == 0) result.score = std::stod(line.substr(8));
    std::istringstream fields(line);
    std::string name, letters;
    long start = 0, end = 0;
    if (!(fields >> name >> start >> letters >> end) || (name != "a" && name != "b")) continue;
    if (name == "a") {
      if (alignedA.empty()) startA = start;
      alignedA += letters;
    } else {
      if (alignedB.empty()) startB = start;
      alignedB += letters;
    }
  }
  std::remove((stem + "_a.fa").c_str());
  std::remove((stem + "_b.fa").c_str());
  std::remove((stem + ".out").c_str());
  if (alignedA.size() != alignedB.size()) return result;
  result.ran = true;
  auto a = static_cast<std::int32_t>(startA - 1), b = static_cast<std::int32_t>(startB - 1);
  for (std::size_t k = 0; k < alignedA.size(); ++k) {
    const bool letterA = alignedA[k] != '-', letterB = alignedB[k] != '-';
    result.columns.push_back({letterA ? a++ : -1, letterB ? b++ : -1});
  }
  return result;
}

std::string Shown(const std::vector<AlignedColumn>& columns) {
  std::string text;
  for (const AlignedColumn& c : columns)
    text += "(" + std::to_string(c.first) + "," + std::to_string(c.second) + ")";
  return text;
}

struct Penalties {
  int open, ext;
};

// Every pair of the list under every penalty pair. Counts the cases, those
// with one optimal alignment, and those where water's alignment is ours.
void CompareWithWater(const std::vector<Record>& pairs, const std::vector<Penalties>& penalties, int& same,
                      int& unique, int& total) {
  ScoreMatrix matrix(proteinAlphabet, proteinAlphabet);
  ASSERT_TRUE(GetProteinMatrix("blosum62", matrix));
  for (std::size_t k = 0; k + 1 < pairs.size(); k += 2)
    for (const Penalties& p : penalties) {
      SCOPED_TRACE(pairs[k].name + " / " + pairs[k + 1].name + " open " + std::to_string(p.open) + " ext " +
                   std::to_string(p.ext));
      ProteinSequence first, second;
      first = pairs[k].letters.c_str();
      second = pairs[k + 1].letters.c_str();
      const Alignment ours = OptimalLocalAlignment(first, second, matrix, p.open, p.ext);
      const WaterResult water = RunWater(pairs[k].letters, pairs[k + 1].letters, p.open, p.ext);
      ASSERT_TRUE(water.ran);
      EXPECT_EQ(static_cast<double>(ours.score), water.score);
      EXPECT_EQ(AlignmentScore(water.columns, first, second, matrix, p.open, p.ext), ours.score);
      ++total;
      if (Shown(water.columns) == Shown(ours.columns)) {
        ++same;
      } else {
        std::printf("water's alignment differs (co-optimal): %s / %s open %d ext %d\n", pairs[k].name.c_str(),
                    pairs[k + 1].name.c_str(), p.open, p.ext);
      }
      if (CountOptimal(first, second, matrix, p.open, p.ext) == 1) {
        ++unique;
        EXPECT_EQ(Shown(water.columns), Shown(ours.columns));
      }
    }
}

std::vector<Record> RelatedPairs(unsigned seed, int count) {
  std::mt19937 random(seed);
  const std::string letters = "ARNDCQEGHILKMFPSTWYV";
  std::uniform_int_distribution<std::size_t> pick(0, letters.size() - 1), length(50, 300);
  std::uniform_int_distribution<int> event(0, 14);
  std::vector<Record> pairs;
  for (int k = 0; k < count; ++k) {
    std::string base, copy;
    const std::size_t n = length(random);
    for (std::size_t i = 0; i < n; ++i) base += letters[pick(random)];
    for (char letter : base) {
      const int what = event(random);
      if (what == 0) continue;
      copy += what == 1 ? letters[pick(random)] : letter;
      if (what == 2) copy += letters[pick(random)];
    }
    pairs.push_back({"random" + std::to_string(k), base});
    pairs.push_back({"related" + std::to_string(k), copy});
  }
  return pairs;
}

TEST(Water, SameScoresAndCoOptimalAlignments) {
  if (std::string(VELLICOR_WATER).empty()) GTEST_SKIP() << "water not found";
  std::vector<Record> pairs = ReadFasta(VELLICOR_SOURCE_DIR "/examples/globins.fa");
  const std::vector<Record> related = RelatedPairs(555, 4);
  pairs.insert(pairs.end(), related.begin(), related.end());
  int same = 0, unique = 0, total = 0;
  CompareWithWater(pairs, {{11, 1}, {10, 2}, {4, 4}, {20, 0}}, same, unique, total);
  CompareWithWater(ReadFasta(VELLICOR_SOURCE_DIR "/bench/data/long_pair.fasta"), {{11, 1}}, same, unique,
                   total);
  std::printf("%d cases, %d with one optimal alignment; water's alignment is ours in %d\n", total, unique,
              same);
}

}  // namespace
