#include "vellicor/run_pairs.h"

#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <new>
#include <optional>
#include <sstream>
#include <utility>
#include <vector>

#include "output/output_error.h"
#include "pool/ordered_pool.h"
#include "vellicor/modes.h"

namespace {
// A pair's error text, without the program's name when the error has it.
std::string PairError(const std::string& message) {
  const std::string prefix = "vellicor: ";
  return message.compare(0, prefix.size(), prefix) == 0 ? message.substr(prefix.size()) : message;
}

// The progress line on standard error, while it is a terminal and the run
// has taken more than two seconds; rewritten in place twice a second.
class Progress {
 public:
  // The clock read only for a line that may show (a first read costs a
  // short run two page faults).
  Progress(bool enabled, std::size_t totalPairs)
      : on(enabled), total(totalPairs), start(enabled ? Clock::now() : Clock::time_point{}) {}
  ~Progress() {
    if (shown) std::fprintf(stderr, "\r%*s\r", 70, "");
  }
  void Done() { ++done; }
  void Tick() {
    if (!on) return;
    const auto now = Clock::now();
    const double elapsed = std::chrono::duration<double>(now - start).count();
    if (elapsed < 2.0 || now - lastShown < std::chrono::milliseconds(500)) return;
    lastShown = now;
    shown = true;
    const double rate = static_cast<double>(done) / elapsed;
    const double left = rate > 0 ? static_cast<double>(total - done) / rate : 0.0;
    std::fprintf(stderr, "\rvellicor: %zu of %zu pairs, %.1f pairs/s, %.0f s left   ", done, total, rate,
                 left);
    std::fflush(stderr);
  }

 private:
  using Clock = std::chrono::steady_clock;
  bool on;
  std::size_t total, done = 0;
  bool shown = false;
  Clock::time_point start, lastShown{};
};

// The pairs a worker takes at a time: one, unless their scores can be
// computed together (ComputeScoresAhead), and then up to 256 (more
// targets of a query to sort into groups of alike lengths), with runs
// enough for the threads to share the work evenly: eight a thread (sixteen
// made the runs of a 20 x 2000 search on 15 threads 166 pairs, and its
// lanes' groups so much less alike that it took 120 ms against 107).
// Without alignments, so that the outcomes a run holds stay small.
std::size_t PairsPerRun(const RunModel& model, std::size_t pairs, unsigned threads) {
  if (!TakesScoresAhead(model) || model.align) return 1;
  return std::clamp<std::size_t>(pairs / (8 * std::size_t{threads}), 1, 256);
}

// What one pair's outcome holds at most in a run of `model`, its slot in the
// pool's window included: the results' vectors grow with the temperatures
// and the k-best count, and an alignment with the pair's lengths, which no
// bound knows before the pairs are read (RunOrderedUnboundedOutcome).
std::size_t OutcomeBytesBound(const RunModel& model) {
  if (model.align) return RunOrderedUnboundedOutcome;
  constexpr std::size_t allocations = 6, perAllocation = 32;  // the heap's own bytes per block
  const std::size_t perTemperature = sizeof(VellicorAt) + 2 * sizeof(double) + 2 * sizeof(NullSummary);
  // The rows a worker formats ahead: the names aside, about this much a row.
  constexpr std::size_t rowText = 128;
  const std::size_t rows =
      model.mode == Mode::kbest ? static_cast<std::size_t>(model.kbest) : model.temperatures.size();
  return sizeof(std::optional<PairOutcome>) + sizeof(std::size_t) + allocations * perAllocation +
         model.temperatures.size() * perTemperature + static_cast<std::size_t>(model.kbest) * sizeof(int) +
         rows * rowText;
}

// The runs of `run` pairs waiting for the writer: the pairs the pool's window
// would hold one by one, in runs, and at least four runs a worker.
std::size_t RunWindow(const RunModel& model, std::size_t run, unsigned threads) {
  if (run == 1) return RunOrderedWindow(threads, OutcomeBytesBound(model));
  return std::max<std::size_t>(RunOrderedWindow(threads, OutcomeBytesBound(model)) / run,
                               4 * std::size_t{threads});
}

}  // namespace

unsigned AvailableCores() {
  cpu_set_t cores;
  CPU_ZERO(&cores);
  if (sched_getaffinity(0, sizeof cores, &cores) != 0) return 1;
  const int count = CPU_COUNT(&cores);
  return count > 0 ? static_cast<unsigned>(count) : 1u;
}

void ComputePairs(const RunModel& model, const PairSet& pairs, PairSpace::Slice slice, unsigned threadsAsked,
                  double evalueTargets, const PairWriter& write, const std::function<void()>& tick,
                  SearchStatistics* search, const ResultWriter* formatAhead) {
  const PairSpace& space = pairs.Space();
  const std::size_t pairCount = slice.end - slice.begin;
  const unsigned cores = threadsAsked ? threadsAsked : AvailableCores();
  const unsigned threads =
      static_cast<unsigned>(std::max<std::size_t>(1, std::min<std::size_t>(cores, pairCount)));
  std::vector<PairWorkspace> workspaces(threads);
  // A lone pair spreads its shuffles over the threads; many pairs, the pairs.
  const unsigned shuffleThreads = pairCount == 1 ? cores : 1;
  const auto computeOne = [&](unsigned worker, std::size_t position) {
    const PairPosition pair = space.At(position);
    PairOutcome outcome;
    try {
      outcome.result = ComputePair(model, pairs.Query(pair).sequence, pairs.Target(pair).sequence,
                                   workspaces[worker], shuffleThreads);
      if (auto* temperature = std::get_if<TemperatureResult>(&*outcome.result)) {
        if (temperature->significance) temperature->significance->targets = evalueTargets;
        if (search) {
          const Sequence& query = pairs.Query(pair).sequence;
          const Sequence& target = pairs.Target(pair).sequence;
          if (search->NeedsRunFit()) {
            search->ExactVellicors(*temperature, query, target, workspaces[worker]);
          } else {
            search->Fill(*temperature, query, target, workspaces[worker]);
          }
        }
      }
    } catch (const ExceptionBase& error) {
      outcome.error = PairError(error.Message());
      outcome.exception = std::current_exception();
    } catch (const std::bad_alloc&) {
      outcome.error = "out of memory";
      outcome.exception = std::current_exception();
    }
    workspaces[worker].ahead = ScoresAhead();
    // The pair's text, once its figures are final (a fit to the run fills
    // them later, on the writer's thread).
    if (formatAhead && outcome.result && !(search && search->NeedsRunFit())) {
      try {
        PairText text;
        if (formatAhead->FormatAhead(pairs.Label(pair), *outcome.result, text))
          outcome.formatted = std::move(text);
      } catch (...) {
        outcome.formatted.reset();  // the writer formats the pair and meets the error itself
      }
    }
    return outcome;
  };
  // The workers take the pairs in runs of consecutive positions; where a
  // run's pairs share a query, their optimal scores and vellicors are
  // computed first, together (short targets share the vector lanes), then
  // each pair as alone, taking its scores from there. An error there leaves each pair to
  // meet it alone.
  const std::size_t run = PairsPerRun(model, pairCount, threads);
  std::vector<std::vector<ScoresAhead>> aheadOf(threads);
  std::vector<std::vector<const Sequence*>> targetsOf(threads);
  const auto compute = [&](unsigned worker, std::size_t index) {
    const std::size_t begin = slice.begin + index * run, end = std::min(slice.end, begin + run);
    std::vector<PairOutcome> outcomes;
    outcomes.reserve(end - begin);
    std::size_t position = begin;
    while (position < end) {
      // The positions from here on of this query.
      const PairPosition first = space.At(position);
      std::size_t last = position + 1;
      while (last < end && space.At(last).query == first.query) ++last;
      std::vector<ScoresAhead>& ahead = aheadOf[worker];
      ahead.clear();
      if (last - position > 1) {
        std::vector<const Sequence*>& targets = targetsOf[worker];
        targets.clear();
        for (std::size_t p = position; p < last; ++p) targets.push_back(&pairs.Target(space.At(p)).sequence);
        try {
          ComputeScoresAhead(model, pairs.Query(first).sequence, targets, workspaces[worker], ahead);
        } catch (const ExceptionBase&) {
          ahead.clear();
        } catch (const std::bad_alloc&) {
          ahead.clear();
        }
      }
      for (std::size_t p = position; p < last; ++p) {
        if (!ahead.empty()) workspaces[worker].ahead = std::move(ahead[p - position]);
        outcomes.push_back(computeOne(worker, p));
      }
      position = last;
    }
    return outcomes;
  };
  const std::size_t runCount = (pairCount + run - 1) / run;
  const auto hand = [&](std::size_t index, std::vector<PairOutcome>&& outcomes) {
    for (std::size_t k = 0; k < outcomes.size(); ++k) {
      const PairPosition pair = space.At(slice.begin + index * run + k);
      write(pair, pairs.Label(pair), std::move(outcomes[k]));
    }
  };
  const auto idle = [&] {
    if (tick) tick();
  };
  const std::size_t window = RunWindow(model, run, threads);
  if (!search || !search->NeedsRunFit()) {
    RunOrdered<std::vector<PairOutcome>>(0, runCount, threads, window, compute, hand, idle);
    return;
  }
  // A fit to the run needs every pair's score: the outcomes wait for it.
  std::vector<std::pair<PairPosition, PairOutcome>> held;
  RunOrdered<std::vector<PairOutcome>>(
      0, runCount, threads, window, compute,
      [&](std::size_t index, std::vector<PairOutcome>&& outcomes) {
        for (std::size_t k = 0; k < outcomes.size(); ++k)
          held.emplace_back(space.At(slice.begin + index * run + k), std::move(outcomes[k]));
      },
      idle);
  std::vector<SearchStatistics::FitPair> fitPairs;
  for (const auto& [pair, outcome] : held)
    if (outcome.result)
      if (const auto* temperature = std::get_if<TemperatureResult>(&*outcome.result))
        fitPairs.push_back({temperature, static_cast<double>(pairs.Query(pair).sequence.Length()),
                            static_cast<double>(pairs.Target(pair).sequence.Length())});
  search->FitToRun(fitPairs);
  for (auto& [pair, outcome] : held) {
    if (outcome.result)
      if (auto* temperature = std::get_if<TemperatureResult>(&*outcome.result))
        search->Fill(*temperature, pairs.Query(pair).sequence, pairs.Target(pair).sequence, workspaces[0]);
    write(pair, pairs.Label(pair), std::move(outcome));
  }
}

int RunPairs(const RunModel& model, const PairSet& pairs, ResultWriter& writer, std::ostream& sink,
             const PairRunSettings& settings, std::ostream& errors) {
  const PairSpace::Slice slice =
      ShardOf(pairs.Space(), settings.shardIndex, settings.shardCount, settings.hits);
  writer.Begin();
  CheckOutput(sink);

  Progress progress(settings.progress && !pairs.Single() && isatty(STDERR_FILENO), slice.end - slice.begin);
  bool anyFailed = false;
  const auto emit = [&](const PairPosition& pair, PairOutcome&& outcome) {
    const PairLabel label = pairs.Label(pair);
    if (settings.beforeWriter && outcome.result) settings.beforeWriter(label, *outcome.result);
    writer.Pair(label, outcome);
    if (!sink) CheckOutput(sink);
    if (!outcome.result) {
      anyFailed = true;
      errors << "vellicor: pair (" << label.query << ", " << label.target << "): " << outcome.error
             << std::endl;
    }
  };
  std::optional<HitList> hits;
  if (settings.hits)
    hits.emplace(*settings.hits, emit, [&](const PairPosition& last) { writer.QueryEnd(pairs.Label(last)); });
  const auto write = [&](const PairPosition& pair, const PairLabel&, PairOutcome&& outcome) {
    if (hits)
      hits->Add(pair, std::move(outcome));
    else
      emit(pair, std::move(outcome));
    progress.Done();
  };
  ComputePairs(
      model, pairs, slice, settings.threads, settings.evalueTargets, write, [&] { progress.Tick(); },
      settings.search, &writer);
  if (hits) hits->Finish();
  writer.End();
  CheckOutput(sink);
  return anyFailed ? 8 : 0;
}
