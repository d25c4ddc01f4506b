// The optimal local alignment with its columns, in linear space, beside the
// score alone (SmithWaterman) on the same pair: the ratio is what recovering
// the alignment costs. The long pair of data/long_pair.fasta (7LESS_DROME,
// 2554 letters, against HD_TAKRU, 3148), BLOSUM62, open 11, ext 1; and two
// related random sequences of 20,000 letters (one a mutated copy of the
// other), whose step table alone would take 400 MB, to show the memory stays
// linear (run it under /usr/bin/time -v for the peak).

#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "align/optimal/smith_waterman.h"
#include "bench_inputs.h"
#include "traceback/alignment.h"

namespace {

void BM_SmithWatermanScore(benchmark::State& state) {
  const LongPair& pair = LongProteinPair();
  for (auto _ : state) benchmark::DoNotOptimize(SmithWaterman(pair.first, pair.second, Blosum62(), 11, 1));
  CountCells(state, pair.first, pair.second);
}
BENCHMARK(BM_SmithWatermanScore)->Unit(benchmark::kMillisecond);

void BM_OptimalLocalAlignment(benchmark::State& state) {
  const LongPair& pair = LongProteinPair();
  AlignmentWorkspace workspace;  // reused, as a caller aligning many pairs does
  for (auto _ : state)
    benchmark::DoNotOptimize(OptimalLocalAlignment(pair.first, pair.second, Blosum62(), 11, 1, workspace));
  CountCells(state, pair.first, pair.second);
}
BENCHMARK(BM_OptimalLocalAlignment)->Unit(benchmark::kMillisecond);

// A random protein and a copy with about one letter in 20 substituted,
// deleted or followed by two inserted letters; fixed seed.
LongPair RelatedPair(std::size_t length) {
  std::mt19937 random(20000);
  const std::string letters = "ARNDCQEGHILKMFPSTWYV";
  std::uniform_int_distribution<std::size_t> pick(0, letters.size() - 1);
  std::uniform_int_distribution<int> event(0, 59);
  std::string base, copy;
  for (std::size_t k = 0; k < length; ++k) base += letters[pick(random)];
  for (char letter : base) {
    const int what = event(random);
    if (what == 0) continue;
    copy += what == 1 ? letters[pick(random)] : letter;
    if (what == 2) copy += std::string{letters[pick(random)], letters[pick(random)]};
  }
  LongPair pair;
  pair.first = base.c_str();
  pair.second = copy.c_str();
  return pair;
}

void BM_OptimalLocalAlignmentRelated(benchmark::State& state) {
  const LongPair pair = RelatedPair(static_cast<std::size_t>(state.range(0)));
  AlignmentWorkspace workspace;
  for (auto _ : state)
    benchmark::DoNotOptimize(OptimalLocalAlignment(pair.first, pair.second, Blosum62(), 11, 1, workspace));
  CountCells(state, pair.first, pair.second);
}
BENCHMARK(BM_OptimalLocalAlignmentRelated)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_SmithWatermanRelated(benchmark::State& state) {
  const LongPair pair = RelatedPair(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(SmithWaterman(pair.first, pair.second, Blosum62(), 11, 1));
  CountCells(state, pair.first, pair.second);
}
BENCHMARK(BM_SmithWatermanRelated)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
