// The ordered pool's hand-over, in positions per second: RunOrdered over
// 20000 positions whose work is a short spin (range(1) iterations of a
// dependent multiply-add, about a nanosecond each), on range(0) threads, with
// the window of the many-pairs runs whose outcomes are small
// (RunOrderedWindow(threads, outcomeBytes): 512 per thread for these) and
// the smallest window, that of the shuffles of one pair and of the runs
// with alignments (RunOrderedWindow(threads): 64 per thread). At small
// work the time is the pool's own: a side that sleeps and is not woken waits
// out the 50 ms of its bell, and a lost wake-up shows as a throughput
// hundreds of times lower, where every output would still be identical. A
// slow writer (range(2) = 1, a spin as long as a position's on the writer's
// side) makes the workers wait for room instead.
//
// BM_PlainLoop is the yardstick of the speed-up over threads: the same work
// on the same threads, each taking positions from one atomic counter, with
// no order, no window and no writer. The pool's speed-up (its 1-thread time
// over its N-thread time) is held to the plain loop's.
//
// Every entry reports `cpu_per_position`: the process's user + system time
// (all threads, from getrusage) per position, in nanoseconds, so that a side
// that spins instead of sleeping shows as CPU time beyond the work's.

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <thread>
#include <vector>

#include "pool/ordered_pool.h"

namespace {

constexpr std::size_t positions = 20000;

// A few nanoseconds per step that the optimiser cannot drop.
std::uint64_t Spin(std::uint64_t seed, std::int64_t steps) {
  std::uint64_t x = seed | 1;
  for (std::int64_t step = 0; step < steps; ++step) x = x * 6364136223846793005u + 1442695040888963407u;
  return x;
}

double ProcessCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto seconds = [](const timeval& time) {
    return static_cast<double>(time.tv_sec) + 1e-6 * static_cast<double>(time.tv_usec);
  };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Runs `body` once per iteration and reports positions per second and the
// process's CPU time per position.
template <typename Body>
void Measure(benchmark::State& state, Body body) {
  const double cpuBefore = ProcessCpuSeconds();
  for (auto _ : state) body();
  const double cpu = ProcessCpuSeconds() - cpuBefore;
  const auto done = static_cast<double>(state.iterations()) * static_cast<double>(positions);
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(positions));
  state.counters["cpu_per_position"] = benchmark::Counter(1e9 * cpu / done);
}

template <typename Window>
void RunPool(benchmark::State& state, Window windowOf) {
  const auto threads = static_cast<unsigned>(state.range(0));
  const std::int64_t work = state.range(1);
  const bool slowWriter = state.range(2) != 0;
  Measure(state, [&] {
    std::uint64_t sum = 0;
    RunOrdered<std::uint64_t>(
        0, positions, threads, windowOf(threads),
        [&](unsigned, std::size_t position) { return Spin(position, work); },
        [&](std::size_t position, std::uint64_t&& value) {
          sum += slowWriter ? Spin(value + position, work) : value;
        },
        [] {});
    benchmark::DoNotOptimize(sum);
  });
}

void BM_PoolManyPairsWindow(benchmark::State& state) {
  RunPool(state, [](unsigned threads) {
    return RunOrderedWindow(threads, sizeof(std::optional<std::uint64_t>) + sizeof(std::size_t));
  });
}
void BM_PoolSmallestWindow(benchmark::State& state) {
  RunPool(state, [](unsigned threads) { return RunOrderedWindow(threads); });
}

// The same positions and work on the same threads, independent: one thread
// runs on the calling thread, as RunOrdered's does.
void BM_PlainLoop(benchmark::State& state) {
  const auto threads = static_cast<unsigned>(state.range(0));
  const std::int64_t work = state.range(1);
  Measure(state, [&] {
    std::atomic<std::size_t> next{0};
    std::vector<std::uint64_t> sums(threads, 0);
    const auto loop = [&](unsigned worker) {
      std::uint64_t sum = 0;
      for (std::size_t position = next++; position < positions; position = next++)
        sum += Spin(position, work);
      sums[worker] = sum;
    };
    if (threads <= 1) {
      loop(0);
    } else {
      std::vector<std::thread> pool;
      for (unsigned worker = 0; worker < threads; ++worker) pool.emplace_back(loop, worker);
      for (std::thread& thread : pool) thread.join();
    }
    benchmark::DoNotOptimize(sums.data());
  });
}

constexpr std::int64_t threadCounts[] = {1, 2, 4, 8, 15};

// threads x work steps x slow writer; the slow writer only where the work
// is small enough for the pool's own cost to show.
void PoolArguments(benchmark::internal::Benchmark* bench) {
  bench->ArgNames({"threads", "work", "slow_writer"});
  for (const std::int64_t threads : threadCounts)
    for (const std::int64_t work : {0, 200, 2000, 20000})
      for (const std::int64_t slowWriter : {0, 1})
        if (work < 20000 || slowWriter == 0) bench->Args({threads, work, slowWriter});
  bench->UseRealTime()->Unit(benchmark::kMillisecond);
}

void PlainArguments(benchmark::internal::Benchmark* bench) {
  bench->ArgNames({"threads", "work"});
  for (const std::int64_t threads : threadCounts)
    for (const std::int64_t work : {0, 200, 2000, 20000}) bench->Args({threads, work});
  bench->UseRealTime()->Unit(benchmark::kMillisecond);
}

}  // namespace

BENCHMARK(BM_PoolManyPairsWindow)->Apply(PoolArguments);
BENCHMARK(BM_PoolSmallestWindow)->Apply(PoolArguments);
BENCHMARK(BM_PlainLoop)->Apply(PlainArguments);

BENCHMARK_MAIN();
