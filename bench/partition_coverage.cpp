// How often the certified partition function answers from its fast sweep,
// and how often it falls back to the exact kernel, across temperatures: every
// pair of records of each FASTA file (first against second, i < j), BLOSUM62,
// gaps 11/1, on all cores. Not a timed benchmark: the shares do not depend on
// the machine, only on the bound.
//
//   partition_coverage [file ...]    defaults: data/globins45.fa data/swsmall.fasta
//
// One line per file and temperature: pairs, certified, exact, certified share.

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "align/partition/partition_function.h"
#include "proteinmatrix/protein_matrix.h"
#include "seqtools/boltzmann_weight.h"
#include "seqtools/sequence.h"

namespace {

constexpr double temperatures[] = {0.05, 0.1, 0.2, 0.5, 1, 2, 5, 10, 20, 50, 100, 1000};

std::vector<ProteinSequence> ReadAll(const std::string& path) {
  std::ifstream file(path);
  std::vector<ProteinSequence> records;
  ProteinSequence record;
  while (file >> record) records.push_back(record);
  if (record.Length() > 0) records.push_back(record);
  return records;
}

PartitionStats CountPairs(const std::vector<ProteinSequence>& records, const BoltzmannWeight& weights) {
  std::vector<std::pair<std::size_t, std::size_t>> pairs;
  for (std::size_t i = 0; i < records.size(); ++i)
    for (std::size_t j = i + 1; j < records.size(); ++j) pairs.emplace_back(i, j);
  std::atomic<std::size_t> next{0};
  std::atomic<long long> certified{0}, exact{0};
  const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
  std::vector<std::thread> workers;
  for (unsigned t = 0; t < threads; ++t)
    workers.emplace_back([&] {
      PartitionWorkspace workspace;
      PartitionStats stats;
      for (std::size_t p; (p = next++) < pairs.size();)
        SwPartitionFunctionCertified(records[pairs[p].first], records[pairs[p].second], weights, 11, 1,
                                     workspace, &stats);
      certified += stats.certified;
      exact += stats.exact;
    });
  for (std::thread& worker : workers) worker.join();
  return {certified.load(), exact.load()};
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> files;
  for (int a = 1; a < argc; ++a) files.emplace_back(argv[a]);
  if (files.empty()) files = {VELLICOR_BENCH_DATA "/globins45.fa", VELLICOR_BENCH_DATA "/swsmall.fasta"};
  ScoreMatrix matrix(proteinAlphabet, proteinAlphabet);
  if (!GetProteinMatrix("blosum62", matrix)) return 1;
  std::printf("%-14s %8s %8s %8s %8s %9s\n", "file", "T", "pairs", "certified", "exact", "share");
  for (const std::string& path : files) {
    const std::vector<ProteinSequence> records = ReadAll(path);
    if (records.size() < 2) {
      std::fprintf(stderr, "%s: fewer than two records\n", path.c_str());
      return 1;
    }
    const std::string name = path.substr(path.find_last_of('/') + 1);
    for (const double temperature : temperatures) {
      const PartitionStats stats = CountPairs(records, BoltzmannWeight(matrix, temperature));
      const long long pairs = stats.certified + stats.exact;
      std::printf("%-14s %8g %8lld %8lld %8lld %8.2f%%\n", name.c_str(), temperature, pairs, stats.certified,
                  stats.exact, 100.0 * static_cast<double>(stats.certified) / static_cast<double>(pairs));
      std::fflush(stdout);
    }
  }
  return 0;
}
