// The ordered pool's hand-over, in positions per second: RunOrdered over
// 20000 positions whose work is a short spin (range(1) iterations of a
// dependent multiply, about a nanosecond each), on range(0) threads, with the
// window of the many-pairs runs (64 per thread) and of the shuffles of one
// pair (4 per thread). The work is small so that the time is the pool's: a
// side that sleeps and is not woken waits out the 50 ms of its bell, and a
// lost wake-up shows as a throughput hundreds of times lower, where every
// output would still be identical. A slow writer (range(2) = 1, a spin per
// position on the writer's side) makes the workers wait for room instead.

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>

#include "pool/ordered_pool.h"

namespace {

constexpr std::size_t positions = 20000;

// A few nanoseconds per step that the optimiser cannot drop.
std::uint64_t Spin(std::uint64_t seed, std::int64_t steps) {
  std::uint64_t x = seed | 1;
  for (std::int64_t step = 0; step < steps; ++step) x = x * 6364136223846793005u + 1442695040888963407u;
  return x;
}

void RunPool(benchmark::State& state, std::size_t windowPerThread) {
  const auto threads = static_cast<unsigned>(state.range(0));
  const std::int64_t work = state.range(1);
  const bool slowWriter = state.range(2) != 0;
  for (auto _ : state) {
    std::uint64_t sum = 0;
    RunOrdered<std::uint64_t>(
        0, positions, threads, windowPerThread * threads,
        [&](unsigned, std::size_t position) { return Spin(position, work); },
        [&](std::size_t position, std::uint64_t&& value) {
          sum += slowWriter ? Spin(value + position, work) : value;
        },
        [] {});
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(positions));
}

void BM_PoolManyPairsWindow(benchmark::State& state) { RunPool(state, 64); }
void BM_PoolShuffleWindow(benchmark::State& state) { RunPool(state, 4); }

// threads x work steps x slow writer.
void Arguments(benchmark::internal::Benchmark* bench) {
  bench->ArgNames({"threads", "work", "slow_writer"});
  for (const std::int64_t threads : {2, 4, 8})
    for (const std::int64_t work : {0, 200, 2000})
      for (const std::int64_t slowWriter : {0, 1}) bench->Args({threads, work, slowWriter});
  bench->UseRealTime()->Unit(benchmark::kMillisecond);
}

}  // namespace

BENCHMARK(BM_PoolManyPairsWindow)->Apply(Arguments);
BENCHMARK(BM_PoolShuffleWindow)->Apply(Arguments);

BENCHMARK_MAIN();
