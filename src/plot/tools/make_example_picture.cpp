// posterior_picture FASTA PICTURE [T]: the posterior heat map of the first two
// records of FASTA at temperature T (default 1) under blosum62 with gap
// penalties 11 and 1, written to PICTURE (.png, .svg or .pdf). The path drawn
// over it is the set of pairs whose posterior passes 1/2 at T = 0.05: with
// integer scores every other alignment weighs at most e^-20 of an optimal one
// there, so these are the pairs of the optimal alignment when it is unique.
// Its score is printed beside the Smith-Waterman score as a check.

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include "align/smith_waterman.h"
#include "plot/plot.h"
#include "posterior/posterior.h"
#include "proteinmatrix/protein_matrix.h"

namespace {

struct Record {
  std::string id;
  ProteinSequence sequence;
};

std::vector<Record> ReadRecords(const std::string& path) {
  std::ifstream file(path);
  if (!file) throw ExceptionBase("posterior_picture: cannot read '" + path + "'");
  std::vector<Record> records;
  std::string line;
  while (std::getline(file, line)) {
    if (!line.empty() && line[0] == '>') {
      records.emplace_back();
      records.back().id = line.substr(1, line.find_first_of(" \t\r", 1) - 1);
      continue;
    }
    if (records.empty()) continue;
    for (const char letter : line)
      if (std::isalpha(static_cast<unsigned char>(letter)))
        records.back().sequence.codes.push_back(proteinAlphabet.Code(letter));
  }
  if (records.size() < 2)
    throw ExceptionBase("posterior_picture: '" + path + "' holds fewer than two records");
  return records;
}

long PathScore(const std::vector<std::pair<int, int>>& path, const Sequence& first, const Sequence& second,
               const ScoreMatrix& matrix, int open, int ext) {
  const auto run = [&](long length) { return length == 0 ? 0 : open + length * ext; };
  long score = 0;
  for (std::size_t k = 0; k < path.size(); ++k) {
    score += matrix[first.codes[path[k].first]][second.codes[path[k].second]];
    if (k > 0)
      score -= run(path[k].first - path[k - 1].first - 1) + run(path[k].second - path[k - 1].second - 1);
  }
  return score;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || argc > 4) {
    std::cerr << "usage: posterior_picture FASTA PICTURE [T]" << std::endl;
    return 1;
  }
  try {
    const double temperature = argc == 4 ? std::atof(argv[3]) : 1.0;
    const int open = 11, ext = 1;
    const std::vector<Record> records = ReadRecords(argv[1]);
    const Sequence& first = records[0].sequence;
    const Sequence& second = records[1].sequence;
    ScoreMatrix matrix(proteinAlphabet, proteinAlphabet);
    GetProteinMatrix("blosum62", matrix);

    const PosteriorTable table =
        ComputePosteriors(first, second, BoltzmannWeight(matrix, temperature), open, ext);
    std::vector<std::pair<int, int>> path;
    {
      const PosteriorTable cold = ComputePosteriors(first, second, BoltzmannWeight(matrix, 0.05), open, ext);
      for (std::size_t i = 0; i < cold.rows; ++i)
        for (std::size_t j = 0; j < cold.columns; ++j)
          if (cold.At(i, j) > 0.5) path.emplace_back(static_cast<int>(i), static_cast<int>(j));
    }
    PlotPosteriors(argv[2], table, records[0].id, records[1].id, path);
    std::cout << records[0].id << " " << first.Length() << " x " << records[1].id << " " << second.Length()
              << ": T " << temperature << ", T*lnZ " << temperature * table.logZ << ", expected pairs "
              << table.expectedPairs << ", path of " << path.size() << " pairs scoring "
              << PathScore(path, first, second, matrix, open, ext) << ", optimal score "
              << SmithWaterman(first, second, matrix, open, ext) << std::endl;
  } catch (const ExceptionBase& error) {
    std::cerr << error;
    return 8;
  }
  return 0;
}
