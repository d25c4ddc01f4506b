#include "pool/ordered_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

// Outcomes reach the writer in position order whatever the thread count and
// however long each takes, and no more than `window` are ever held at once.
TEST(RunOrdered, WritesInOrderWithinTheWindow) {
  for (unsigned threads : {1u, 2u, 5u}) {
    std::atomic<int> held{0}, mostHeld{0};
    std::vector<std::size_t> written;
    const std::size_t window = 4;
    RunOrdered<std::size_t>(
        3, 203, threads, window,
        [&](unsigned worker, std::size_t position) {
          EXPECT_LT(worker, threads);
          if (position % 7 == 0) std::this_thread::sleep_for(std::chrono::microseconds(300));
          const int now = ++held;
          int seen = mostHeld.load();
          while (now > seen && !mostHeld.compare_exchange_weak(seen, now)) {
          }
          return position * position;
        },
        [&](std::size_t position, std::size_t&& square) {
          --held;
          EXPECT_EQ(square, position * position);
          written.push_back(position);
        },
        [] {});
    ASSERT_EQ(written.size(), 200u) << threads;
    for (std::size_t i = 0; i < written.size(); ++i) EXPECT_EQ(written[i], i + 3);
    // One outcome per slot, plus one being computed by each waiting worker at most.
    EXPECT_LE(mostHeld.load(), static_cast<int>(window + threads)) << threads;
  }
}

// The pool's ways of waiting, each forced: a window too small to batch the
// writer's wake-ups and one large enough (16 slots a worker), workers that
// stall now and then (the writer sleeps for its next outcome), and a slow
// writer (the workers fill the window and sleep). Every outcome arrives once,
// in order; a lost wake-up would leave a side asleep until its 50 ms
// timeout, or for good, and show as a run that takes minutes.
struct Waiting {
  const char* name;
  unsigned threads;
  std::size_t window, positions;
  std::size_t stallEvery;  // a worker sleeps 200 us on every such position; 0 for none
  bool slowWriter;
};
void PrintTo(const Waiting& waiting, std::ostream* out) { *out << waiting.name; }

class RunOrderedWaiting : public testing::TestWithParam<Waiting> {};

TEST_P(RunOrderedWaiting, WritesEveryOutcomeOnceInOrder) {
  const Waiting& waiting = GetParam();
  std::atomic<int> held{0}, mostHeld{0};
  std::size_t expected = 0;
  bool inOrder = true;
  RunOrdered<std::size_t>(
      0, waiting.positions, waiting.threads, waiting.window,
      [&](unsigned, std::size_t position) {
        if (waiting.stallEvery != 0 && position % waiting.stallEvery == 0)
          std::this_thread::sleep_for(std::chrono::microseconds(200));
        const int now = ++held;
        int seen = mostHeld.load();
        while (now > seen && !mostHeld.compare_exchange_weak(seen, now)) {
        }
        return position * 3;
      },
      [&](std::size_t position, std::size_t&& value) {
        --held;
        inOrder = inOrder && position == expected && value == position * 3;
        ++expected;
        if (waiting.slowWriter) std::this_thread::sleep_for(std::chrono::microseconds(20));
      },
      [] {});
  EXPECT_TRUE(inOrder);
  EXPECT_EQ(expected, waiting.positions);
  EXPECT_LE(mostHeld.load(), static_cast<int>(waiting.window + waiting.threads));
}

INSTANTIATE_TEST_SUITE_P(Table, RunOrderedWaiting,
                         testing::Values(Waiting{"SmallWindow", 4, 8, 20000, 0, false},
                                         Waiting{"SmallWindowStalls", 4, 8, 3000, 7, false},
                                         Waiting{"SmallWindowSlowWriter", 3, 6, 2000, 0, true},
                                         Waiting{"BatchedWindow", 4, 64, 20000, 0, false},
                                         Waiting{"BatchedWindowStalls", 4, 64, 3000, 7, false},
                                         Waiting{"BatchedWindowSlowWriter", 3, 48, 2000, 0, true},
                                         Waiting{"ManyPairsWindow", 8, 512, 20000, 997, false},
                                         // 512 slots a worker: the writer's batch is capped at 256
                                         // positions, far below a quarter of the window.
                                         Waiting{"HugeWindowCappedBatch", 4, 2048, 20000, 0, false},
                                         Waiting{"HugeWindowCappedBatchStalls", 4, 2048, 6000, 7, false},
                                         Waiting{"HugeWindowSlowWriter", 3, 1536, 3000, 0, true},
                                         // The tail: fewer positions than the window, the last
                                         // ones slow, so that the writer waits at the end.
                                         Waiting{"HugeWindowTail", 4, 2048, 700, 97, false},
                                         Waiting{"WindowOfOne", 3, 1, 2000, 0, false},
                                         Waiting{"FewerPositionsThanABatch", 4, 64, 10, 1, false}),
                         [](const testing::TestParamInfo<Waiting>& test) { return test.param.name; });

// The window grows with the outcomes' estimated size down to the budget of
// 256 KiB a worker, between 64 and 512 slots a worker.
TEST(RunOrderedWindow, SlotsFromTheOutcomesSize) {
  struct Case {
    unsigned threads;
    std::size_t outcomeBytes, window;
  };
  for (const Case& test :
       {Case{1, RunOrderedUnboundedOutcome, 64}, Case{15, RunOrderedUnboundedOutcome, 960},
        Case{15, 256 * 1024, 960}, Case{15, 0, 15 * 512}, Case{15, 64, 15 * 512}, Case{15, 512, 15 * 512},
        Case{4, 1024, 4 * 256}, Case{4, 4096, 4 * 64}, Case{4, 8192, 4 * 64}}) {
    EXPECT_EQ(RunOrderedWindow(test.threads, test.outcomeBytes), test.window)
        << test.threads << " threads, " << test.outcomeBytes << " bytes";
  }
  EXPECT_EQ(RunOrderedWindow(15), RunOrderedWindow(15, RunOrderedUnboundedOutcome));
}

TEST(RunOrdered, AWriterErrorStopsTheWorkersAndLeaves) {
  std::atomic<std::size_t> computed{0};
  EXPECT_THROW(RunOrdered<int>(
                   0, 100000, 3, 8,
                   [&](unsigned, std::size_t) {
                     ++computed;
                     return 1;
                   },
                   [&](std::size_t position, int&&) {
                     if (position == 10) throw std::runtime_error("disk full");
                   },
                   [] {}),
               std::runtime_error);
  EXPECT_LT(computed.load(), 100u);  // the window holds the workers back
}

TEST(RunOrdered, EmptyRangeWritesNothing) {
  int calls = 0;
  RunOrdered<int>(
      5, 5, 4, 8, [&](unsigned, std::size_t) { return ++calls; }, [&](std::size_t, int&&) { ++calls; },
      [] {});
  EXPECT_EQ(calls, 0);
}

}  // namespace
