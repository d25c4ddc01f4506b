// Words, in cells (|s1|*|s2|) per second: the plain kernels (WordAlignReference,
// WordAlignZExact), whose cost grows with the word size, beside the ones that do not
// (WordAlign, WordAlignZCertified, in SIMD lanes, and their scalar forms
// WordAlignScalar, WordAlignZCertifiedScalar), at word sizes 4 and 20 on the long pair
// (2554 x 3148) and a random 300 x 300 pair, BLOSUM62 at T = 1. The gapped
// kernels the program runs without --word (SmithWaterman and
// SwPartitionFunctionExact, gaps 11/1) are measured beside them on the same
// pairs, so that the cost of --word reads as a ratio from one run.

#include <benchmark/benchmark.h>

#include <cstdint>

#include "align/optimal/smith_waterman.h"
#include "align/partition/partition_function.h"
#include "align/word/word_align.h"
#include "bench_inputs.h"

namespace {

struct Pair {
  const Sequence& first;
  const Sequence& second;
};

// range(0): 0 the long pair, otherwise a random pair of that length.
Pair PairOf(const benchmark::State& state) {
  static const ProteinSequence first = RandomProtein(300, 1), second = RandomProtein(300, 2);
  if (state.range(0) == 0) return {LongProteinPair().first, LongProteinPair().second};
  return {first, second};
}

void BM_WordReference(benchmark::State& state) {
  const Pair pair = PairOf(state);
  const BoltzmannWeight weights(Blosum62(), 1.0);
  const auto maxw = static_cast<unsigned>(state.range(1));
  for (auto _ : state) {
    unsigned length = 0;
    benchmark::DoNotOptimize(WordAlignReference(pair.first, pair.second, Blosum62(), 1, maxw, length));
    benchmark::DoNotOptimize(WordAlignZExact(pair.first, pair.second, weights, 1, maxw));
  }
  CountCells(state, pair.first, pair.second);
}

void BM_WordFast(benchmark::State& state) {
  const Pair pair = PairOf(state);
  const BoltzmannWeight weights(Blosum62(), 1.0);
  const auto maxw = static_cast<unsigned>(state.range(1));
  WordZPaths paths;
  for (auto _ : state) {
    unsigned length = 0;
    benchmark::DoNotOptimize(WordAlign(pair.first, pair.second, Blosum62(), 1, maxw, length));
    benchmark::DoNotOptimize(WordAlignZCertified(pair.first, pair.second, weights, 1, maxw, &paths));
  }
  CountCells(state, pair.first, pair.second);
  state.counters["fallbacks"] = static_cast<double>(paths.uncertified + paths.outOfRange);
}

// The two halves of BM_WordFast apart.
void BM_WordAlignOnly(benchmark::State& state) {
  const Pair pair = PairOf(state);
  const auto maxw = static_cast<unsigned>(state.range(1));
  for (auto _ : state) {
    unsigned length = 0;
    benchmark::DoNotOptimize(WordAlign(pair.first, pair.second, Blosum62(), 1, maxw, length));
  }
  CountCells(state, pair.first, pair.second);
}

void BM_WordZCertifiedOnly(benchmark::State& state) {
  const Pair pair = PairOf(state);
  const BoltzmannWeight weights(Blosum62(), 1.0);
  const auto maxw = static_cast<unsigned>(state.range(1));
  for (auto _ : state)
    benchmark::DoNotOptimize(WordAlignZCertified(pair.first, pair.second, weights, 1, maxw));
  CountCells(state, pair.first, pair.second);
}

// The scalar kernels the lanes replaced, beside the two above.
void BM_WordAlignScalarOnly(benchmark::State& state) {
  const Pair pair = PairOf(state);
  const auto maxw = static_cast<unsigned>(state.range(1));
  for (auto _ : state) {
    unsigned length = 0;
    benchmark::DoNotOptimize(WordAlignScalar(pair.first, pair.second, Blosum62(), 1, maxw, length));
  }
  CountCells(state, pair.first, pair.second);
}

void BM_WordZCertifiedScalarOnly(benchmark::State& state) {
  const Pair pair = PairOf(state);
  const BoltzmannWeight weights(Blosum62(), 1.0);
  const auto maxw = static_cast<unsigned>(state.range(1));
  for (auto _ : state)
    benchmark::DoNotOptimize(WordAlignZCertifiedScalar(pair.first, pair.second, weights, 1, maxw));
  CountCells(state, pair.first, pair.second);
}

// At T = 0.01 the weights of BLOSUM62 leave the doubles: the sum in xdouble.
void BM_WordZCertifiedLowTemperature(benchmark::State& state) {
  const Pair pair = PairOf(state);
  const BoltzmannWeight weights(Blosum62(), 0.01);
  const auto maxw = static_cast<unsigned>(state.range(1));
  WordZPaths paths;
  for (auto _ : state)
    benchmark::DoNotOptimize(WordAlignZCertified(pair.first, pair.second, weights, 1, maxw, &paths));
  CountCells(state, pair.first, pair.second);
  state.counters["inXdouble"] = static_cast<double>(paths.extended);
}

// What -t 1 runs without --word.
void BM_GappedFast(benchmark::State& state) {
  const Pair pair = PairOf(state);
  const BoltzmannWeight weights(Blosum62(), 1.0);
  PartitionWorkspace workspace;
  for (auto _ : state) {
    benchmark::DoNotOptimize(SmithWaterman(pair.first, pair.second, Blosum62(), 11, 1));
    benchmark::DoNotOptimize(SwPartitionFunctionExact(pair.first, pair.second, weights, 11, 1, workspace));
  }
  CountCells(state, pair.first, pair.second);
}

void WordArguments(benchmark::internal::Benchmark* bench) {
  bench->ArgNames({"pair", "word"})->Unit(benchmark::kMillisecond);
  for (int pair : {0, 300})
    for (int word : {4, 20}) bench->Args({pair, word});
}

BENCHMARK(BM_WordReference)->Apply(WordArguments);
BENCHMARK(BM_WordFast)->Apply(WordArguments);
BENCHMARK(BM_WordAlignOnly)->Apply(WordArguments);
BENCHMARK(BM_WordZCertifiedOnly)->Apply(WordArguments);
BENCHMARK(BM_WordAlignScalarOnly)->Apply(WordArguments);
BENCHMARK(BM_WordZCertifiedScalarOnly)->Apply(WordArguments);
BENCHMARK(BM_WordZCertifiedLowTemperature)->Apply(WordArguments);
BENCHMARK(BM_GappedFast)->ArgNames({"pair"})->Arg(0)->Arg(300)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
