#ifndef VELLICOR_BENCH_BENCH_INPUTS_H
#define VELLICOR_BENCH_BENCH_INPUTS_H

// The inputs every benchmark shares, loaded once before the timed loops: the
// long pair of data/long_pair.fasta (7LESS_DROME, 2554 letters, against
// HD_TAKRU, 3148) and BLOSUM62. A missing file ends the benchmark at once.
// And the figure they all report, cells per second.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "proteinmatrix/protein_matrix.h"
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

inline const ScoreMatrix& Blosum62() {
  static const ScoreMatrix matrix = [] {
    ScoreMatrix loaded(proteinAlphabet, proteinAlphabet);
    if (!GetProteinMatrix("blosum62", loaded)) std::abort();
    return loaded;
  }();
  return matrix;
}

#endif
