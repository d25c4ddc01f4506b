// The local alignment partition function, in cells (|s1|*|s2|) per second:
// the long pair (2554 x 3148) at T = 1 with BLOSUM62 and gaps 11/1, as the
// program runs it, and random pairs of a few lengths. The baseline beside it
// is the same recurrence over plain doubles (its sum overflows to infinity on
// the long pair, at full speed): the ratio is the price of the extended range.
// Three kernels side by side: the plain reference, the exact kernel
// (SwPartitionFunctionExact) and the certified one (SwPartitionFunctionCertified,
// whose counter exact_share is the part of its calls the exact kernel answered).

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "align/partition/partition_function.h"
#include "bench_inputs.h"

namespace {

// The same sweep in doubles: what the kernel would cost without the extended range.
double DoublePartition(const Sequence& first, const Sequence& second, const ScoreMatrix& matrix, double t,
                       int open, int ext) {
  struct Cell {
    double match = 0, vertical = 0, horizontal = 0;
  };
  std::vector<std::vector<double>> weights(24, std::vector<double>(24));
  for (int a = 0; a < 24; ++a)
    for (int b = 0; b < 24; ++b) weights[a][b] = std::exp(matrix[a][b] / t);
  const double openWeight = std::exp(-(open + ext) / t), extWeight = std::exp(-ext / t);
  // Column 0 and the row before the first are zero cells: in doubles the
  // general recurrence then gives the border values, with no branch.
  const std::size_t n = second.Length();
  std::vector<Cell> previous(n + 1), current(n + 1);
  double z = 1;
  for (std::size_t i = 0; i < first.Length(); ++i) {
    const double* pair = weights[first.codes[i]].data();
    for (std::size_t j = 1; j <= n; ++j) {
      const Cell& diag = previous[j - 1];
      const Cell& up = previous[j];
      const Cell& left = current[j - 1];
      Cell& cell = current[j];
      cell.match = pair[second.codes[j - 1]] * (1 + diag.match + diag.horizontal + diag.vertical);
      cell.horizontal = left.match * openWeight + left.horizontal * extWeight + left.vertical * openWeight;
      cell.vertical = up.match * openWeight + up.vertical * extWeight;
      z += cell.match;
    }
    std::swap(previous, current);
  }
  return t * std::log(z);
}

void BM_PartitionLongPair(benchmark::State& state) {
  const LongPair& pair = LongProteinPair();
  const BoltzmannWeight weights(Blosum62(), 1.0);
  PartitionWorkspace workspace;
  for (auto _ : state)
    benchmark::DoNotOptimize(SwPartitionFunctionExact(pair.first, pair.second, weights, 11, 1, workspace));
  CountCells(state, pair.first, pair.second);
}
BENCHMARK(BM_PartitionLongPair)->Unit(benchmark::kMillisecond);

// The plain kernel the fast one is tested against: the speed-up, in one run.
void BM_PartitionReferenceLongPair(benchmark::State& state) {
  const LongPair& pair = LongProteinPair();
  const BoltzmannWeight weights(Blosum62(), 1.0);
  for (auto _ : state)
    benchmark::DoNotOptimize(SwPartitionFunctionReference(pair.first, pair.second, weights, 11, 1));
  CountCells(state, pair.first, pair.second);
}
BENCHMARK(BM_PartitionReferenceLongPair)->Unit(benchmark::kMillisecond);

void BM_DoubleBaselineLongPair(benchmark::State& state) {
  const LongPair& pair = LongProteinPair();
  for (auto _ : state)
    benchmark::DoNotOptimize(DoublePartition(pair.first, pair.second, Blosum62(), 1.0, 11, 1));
  CountCells(state, pair.first, pair.second);
}
BENCHMARK(BM_DoubleBaselineLongPair)->Unit(benchmark::kMillisecond);

// The certified fast path (the sweep over doubles, or the exact kernel when
// it cannot settle the printed digits) on the same pair.
void BM_PartitionFastLongPair(benchmark::State& state) {
  const LongPair& pair = LongProteinPair();
  const BoltzmannWeight weights(Blosum62(), 1.0);
  PartitionWorkspace workspace;
  PartitionStats stats;
  for (auto _ : state)
    benchmark::DoNotOptimize(
        SwPartitionFunctionCertified(pair.first, pair.second, weights, 11, 1, workspace, &stats));
  CountCells(state, pair.first, pair.second);
  state.counters["exact_share"] =
      static_cast<double>(stats.exact) / static_cast<double>(stats.exact + stats.certified);
}
BENCHMARK(BM_PartitionFastLongPair)->Unit(benchmark::kMillisecond);

// The long pair across a scan's temperatures, exact against certified: the
// argument is 10*T. At 0.1 long gaps flush below the range of doubles, at 10
// and 100 the bound of the flushed values no longer holds and the certified
// path pays its sweeps before the exact kernel (exact_share 1).
void BM_PartitionExactLongPairAt(benchmark::State& state) {
  const LongPair& pair = LongProteinPair();
  const BoltzmannWeight weights(Blosum62(), static_cast<double>(state.range(0)) / 10);
  PartitionWorkspace workspace;
  for (auto _ : state)
    benchmark::DoNotOptimize(SwPartitionFunctionExact(pair.first, pair.second, weights, 11, 1, workspace));
  CountCells(state, pair.first, pair.second);
}
BENCHMARK(BM_PartitionExactLongPairAt)->Arg(1)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_PartitionFastLongPairAt(benchmark::State& state) {
  const LongPair& pair = LongProteinPair();
  const BoltzmannWeight weights(Blosum62(), static_cast<double>(state.range(0)) / 10);
  PartitionWorkspace workspace;
  PartitionStats stats;
  for (auto _ : state)
    benchmark::DoNotOptimize(
        SwPartitionFunctionCertified(pair.first, pair.second, weights, 11, 1, workspace, &stats));
  CountCells(state, pair.first, pair.second);
  state.counters["exact_share"] =
      static_cast<double>(stats.exact) / static_cast<double>(stats.exact + stats.certified);
}
BENCHMARK(BM_PartitionFastLongPairAt)->Arg(1)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

// Reference, exact and fast side by side on random pairs of a few lengths.
void BM_PartitionReferenceRandom(benchmark::State& state) {
  const auto length = static_cast<std::size_t>(state.range(0));
  const ProteinSequence first = RandomProtein(length, 1), second = RandomProtein(length, 2);
  const BoltzmannWeight weights(Blosum62(), 1.0);
  for (auto _ : state) benchmark::DoNotOptimize(SwPartitionFunctionReference(first, second, weights, 11, 1));
  CountCells(state, first, second);
}
BENCHMARK(BM_PartitionReferenceRandom)->Arg(100)->Arg(300)->Arg(1000);

void BM_PartitionExactRandom(benchmark::State& state) {
  const auto length = static_cast<std::size_t>(state.range(0));
  const ProteinSequence first = RandomProtein(length, 1), second = RandomProtein(length, 2);
  const BoltzmannWeight weights(Blosum62(), 1.0);
  PartitionWorkspace workspace;
  for (auto _ : state)
    benchmark::DoNotOptimize(SwPartitionFunctionExact(first, second, weights, 11, 1, workspace));
  CountCells(state, first, second);
}
BENCHMARK(BM_PartitionExactRandom)->Arg(100)->Arg(300)->Arg(1000);

// The exact kernel where the certified sweep leaves pairs to it (T = 0.05 to
// 0.2) and at T = 1, per build: the arguments are the length of both random
// proteins, 100*T, and an index into PartitionExactTargets() (0 the best this
// processor runs); the label names the build.
void BM_PartitionExactAt(benchmark::State& state) {
  const auto length = static_cast<std::size_t>(state.range(0));
  const ProteinSequence first = RandomProtein(length, 1), second = RandomProtein(length, 2);
  const BoltzmannWeight weights(Blosum62(), static_cast<double>(state.range(1)) / 100);
  const std::vector<SimdTarget> builds = PartitionExactTargets();
  const auto pick = static_cast<std::size_t>(state.range(2));
  if (pick >= builds.size()) {
    state.SkipWithError("this processor runs fewer builds");
    return;
  }
  PartitionWorkspace workspace;
  workspace.exactTarget = builds[pick].id;
  state.SetLabel(builds[pick].name);
  for (auto _ : state)
    benchmark::DoNotOptimize(SwPartitionFunctionExact(first, second, weights, 11, 1, workspace));
  CountCells(state, first, second);
}
BENCHMARK(BM_PartitionExactAt)->ArgsProduct({{100, 300, 1000}, {5, 10, 20, 100}, {0, 1, 2}});

// The certified sweep on one pair at T = 1 in the build `pick` picks, an
// index into PartitionSweepTargets() (0 the widest this processor runs); the
// label names it.
void FastOnBuild(benchmark::State& state, const Sequence& first, const Sequence& second, std::size_t pick) {
  const BoltzmannWeight weights(Blosum62(), 1.0);
  const std::vector<SimdTarget> builds = PartitionSweepTargets();
  if (pick >= builds.size()) {
    state.SkipWithError("this processor runs fewer builds");
    return;
  }
  PartitionWorkspace workspace;
  workspace.sweepTarget = builds[pick].id;
  state.SetLabel(builds[pick].name);
  PartitionStats stats;
  for (auto _ : state)
    benchmark::DoNotOptimize(SwPartitionFunctionCertified(first, second, weights, 11, 1, workspace, &stats));
  CountCells(state, first, second);
  state.counters["exact_share"] =
      static_cast<double>(stats.exact) / static_cast<double>(stats.exact + stats.certified);
}

// Random pairs: the first argument is their length, the second the build.
void BM_PartitionFastRandom(benchmark::State& state) {
  const auto length = static_cast<std::size_t>(state.range(0));
  const ProteinSequence first = RandomProtein(length, 1), second = RandomProtein(length, 2);
  FastOnBuild(state, first, second, static_cast<std::size_t>(state.range(1)));
}
BENCHMARK(BM_PartitionFastRandom)->ArgsProduct({{100, 300, 1000}, {0, 1, 2}});

// The long pair, the argument the build.
void BM_PartitionFastLongPairOn(benchmark::State& state) {
  const LongPair& pair = LongProteinPair();
  FastOnBuild(state, pair.first, pair.second, static_cast<std::size_t>(state.range(0)));
}
BENCHMARK(BM_PartitionFastLongPairOn)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// Random pairs; the wrapper without a workspace allocates its two rows per call.
void BM_PartitionRandom(benchmark::State& state) {
  const auto length = static_cast<std::size_t>(state.range(0));
  const ProteinSequence first = RandomProtein(length, 1), second = RandomProtein(length, 2);
  const BoltzmannWeight weights(Blosum62(), 1.0);
  for (auto _ : state) benchmark::DoNotOptimize(SwPartitionFunctionExact(first, second, weights, 11, 1));
  CountCells(state, first, second);
}
BENCHMARK(BM_PartitionRandom)->Arg(100)->Arg(300)->Arg(3000);

}  // namespace

BENCHMARK_MAIN();

// One query against 64 random targets of its length, as a search runs it:
// SwPartitionFunctionIntervals, the targets in the lanes of one sweep
// (argument 2 = 1), or each pair alone through SwPartitionFunctionInterval
// (0); the first argument is the length, the third the build.
void BM_PartitionFastTargets(benchmark::State& state) {
  const auto length = static_cast<std::size_t>(state.range(0));
  const bool lanes = state.range(1) != 0;
  const std::vector<SimdTarget> builds = PartitionSweepTargets();
  const auto pick = static_cast<std::size_t>(state.range(2));
  if (pick >= builds.size()) {
    state.SkipWithError("this processor runs fewer builds");
    return;
  }
  const ProteinSequence query = RandomProtein(length, 1);
  std::vector<ProteinSequence> targets;
  for (std::uint32_t k = 0; k < 64; ++k) targets.push_back(RandomProtein(length, 100 + k));
  std::vector<const Sequence*> seconds;
  for (const ProteinSequence& target : targets) seconds.push_back(&target);
  const BoltzmannWeight weights(Blosum62(), 1.0);
  PartitionWorkspace workspace;
  workspace.sweepTarget = builds[pick].id;
  state.SetLabel(builds[pick].name + (lanes ? ", targets in the lanes" : ", each pair alone"));
  PartitionStats stats;
  std::vector<VellicorInterval> intervals(seconds.size());
  for (auto _ : state) {
    if (lanes) {
      SwPartitionFunctionIntervals(query, seconds, weights, 11, 1, workspace, intervals, &stats);
    } else {
      for (std::size_t k = 0; k < seconds.size(); ++k)
        intervals[k] = SwPartitionFunctionInterval(query, targets[k], weights, 11, 1, workspace, &stats);
    }
    benchmark::DoNotOptimize(intervals.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(length * length * seconds.size()));
  state.counters["exact_share"] =
      static_cast<double>(stats.exact) / static_cast<double>(stats.exact + stats.certified);
}
BENCHMARK(BM_PartitionFastTargets)->ArgsProduct({{100, 200, 300, 400, 600, 1000}, {0, 1}, {0, 1}});
