#ifndef VELLICOR_BENCH_BENCH_INPUTS_H
#define VELLICOR_BENCH_BENCH_INPUTS_H

// The inputs every benchmark shares, loaded once before the timed loops: the
// long pair of data/long_pair.fasta (7LESS_DROME, 2554 letters, against
// HD_TAKRU, 3148) and BLOSUM62. A missing file ends the benchmark at once.
// And the figure they all report, cells per second; random proteins of a
// fixed seed; the main of the benchmarks that register their own.

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "proteinmatrix/protein_matrix.h"
#include "seqtools/drand48.h"
#include "seqtools/sequence.h"

struct LongPair {
  ProteinSequence first, second;
};

// The run's speed as cells (|first| * |second| per iteration) per second.
inline void CountCells(benchmark::State& state, const Sequence& first, const Sequence& second) {
  const double cells = static_cast<double>(first.Length()) * static_cast<double>(second.Length());
  state.counters["cells"] = benchmark::Counter(cells, benchmark::Counter::kIsIterationInvariantRate);
}

inline const LongPair& LongProteinPair() {
  static const LongPair pair = [] {
    LongPair loaded;
    std::ifstream file(VELLICOR_BENCH_DATA "/long_pair.fasta");
    file >> loaded.first >> loaded.second;  // the end of the file sets failbit
    if (loaded.first.Length() == 0 || loaded.second.Length() == 0) {
      std::fprintf(stderr, "cannot read %s\n", VELLICOR_BENCH_DATA "/long_pair.fasta");
      std::exit(1);
    }
    return loaded;
  }();
  return pair;
}

// Letters drawn uniformly from the 20 amino acids, fixed seed.
inline ProteinSequence RandomProtein(std::size_t length, std::uint32_t seed) {
  DRand48 random(seed);
  ProteinSequence sequence;
  sequence.codes.resize(length);
  for (int& code : sequence.codes) code = static_cast<int>(random.Next() * 20);
  return sequence;
}

// What BENCHMARK_MAIN does, for a main that registers benchmarks first.
inline int RunBenchmarks(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

inline const ScoreMatrix& Blosum62() {
  static const ScoreMatrix matrix = [] {
    ScoreMatrix loaded(proteinAlphabet, proteinAlphabet);
    if (!GetProteinMatrix("blosum62", loaded)) std::abort();
    return loaded;
  }();
  return matrix;
}

#endif
