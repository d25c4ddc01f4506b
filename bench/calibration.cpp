// Calibration of the shuffle p-values: on pairs of unrelated sequences the
// share of pairs with p < alpha should be alpha, within the binomial error
// sqrt(alpha (1 - alpha) / pairs). Per pair: the observed scores of `first`
// against an unrelated `second`, the null from N shuffles of that `second`,
// p from the Gumbel fit (and the empirical p beside it). Two sets of pairs:
// random sequences of real amino-acid frequencies (each pair drawn from its
// own seed), and real proteins of three unrelated families (globins, adenylyl
// cyclase domains, aspartate carbamoyltransferase regulatory domains), every
// pair across two families in both orders. Beside the Gumbel p, the empirical
// p and, for comparison, the upper normal tail of z. Every figure comes from
// the program's own path: ComputeTemperature of a run with --shuffles N and
// the temperatures below, as `vellicor -t 0.5,1,2,5 --shuffles N` computes it.
//
//   calibration [pairs [length [shuffles [threads]]]]   the table
//   calibration timing [shuffles]                       one-thread timing of the shuffles
//
// Defaults: 2000 random pairs of length 100, 100 shuffles, 4 threads.

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "stats/background.h"
#include "vellicor/modes.h"
#include "vellicor/options.h"
#include "vellicor/run_model.h"

namespace {
constexpr double temperatures[] = {0.5, 1.0, 2.0, 5.0};
constexpr int temperatureCount = 4;
constexpr double alphas[] = {0.1, 0.01, 0.001};
constexpr int open = 11, ext = 1;

struct Pair {
  ProteinSequence first, second;
};

// The p-values of one pair: index 0 the optimal score, 1 + t the vellicor at
// temperatures[t].
struct PairPValues {
  double gumbel[1 + temperatureCount];
  double empirical[1 + temperatureCount];
  double normal[1 + temperatureCount];  // the upper normal tail of z, for comparison
};

std::vector<ProteinSequence> ReadAll(const std::string& path) {
  std::ifstream file(path);
  if (!file) {
    std::fprintf(stderr, "cannot read %s\n", path.c_str());
    std::exit(1);
  }
  std::vector<ProteinSequence> records;
  ProteinSequence record;
  while (file >> record) records.push_back(record);
  if (record.Length() != 0 && (records.empty() || records.back().codes != record.codes))
    records.push_back(record);
  return records;
}

std::vector<Pair> RandomPairs(unsigned count, unsigned length) {
  std::vector<Pair> pairs;
  for (unsigned k = 0; k < count; ++k) {
    DRand48 random(1000003u + k);
    Pair pair{RandomProtein(length, random), RandomProtein(length, random)};
    pairs.push_back(pair);
  }
  return pairs;
}

std::vector<Pair> RealPairs() {
  const std::string data = VELLICOR_TEST_DATA;
  const std::vector<std::vector<ProteinSequence>> families = {ReadAll(data + "/unrelated_globins.fa"),
                                                              ReadAll(data + "/unrelated_cyclase_domains.fa"),
                                                              ReadAll(data + "/unrelated_atcase_domains.fa")};
  std::vector<Pair> pairs;
  for (std::size_t a = 0; a < families.size(); ++a) {
    for (std::size_t b = 0; b < families.size(); ++b) {
      if (a == b) continue;
      for (const ProteinSequence& first : families[a]) {
        for (const ProteinSequence& second : families[b]) pairs.push_back({first, second});
      }
    }
  }
  return pairs;
}

double NormalTail(double z) { return 0.5 * std::erfc(z / std::sqrt(2.0)); }

// The run of `vellicor -t 0.5,1,2,5 --shuffles N` (BLOSUM62, open 11, ext 1).
Options CalibrationOptions(unsigned shuffles) {
  Options options;
  options.temperatures.assign(std::begin(temperatures), std::end(temperatures));
  options.open = open;
  options.ext = ext;
  options.shuffles = shuffles;
  return options;
}

PairPValues Evaluate(const RunModel& model, const Pair& pair, PairWorkspace& workspace) {
  const TemperatureResult result = ComputeTemperature(model, pair.first, pair.second, workspace);
  const Significance& significance = *result.significance;
  PairPValues values;
  values.gumbel[0] = significance.optScore.gumbelP;
  values.empirical[0] = significance.optScore.empiricalP;
  values.normal[0] = NormalTail(significance.optScore.z);
  for (int t = 0; t < temperatureCount; ++t) {
    values.gumbel[1 + t] = significance.vellicor[t].gumbelP;
    values.empirical[1 + t] = significance.vellicor[t].empiricalP;
    values.normal[1 + t] = NormalTail(significance.vellicor[t].z);
  }
  return values;
}

std::vector<PairPValues> EvaluateAll(const std::vector<Pair>& pairs, unsigned shuffles, unsigned threads) {
  const RunModel model(CalibrationOptions(shuffles));
  std::vector<PairPValues> results(pairs.size());
  std::atomic<std::size_t> next{0};
  std::vector<std::thread> workers;
  for (unsigned w = 0; w < threads; ++w) {
    workers.emplace_back([&] {
      PairWorkspace workspace;
      for (std::size_t k = next++; k < pairs.size(); k = next++)
        results[k] = Evaluate(model, pairs[k], workspace);
    });
  }
  for (std::thread& worker : workers) worker.join();
  return results;
}

void PrintTable(const char* set, const std::vector<PairPValues>& results, unsigned shuffles) {
  const double n = static_cast<double>(results.size());
  std::printf("\n%s: %zu pairs, %u shuffles each\n", set, results.size(), shuffles);
  std::printf(
      "| statistic | T | alpha | Gumbel p < alpha | (fraction - alpha) / sd | empirical p <= alpha | "
      "normal p < alpha | binomial sd |\n");
  std::printf("|---|---|---|---|---|---|---|---|\n");
  for (int s = 0; s < 1 + temperatureCount; ++s) {
    for (double alpha : alphas) {
      std::size_t gumbelBelow = 0, empiricalBelow = 0, normalBelow = 0;
      for (const PairPValues& values : results) {
        gumbelBelow += values.gumbel[s] < alpha ? 1 : 0;
        normalBelow += values.normal[s] < alpha ? 1 : 0;
        empiricalBelow += values.empirical[s] <= alpha ? 1 : 0;
      }
      const double sd = std::sqrt(alpha * (1.0 - alpha) / n);
      const double fraction = static_cast<double>(gumbelBelow) / n;
      char empirical[32] = "(needs more shuffles)";
      if (1.0 / (shuffles + 1.0) <= alpha)
        std::snprintf(empirical, sizeof empirical, "%.4f", empiricalBelow / n);
      char temperature[16] = "-";
      if (s > 0) std::snprintf(temperature, sizeof temperature, "%g", temperatures[s - 1]);
      std::printf("| %s | %s | %g | %.4f | %+.2f | %s | %.4f | %.4f |\n",
                  s == 0 ? "optimal score" : "vellicor", temperature, alpha, fraction,
                  (fraction - alpha) / sd, empirical, normalBelow / n, sd);
    }
  }
  std::fflush(stdout);
}

volatile double benchmarkSink;  // keeps the timed kernels from being optimised away

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

void Timing(unsigned shuffles) {
  std::vector<ProteinSequence> globins = ReadAll(VELLICOR_EXAMPLES "/globins.fa");
  std::vector<ProteinSequence> longPair = ReadAll(VELLICOR_BENCH_DATA "/long_pair.fasta");
  Options options = CalibrationOptions(shuffles);
  options.temperatures = {1.0};
  const RunModel model(options);
  options.shuffles = 0;
  const RunModel alone(options);
  for (const auto& [name, pair] : {std::pair{"globins", &globins}, std::pair{"long pair", &longPair}}) {
    const ProteinSequence& first = (*pair)[0];
    const ProteinSequence& second = (*pair)[1];
    PairWorkspace workspace;
    // The observed pair's own scores, timed alone before and after the
    // shuffles (the machine's speed drifts): the unit a shuffle costs.
    const auto timeObserved = [&] {
      constexpr int repeats = 5;
      const auto start = std::chrono::steady_clock::now();
      for (int r = 0; r < repeats; ++r)
        benchmarkSink = ComputeTemperature(alone, first, second, workspace).vellicors[0].vellicor;
      return Seconds(start) / repeats;
    };
    const double before = timeObserved();
    const auto start = std::chrono::steady_clock::now();
    const TemperatureResult result = ComputeTemperature(model, first, second, workspace);
    const double seconds = Seconds(start);
    const double observedSeconds = 0.5 * (before + timeObserved());
    const Significance& statistics = *result.significance;
    std::printf(
        "%s (%zu x %zu), T = 1, %u shuffles, one thread: %.2f s (%.3f ms per shuffle; the pair itself %.3f "
        "ms; "
        "ratio %.3f)\n",
        name, first.Length(), second.Length(), shuffles, seconds, 1e3 * seconds / shuffles,
        1e3 * observedSeconds, seconds / shuffles / observedSeconds);
    std::printf("  optimal score %d: mean %g sd %g z %g Gumbel mu %g beta %g p %g empirical p %g\n",
                result.optScore, statistics.optScore.mean, statistics.optScore.sd, statistics.optScore.z,
                statistics.optScore.gumbel.location, statistics.optScore.gumbel.scale,
                statistics.optScore.gumbelP, statistics.optScore.empiricalP);
    const NullSummary& vellicor = statistics.vellicor[0];
    std::printf("  vellicor %g: mean %g sd %g z %g Gumbel mu %g beta %g p %g empirical p %g\n",
                result.vellicors[0].vellicor, vellicor.mean, vellicor.sd, vellicor.z,
                vellicor.gumbel.location, vellicor.gumbel.scale, vellicor.gumbelP, vellicor.empiricalP);
    std::fflush(stdout);
  }
}

unsigned Argument(int argc, char** argv, int at, unsigned otherwise) {
  return argc > at ? static_cast<unsigned>(std::strtoul(argv[at], nullptr, 10)) : otherwise;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::string(argv[1]) == "timing") {
    Timing(Argument(argc, argv, 2, 1000));
    return 0;
  }
  const unsigned pairCount = Argument(argc, argv, 1, 2000);
  const unsigned length = Argument(argc, argv, 2, 100);
  const unsigned shuffles = Argument(argc, argv, 3, 100);
  const unsigned threads = Argument(argc, argv, 4, 4);
  std::printf("BLOSUM62, open %d, ext %d; p from the Gumbel fit of the shuffles of the second sequence\n",
              open, ext);
  auto start = std::chrono::steady_clock::now();
  const std::vector<PairPValues> random = EvaluateAll(RandomPairs(pairCount, length), shuffles, threads);
  char title[96];
  std::snprintf(title, sizeof title, "Random pairs of length %u (real amino-acid frequencies)", length);
  PrintTable(title, random, shuffles);
  std::printf("(%.1f s)\n", Seconds(start));
  start = std::chrono::steady_clock::now();
  PrintTable("Real proteins of unrelated families (cross-family pairs, both orders)",
             EvaluateAll(RealPairs(), shuffles, threads), shuffles);
  std::printf("(%.1f s)\n", Seconds(start));
  return 0;
}
