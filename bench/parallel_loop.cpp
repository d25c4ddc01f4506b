// The plain parallel loop over a batch: every query against every target,
// each pair the work of `vellicor -t 1` on it (the optimal score and the
// partition function at T = 1, BLOSUM62, open 11, ext 1, by
// SmithWatermanScores and SwPartitionFunctionIntervals over runs of up to
// 256 targets of a query, as the program computes them), the runs handed out by one atomic counter to
// THREADS threads that keep their own workspace, with nothing ordered or
// written per pair. Its time at N threads
// against 1 is the speed-up this machine gives independent work of that
// kind, the limit peers.sh sets beside the program's batch. Not a Google
// Benchmark; run by hand:
//
//   build/release/bench/parallel_loop QUERIES.fa TARGETS.fa THREADS
//
// prints "threads T seconds S cells C checksum X" (the checksum, a sum of
// the pairs' results, only keeps the work from being optimised away).

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "align/optimal/smith_waterman.h"
#include "align/partition/partition_function.h"
#include "proteinmatrix/protein_matrix.h"
#include "seqio/record_reader.h"
#include "seqtools/boltzmann_weight.h"

namespace {

std::vector<SequenceRecord> ReadFile(const char* path) {
  std::ifstream file(path);
  if (!file) {
    std::fprintf(stderr, "parallel_loop: cannot read %s\n", path);
    std::exit(1);
  }
  return ReadAllRecords(file, path);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4 || std::atoi(argv[3]) < 1) {
    std::fprintf(stderr, "usage: parallel_loop QUERIES.fa TARGETS.fa THREADS\n");
    return 2;
  }
  const std::vector<SequenceRecord> queries = ReadFile(argv[1]), targets = ReadFile(argv[2]);
  const unsigned threads = static_cast<unsigned>(std::atoi(argv[3]));
  ScoreMatrix matrix(proteinAlphabet, proteinAlphabet);
  if (!GetProteinMatrix("blosum62", matrix)) return 1;
  const BoltzmannWeight weights(matrix, 1.0);
  constexpr int open = 11, ext = 1;

  constexpr std::size_t run = 256;
  const std::size_t runsPerQuery = (targets.size() + run - 1) / run, runs = queries.size() * runsPerQuery;
  std::atomic<std::size_t> next{0};
  std::vector<double> sums(threads, 0.0);
  const auto start = std::chrono::steady_clock::now();
  std::vector<std::thread> workers;
  for (unsigned t = 0; t < threads; ++t)
    workers.emplace_back([&, t] {
      PartitionWorkspace workspace;
      std::vector<const Sequence*> seconds;
      std::vector<VellicorInterval> intervals;
      std::vector<int> scores;
      double sum = 0.0;
      for (std::size_t k = next++; k < runs; k = next++) {
        const Sequence& query = queries[k / runsPerQuery].sequence;
        const std::size_t first = k % runsPerQuery * run, last = std::min(targets.size(), first + run);
        seconds.clear();
        for (std::size_t j = first; j < last; ++j) seconds.push_back(&targets[j].sequence);
        SmithWatermanScores(query, seconds, matrix, open, ext, scores);
        for (const int score : scores) sum += score;
        SwPartitionFunctionIntervals(query, seconds, weights, open, ext, workspace, intervals);
        for (const VellicorInterval& interval : intervals) sum += interval.value;
      }
      sums[t] = sum;
    });
  for (std::thread& worker : workers) worker.join();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

  double cells = 0.0, checksum = 0.0;
  for (const SequenceRecord& query : queries)
    for (const SequenceRecord& target : targets)
      cells += static_cast<double>(query.sequence.Length()) * static_cast<double>(target.sequence.Length());
  for (double sum : sums) checksum += sum;
  std::printf("threads %u seconds %.6f cells %.0f checksum %.6g\n", threads, seconds, cells, checksum);
  return 0;
}
