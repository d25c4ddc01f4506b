/*
 * Draws pairs of random proteins, scores them on several threads and passes the scores to the
 * maximum-likelihood fit. Workers share an atomic slot counter, the presized result vector and the
 * first exception caught. The calling thread works alongside the pool, joins it, then rethrows
 * that exception or returns the scores.
 */
#include "stats/null_simulation.h"

#include <atomic>
#include <exception>
#include <mutex>
#include <thread>

#include "align/optimal/smith_waterman.h"
#include "align/partition/partition_function.h"
#include "seqtools/boltzmann_weight.h"
#include "stats/background.h"

std::vector<NullScore> SimulateNullScores(const NullSimulation& simulation) {
  const std::size_t perLength = simulation.pairsPerLength;
  std::vector<NullScore> scores(simulation.lengths.size() * perLength);
  const bool vellicor = simulation.temperature != 0;
  // Built for either kind of score, so a temperature of 0 is replaced by 1; the optimal-score
  // branch does not read the weights.
  const BoltzmannWeight weights(simulation.matrix, vellicor ? simulation.temperature : 1.0);
  std::atomic<std::size_t> next{0};
  std::exception_ptr failure;
  std::mutex failureLock;
  const auto work = [&] {
    PartitionWorkspace workspace;
    try {
      for (std::size_t slot = next++; slot < scores.size(); slot = next++) {
        // With 600 pairs per length, slot 750 is pair 150 of the second length.
        const unsigned length = simulation.lengths[slot / perLength];
        DRand48 random(length * 1000003u + static_cast<unsigned>(slot % perLength));
        const ProteinSequence first = RandomProtein(length, random);
        const ProteinSequence second = RandomProtein(length, random);
        const double score =
            vellicor
                ? SwPartitionFunctionExact(first, second, weights, simulation.open, simulation.ext, workspace)
                : SmithWaterman(first, second, simulation.matrix, simulation.open, simulation.ext);
        scores[slot] = {score, double(length), double(length)};
      }
    } catch (...) {
      const std::lock_guard<std::mutex> hold(failureLock);
      if (!failure) failure = std::current_exception();
      // Moves the counter to the end so that the other workers stop after their current pair. An
      // exception leaving a pool thread would terminate the program.
      next = scores.size();
    }
  };
  std::vector<std::thread> pool;
  for (unsigned t = 1; t < simulation.threads; ++t) pool.emplace_back(work);
  work();
  for (std::thread& thread : pool) thread.join();
  // Read without the lock, since the pool has been joined.
  if (failure) std::rethrow_exception(failure);
  return scores;
}

KarlinAltschul FitSimulation(const NullSimulation& simulation, const std::vector<NullScore>& scores) {
  KarlinAltschulFitOptions options;
  options.integerScores = simulation.temperature == 0;
  return FitKarlinAltschul(scores, options);
}
