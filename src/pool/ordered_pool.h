#ifndef VELLICOR_POOL_ORDERED_POOL_H
#define VELLICOR_POOL_ORDERED_POOL_H

// Runs a computation over the positions [begin, end) on a fixed pool of
// threads and hands the outcomes to a writer on the calling thread, in
// position order, whatever the thread count. Workers take positions from one
// atomic counter and each owns its workspace; an outcome waits in a window
// of `window` slots until its turn, and a worker that runs a window ahead of
// the writer waits, so memory does not grow with the number of positions.
//
// The slots are handed over through atomics: no lock is taken while both
// sides keep up. A side that must wait spins briefly, then sleeps on a
// condition variable, and the other side takes the lock to wake it only when
// it has said it sleeps (each side stores its own news before it reads the
// other's flag, both sequentially consistent, so no wake-up is lost).
//
// compute(worker, position) -> Outcome runs on worker `worker` (0-based, one
// per thread) and must not throw; write(position, Outcome&&) runs on the
// calling thread and may throw: then the workers stop after their current
// position and the exception leaves RunOrdered; so does the std::system_error
// of a thread the system will not start. tick() runs on the calling thread
// between outcomes and at least every 50 ms while it waits (progress
// reports).

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace ordered_pool_detail {
// Where one side of the pool sleeps until the other has news.
class Bell {
 public:
  // Waits until `ready()` holds: a few spins, then sleeps, calling `tick`
  // at least every 50 ms.
  template <typename Ready, typename Tick>
  void WaitUntil(Ready ready, Tick tick) {
    for (int spin = 0; spin < 64; ++spin) {
      if (ready()) return;
      std::this_thread::yield();
    }
    std::unique_lock<std::mutex> lock(mutex);
    sleepers.fetch_add(1);
    while (!ready()) {
      condition.wait_for(lock, std::chrono::milliseconds(50));
      lock.unlock();
      tick();
      lock.lock();
    }
    sleepers.fetch_sub(1);
  }

  // After the news is stored: wakes the sleepers, if any.
  void Ring() {
    if (sleepers.load() == 0) return;
    const std::lock_guard<std::mutex> lock(mutex);
    condition.notify_all();
  }

 private:
  std::mutex mutex;
  std::condition_variable condition;
  std::atomic<int> sleepers{0};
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
  ordered_pool_detail::Bell writerBell;  // the writer waits here for its next outcome
  ordered_pool_detail::Bell workerBell;  // workers wait here for room in the window

  const auto work = [&](unsigned worker) {
    for (;;) {
      const std::size_t position = next.fetch_add(1, std::memory_order_relaxed);
      if (position >= end) return;
      workerBell.WaitUntil([&] { return stop.load() || position < written.load() + window; }, [] {});
      if (stop.load()) return;
      Slot& slot = slots[position % window];
      slot.outcome.emplace(compute(worker, position));
      slot.filled.store(position + 1);
      writerBell.Ring();
    }
  };
  std::vector<std::thread> pool;
  std::exception_ptr failure;
  try {
    // A thread the system refuses (std::system_error, at a memory or process
    // limit) fails the run as a writer's exception does: the threads already
    // started stop and are joined, never left to end the process.
    pool.reserve(threads);
    for (unsigned worker = 0; worker < threads; ++worker) pool.emplace_back(work, worker);
    for (std::size_t position = begin; position < end; ++position) {
      Slot& slot = slots[position % window];
      writerBell.WaitUntil([&] { return slot.filled.load() == position + 1; }, tick);
      Outcome outcome = std::move(*slot.outcome);
      slot.outcome.reset();
      written.store(position + 1);
      workerBell.Ring();
      write(position, std::move(outcome));
      tick();
    }
  } catch (...) {
    failure = std::current_exception();
    stop.store(true);
    workerBell.Ring();
  }
  for (std::thread& thread : pool) thread.join();
  if (failure) std::rethrow_exception(failure);
}

#endif
