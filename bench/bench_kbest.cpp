// K best non-intersecting local alignments on the long pair: 7LESS_DROME
// (2554 letters) against HD_TAKRU (3148), BLOSUM62, open 11, ext 1, for
// K = 10 and K = 100. The baseline is one SmithWaterman pass over the same
// pair, the least any exact k-best engine must do: the ratio says what the
// candidate list, the tracebacks and the recomputed regions add to it.
// The figure is cells (m * n) per second of the whole run.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <vector>

#include "align/smith_waterman.h"
#include "kbest/kbest_alignments.h"
#include "proteinmatrix/protein_matrix.h"

namespace {

struct Inputs {
  ProteinSequence first, second;
  ScoreMatrix matrix{proteinAlphabet, proteinAlphabet};
  double cells = 0;
};

const Inputs& LongPair() {
  static const Inputs inputs = [] {
    Inputs loaded;
    std::ifstream file(VELLICOR_BENCH_DATA "/long_pair.fasta");
    file >> loaded.first >> loaded.second;
    if (loaded.first.Length() == 0 || loaded.second.Length() == 0 ||
        !GetProteinMatrix("blosum62", loaded.matrix)) {
      std::fprintf(stderr, "cannot read %s\n", VELLICOR_BENCH_DATA "/long_pair.fasta");
      std::exit(1);
    }
    loaded.cells = double(loaded.first.Length()) * double(loaded.second.Length());
    return loaded;
  }();
  return inputs;
}

void BM_KBest(benchmark::State& state) {
  const Inputs& in = LongPair();
  std::vector<int> scores(static_cast<std::size_t>(state.range(0)));
  AlignSequence<AlignEntry> alignment;
  for (auto _ : state) {
    KBestAlignments engine;
    for (int& slot : scores) engine.AddAlignment(slot, alignment);
    engine.KBest(in.first, in.second, in.matrix, 11, 1);
    benchmark::DoNotOptimize(scores.data());
  }
  long long sum = 0;
  for (int score : scores) sum += score;
  state.counters["sum"] = double(sum);
  state.counters["cells"] = benchmark::Counter(in.cells, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_KBest)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);

void BM_SmithWatermanBaseline(benchmark::State& state) {
  const Inputs& in = LongPair();
  for (auto _ : state)
    benchmark::DoNotOptimize(SmithWaterman(in.first, in.second, in.matrix, 11, 1));
  state.counters["cells"] = benchmark::Counter(in.cells, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_SmithWatermanBaseline)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
