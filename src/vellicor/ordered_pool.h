#ifndef VELLICOR_VELLICOR_ORDERED_POOL_H
#define VELLICOR_VELLICOR_ORDERED_POOL_H

// Runs a computation over the positions [begin, end) on a fixed pool of
// threads and hands the outcomes to a writer on the calling thread, in
// position order, whatever the thread count. Workers take positions from one
// atomic counter and each owns its workspace; an outcome waits in a window
// of `window` slots until its turn, and a worker that runs a window ahead of
// the writer waits, so memory does not grow with the number of positions.
// Nothing takes a lock: the slots are handed over through atomics.
//
// compute(worker, position) -> Outcome runs on worker `worker` (0-based, one
// per thread) and must not throw; write(position, Outcome&&) runs on the
// calling thread and may throw: then the workers stop after their current
// position and the exception leaves RunOrdered. tick() runs on the calling
// thread between outcomes and while it waits (progress reports).

#include <atomic>
#include <chrono>
#include <cstddef>
#include <exception>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

namespace ordered_pool_detail {
// Waits by yielding first, then by short sleeps: the waits are rare and
// short next to a pair's computation.
class Backoff {
 public:
  void Wait() {
    if (++rounds < 64) {
      std::this_thread::yield();
    } else {
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  }

 private:
  unsigned rounds = 0;
};
}  // namespace ordered_pool_detail

template <typename Outcome, typename Compute, typename Write, typename Tick>
void RunOrdered(std::size_t begin, std::size_t end, unsigned threads, std::size_t window, Compute compute,
                Write write, Tick tick) {
  if (threads <= 1 || end - begin <= 1) {
    for (std::size_t position = begin; position < end; ++position) {
      write(position, compute(0u, position));
      tick();
    }
    return;
  }
  struct Slot {
    std::atomic<std::size_t> filled{0};  // position + 1 of the outcome it holds, 0 for none
    std::optional<Outcome> outcome;
  };
  const std::unique_ptr<Slot[]> slots(new Slot[window]);
  std::atomic<std::size_t> next{begin};
  std::atomic<std::size_t> written{begin};  // positions before this one are written
  std::atomic<bool> stop{false};

  const auto work = [&](unsigned worker) {
    for (;;) {
      const std::size_t position = next.fetch_add(1, std::memory_order_relaxed);
      if (position >= end) return;
      ordered_pool_detail::Backoff backoff;
      while (position >= written.load(std::memory_order_acquire) + window) {
        if (stop.load(std::memory_order_relaxed)) return;
        backoff.Wait();
      }
      if (stop.load(std::memory_order_relaxed)) return;
      Slot& slot = slots[position % window];
      slot.outcome.emplace(compute(worker, position));
      slot.filled.store(position + 1, std::memory_order_release);
    }
  };
  std::vector<std::thread> pool;
  pool.reserve(threads);
  for (unsigned worker = 0; worker < threads; ++worker) pool.emplace_back(work, worker);

  std::exception_ptr failure;
  try {
    for (std::size_t position = begin; position < end; ++position) {
      Slot& slot = slots[position % window];
      ordered_pool_detail::Backoff backoff;
      while (slot.filled.load(std::memory_order_acquire) != position + 1) {
        tick();
        backoff.Wait();
      }
      Outcome outcome = std::move(*slot.outcome);
      slot.outcome.reset();
      written.store(position + 1, std::memory_order_release);
      write(position, std::move(outcome));
      tick();
    }
  } catch (...) {
    failure = std::current_exception();
    stop.store(true, std::memory_order_relaxed);
  }
  for (std::thread& thread : pool) thread.join();
  if (failure) std::rethrow_exception(failure);
}

#endif
