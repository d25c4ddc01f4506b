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
