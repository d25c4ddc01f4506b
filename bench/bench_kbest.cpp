// K best non-intersecting local alignments on the long pair: 7LESS_DROME
// (2554 letters) against HD_TAKRU (3148), BLOSUM62, open 11, ext 1, and on
// its first 800 letters of each. The reference runs the plain forward kernel,
// the fast one the packed kernel the engine chooses by itself; both report
// the same alignments. The baseline is one SmithWaterman pass over the same
// pair, the least any exact k-best engine must do: the ratio says what the
// candidate list, the tracebacks and the recomputed regions add to it.
// The figure is cells (m * n) per second of the whole run.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "align/optimal/smith_waterman.h"
#include "bench_inputs.h"
#include "kbest/kbest_alignments.h"

namespace {

// The long pair, or its first `length` letters of each.
LongPair Prefixes(std::size_t length) {
  const LongPair& whole = LongProteinPair();
  LongPair pair = whole;
  pair.first.codes.resize(std::min(length, whole.first.Length()));
  pair.second.codes.resize(std::min(length, whole.second.Length()));
  return pair;
}

// Arguments: K, the prefix length, 1 for the reference kernel.
void BM_KBest(benchmark::State& state) {
  const LongPair in = Prefixes(static_cast<std::size_t>(state.range(1)));
  const auto kernel = state.range(2) ? KBestAlignments::Kernel::plain : KBestAlignments::Kernel::automatic;
  std::vector<int> scores(static_cast<std::size_t>(state.range(0)));
  AlignSequence<AlignEntry> alignment;
  for (auto _ : state) {
    KBestAlignments engine;
    engine.SetKernel(kernel);
    for (int& slot : scores) engine.AddAlignment(slot, alignment);
    engine.KBest(in.first, in.second, Blosum62(), 11, 1);
    benchmark::DoNotOptimize(scores.data());
  }
  long long sum = 0;
  for (int score : scores) sum += score;
  state.counters["sum"] = double(sum);
  CountCells(state, in.first, in.second);
}
BENCHMARK(BM_KBest)
    ->ArgNames({"K", "length", "reference"})
    ->ArgsProduct({{10, 100, 1000}, {800, 4000}, {1, 0}})
    ->Unit(benchmark::kMillisecond);

void BM_SmithWatermanBaseline(benchmark::State& state) {
  const LongPair& in = LongProteinPair();
  for (auto _ : state) benchmark::DoNotOptimize(SmithWaterman(in.first, in.second, Blosum62(), 11, 1));
  CountCells(state, in.first, in.second);
}
BENCHMARK(BM_SmithWatermanBaseline)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
