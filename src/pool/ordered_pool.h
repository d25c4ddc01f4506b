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
// sides keep up, and neither side spins: a side that must wait looks again
// for two microseconds (pause, no system call), then sleeps on a futex (a
// condition variable off Linux). On a busy machine a spinning thread holds a
// core that the thread it waits for may need, so the latency of a wake-up is
// hidden by slack in the window instead. The other side makes the system
// call that wakes a sleeper only when it has said it sleeps and its wait is
// over (each side stores its own news before it reads the other's, all
// sequentially consistent, so no wake-up is lost), and wake-ups are batched:
// - a writer whose next outcome is missing sleeps until that outcome is
//   stored and, in a window of 16 slots a worker or more, a batch of
//   positions is taken past it: a quarter of the window, at most 16 a
//   worker or 256 (the more of the two), so that it writes a run of
//   outcomes per wake-up while the workers still have three quarters of
//   the window to fill, and a large window does not leave the writer
//   asleep over work long done (the outcomes it would then write after the
//   last is computed lengthen the run's tail); in a smaller window, or when
//   the workers are about to run out of room, it wakes for that outcome
//   alone;
// - a worker sleeps only when the window is full; a worker still running
//   that sees room wakes those asleep, and the writer wakes them every half
//   window it writes and before it sleeps itself (so they are woken even
//   when none runs), so that a writer that keeps up spends few system calls
//   on them.
//
// The window is the slack that hides a writer that is late: preempted (a
// writer beside as many workers as there are cores loses its core now and
// then for a scheduler's time slice, milliseconds) or busy formatting a run
// of rows. RunOrderedWindow(threads, outcomeBytes) sizes it, for a run
// that no outcome stops (a pair's error is an outcome like the others),
// from what one outcome holds: as many slots as a budget of 256 KiB a
// worker holds outcomes of that size, never fewer than 64 a worker (the
// slack a writer's wake-up needs) nor more than 512 (enough to hide a time
// slice; more only lengthens what the writer has left when the workers
// end). The window then holds at most the budget a worker for outcomes of
// up to 4 KiB, and 64 outcomes a worker for larger ones. The caller's
// estimate must bound its outcomes' sizes; outcomes whose size grows with
// the input (alignments) are unbounded (RunOrderedUnboundedOutcome) and get
// the 64 a worker.
//
// compute(worker, position) -> Outcome runs on worker `worker` (0-based, one
// per thread) and must not throw; write(position, Outcome&&) runs on the
// calling thread and may throw: then the workers stop after their current
// position and the exception leaves RunOrdered; so does the std::system_error
// of a thread the system will not start. tick() runs on the calling thread
// between outcomes and at least every 50 ms while it waits (progress
// reports).

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <limits>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#if defined(__linux__)
#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <ctime>
#else
#include <condition_variable>
#include <mutex>
#endif

namespace ordered_pool_detail {
inline void Pause() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#elif defined(__aarch64__)
  asm volatile("yield");
#endif
}

// True once `ready()` holds within two microseconds of looking without a
// system call: news that close costs less than a sleep and a wake-up.
template <typename Ready>
bool ReadySoon(Ready ready) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::microseconds(2);
  for (;;) {
    for (int look = 0; look < 16; ++look) {
      if (ready()) return true;
      Pause();
    }
    if (std::chrono::steady_clock::now() >= deadline) return ready();
  }
}

// A word to sleep on until it changes, and to wake its sleepers by: a
// futex on Linux (a woken sleeper takes no lock, so waking many costs one
// system call and none of them queue for a mutex), a condition variable
// elsewhere. Wait returns when the word differs from `seen`, when woken,
// after `timeout` or spuriously; the caller looks again.
class Doorbell {
 public:
  std::uint32_t Seen() const { return word.load(); }

  void Wait(std::uint32_t seen, std::chrono::milliseconds timeout) {
#if defined(__linux__)
    timespec relative{};
    relative.tv_sec = static_cast<time_t>(timeout.count() / 1000);
    relative.tv_nsec = static_cast<long>(timeout.count() % 1000) * 1000000L;
    syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&word), FUTEX_WAIT_PRIVATE, seen, &relative, nullptr,
            0);
#else
    std::unique_lock<std::mutex> lock(mutex);
    if (word.load() == seen) condition.wait_for(lock, timeout);
#endif
  }

  // Changes the word and wakes `count` of its sleepers (all by default).
  void Wake(int count = std::numeric_limits<int>::max()) {
    word.fetch_add(1);
#if defined(__linux__)
    syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&word), FUTEX_WAKE_PRIVATE, count, nullptr, nullptr,
            0);
#else
    { const std::lock_guard<std::mutex> lock(mutex); }
    if (count == 1)
      condition.notify_one();
    else
      condition.notify_all();
#endif
  }

 private:
  static_assert(sizeof(std::atomic<std::uint32_t>) == sizeof(std::uint32_t),
                "a futex is a plain 32-bit word");
  std::atomic<std::uint32_t> word{0};
#if !defined(__linux__)
  std::mutex mutex;
  std::condition_variable condition;
#endif
};

// Where the writer sleeps until its next outcomes are in. One sleeper; the
// first worker to see its wait is over takes the wake-up on itself, so the
// others make no system call for it.
class WriterBell {
 public:
  // Waits until `ready()` holds, calling `tick` at least every 50 ms.
  template <typename Ready, typename Tick>
  void WaitUntil(Ready ready, Tick tick) {
    if (ReadySoon(ready)) return;
    for (;;) {
      asleep.store(true);
      const std::uint32_t seen = doorbell.Seen();
      if (ready()) break;
      doorbell.Wait(seen, std::chrono::milliseconds(50));
      if (ready()) break;
      tick();
    }
    asleep.store(false);
  }

  // After the news is stored: wakes the writer if it sleeps and `over()`
  // (asked only then) says its wait is over.
  template <typename Over>
  void Ring(Over over) {
    if (asleep.load() && over() && asleep.exchange(false)) doorbell.Wake(1);
  }

 private:
  Doorbell doorbell;
  std::atomic<bool> asleep{false};
};

// Where workers sleep until there is room in the window.
class WorkerBell {
 public:
  template <typename Ready>
  void WaitUntil(Ready ready) {
    if (ReadySoon(ready)) return;
    sleepers.fetch_add(1);
    for (;;) {
      const std::uint32_t seen = doorbell.Seen();
      if (ready()) break;
      doorbell.Wait(seen, std::chrono::milliseconds(50));
    }
    sleepers.fetch_sub(1);
  }

  // After the news is stored: wakes the sleepers, if any.
  void Ring() {
    if (sleepers.load() != 0) doorbell.Wake();
  }

 private:
  Doorbell doorbell;
  std::atomic<int> sleepers{0};
};

}  // namespace ordered_pool_detail

// The smallest window that hides a writer's wake-up: 64 slots a worker. Also
// the window of a run that an outcome stops (a shuffle's error), so that few
// positions are computed past it.
inline std::size_t RunOrderedWindow(unsigned threads) { return 64 * std::size_t{threads}; }

// The window of a run whose outcomes hold at most `outcomeBytes` each (the
// slot's own size included): the slots 256 KiB a worker hold, within 64 and
// 512 a worker.
constexpr std::size_t RunOrderedUnboundedOutcome = std::numeric_limits<std::size_t>::max();
inline std::size_t RunOrderedWindow(unsigned threads, std::size_t outcomeBytes) {
  constexpr std::size_t budgetPerWorker = 256 * 1024, mostPerWorker = 512;
  const std::size_t perWorker =
      std::min(budgetPerWorker / std::max<std::size_t>(outcomeBytes, 1), mostPerWorker);
  return std::max(perWorker * std::size_t{threads}, RunOrderedWindow(threads));
}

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
  if (window == 0) window = 1;
  struct Slot {
    std::atomic<std::size_t> filled{0};  // position + 1 of the outcome it holds, 0 for none
    std::optional<Outcome> outcome;
  };
  const std::unique_ptr<Slot[]> slots(new Slot[window]);
  std::atomic<std::size_t> next{begin};     // the first position no worker has taken
  std::atomic<std::size_t> written{begin};  // positions before this one are written
  // What a sleeping writer waits for: the outcome of `awaited`, and the
  // positions up to `awaitedTaken` taken by the workers.
  std::atomic<std::size_t> awaited{begin};
  std::atomic<std::size_t> awaitedTaken{begin};
  std::atomic<bool> stop{false};
  const std::size_t batch = window >= 16 * std::size_t{threads}
                                ? std::min(window / 4, std::max<std::size_t>(16 * threads, 256))
                                : 1;
  const std::size_t wakeWorkersEvery = window / 2 > 0 ? window / 2 : 1;
  ordered_pool_detail::WriterBell writerBell;  // the writer waits here for its next outcomes
  ordered_pool_detail::WorkerBell workerBell;  // workers wait here for room in the window

  const auto writerMayGoOn = [&] {
    const std::size_t position = awaited.load();
    return slots[position % window].filled.load() == position + 1 && next.load() >= awaitedTaken.load();
  };
  const auto work = [&](unsigned worker) {
    for (;;) {
      const std::size_t position = next.fetch_add(1);
      writerBell.Ring(writerMayGoOn);
      if (position >= end) return;
      // Taking a position past the window's end has woken the writer above.
      workerBell.WaitUntil([&] { return stop.load() || position < written.load() + window; });
      if (stop.load()) return;
      Slot& slot = slots[position % window];
      slot.outcome.emplace(compute(worker, position));
      slot.filled.store(position + 1);
      writerBell.Ring(writerMayGoOn);
      // Room for the next position to be taken is room for every sleeper's.
      if (next.load() < written.load() + window) workerBell.Ring();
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
      if (slot.filled.load() != position + 1) {
        // With room to spare the writer sleeps until `batch` positions are
        // taken past its own, and writes those outcomes on one wake-up; with
        // the workers about to wait for room it wakes for its outcome alone.
        const std::size_t taken = next.load();
        const bool workersWait = taken >= end || taken - position + threads >= window;
        awaited.store(position);
        awaitedTaken.store(workersWait ? position + 1 : std::min(end, position + batch));
        workerBell.Ring();
        writerBell.WaitUntil(writerMayGoOn, tick);
      }
      Outcome outcome = std::move(*slot.outcome);
      slot.outcome.reset();
      written.store(position + 1);
      if ((position + 1 - begin) % wakeWorkersEvery == 0) workerBell.Ring();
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
