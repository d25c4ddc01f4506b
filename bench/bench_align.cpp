// Optimal local alignment score on real long proteins: 7LESS_DROME (2554
// letters) against HD_TAKRU (3148), BLOSUM62, open 11, ext 1. The figure is
// cells (m * n) per second.
//
// The baseline is the same recurrence with int cells and int arithmetic (the
// textbook form, which overflows for huge penalties): the ratio is what the
// kernel's 64-bit arithmetic costs.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "align/smith_waterman.h"
#include "bench_inputs.h"

namespace {

void BM_SmithWaterman(benchmark::State& state) {
  const LongPair& pair = LongProteinPair();
  const ScoreMatrix& matrix = Blosum62();
  for (auto _ : state) benchmark::DoNotOptimize(SmithWaterman(pair.first, pair.second, matrix, 11, 1));
  CountCells(state, pair.first, pair.second);
}
BENCHMARK(BM_SmithWaterman)->Unit(benchmark::kMillisecond);

// The baseline: int everywhere, -10000000 for unreachable states.
int SmithWatermanInt(const Sequence& first, const Sequence& second, const ScoreMatrix& matrix, int open,
                     int ext) {
  constexpr int unreachable = -10000000;
  const std::size_t m = first.Length(), n = second.Length();
  const int firstGap = open + ext;
  std::vector<DynCell<int>> previous(n), current(n);
  const int* __restrict column = second.codes.data();
  const int* __restrict pairScore = matrix[first.codes[0]].values.data();
  DynCell<int>* __restrict cell = previous.data();
  cell[0] = {pairScore[column[0]], unreachable, unreachable};
  int best = std::max(0, cell[0].match);
  for (std::size_t j = 1; j < n; ++j) {
    cell[j] = {pairScore[column[j]], unreachable,
               std::max({cell[j - 1].match - firstGap, cell[j - 1].horizontal - ext,
                         cell[j - 1].vertical - firstGap})};
    best = std::max(best, cell[j].match);
  }
  for (std::size_t i = 1; i < m; ++i) {
    pairScore = matrix[first.codes[i]].values.data();
    const DynCell<int>* __restrict up = previous.data();
    cell = current.data();
    cell[0] = {pairScore[column[0]], std::max(up[0].match - firstGap, up[0].vertical - ext), unreachable};
    best = std::max(best, cell[0].match);
    for (std::size_t j = 1; j < n; ++j) {
      const DynCell<int>& diag = up[j - 1];
      cell[j].match = pairScore[column[j]] + std::max({0, diag.match, diag.vertical, diag.horizontal});
      cell[j].vertical = std::max(up[j].match - firstGap, up[j].vertical - ext);
      cell[j].horizontal = std::max(
          {cell[j - 1].match - firstGap, cell[j - 1].horizontal - ext, cell[j - 1].vertical - firstGap});
      best = std::max(best, cell[j].match);
    }
    std::swap(previous, current);
  }
  return best;
}

void BM_SmithWatermanIntBaseline(benchmark::State& state) {
  const LongPair& pair = LongProteinPair();
  const ScoreMatrix& matrix = Blosum62();
  if (SmithWatermanInt(pair.first, pair.second, matrix, 11, 1) !=
      SmithWaterman(pair.first, pair.second, matrix, 11, 1)) {
    state.SkipWithError("baseline disagrees with SmithWaterman");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(SmithWatermanInt(pair.first, pair.second, matrix, 11, 1));
  CountCells(state, pair.first, pair.second);
}
BENCHMARK(BM_SmithWatermanIntBaseline)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
