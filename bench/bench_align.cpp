// Optimal local alignment score on real long proteins: 7LESS_DROME (2554
// letters) against HD_TAKRU (3148), BLOSUM62, open 11, ext 1, on pairs of
// 150-letter windows of them, and on 7LESS_DROME against itself. The figure is
// cells (m * n) per second.
//
// Entries: the plain reference kernel, the scalar fallback, the dispatched
// SmithWaterman, the lanes forced onto each target this machine has, and a
// baseline of the same recurrence with int cells and int arithmetic (the
// textbook form, which overflows for huge penalties). Besides: per target,
// 16 pairs of windows of one length from 16 to 2048 letters
// (BM_SmithWatermanWindows/<target>/<length>: where a target's vectors start
// to pay), and the dispatched SmithWaterman over a batch of protein-length
// pairs, all of them (BM_SmithWatermanBatch/0) and only those scoring past 8
// bits (/1: what the wider lanes cost); and 16 pairs of a long window against
// a short one, both ways round (BM_SmithWatermanShape/<first>/<second>: with
// a symmetric matrix the longer one is striped either way); and one query
// against many targets, pair by pair beside SmithWatermanScores, the targets
// in the lanes (BM_SmithWatermanBatchByQuery, BM_SmithWatermanTargets,
// BM_SmithWatermanTargetsOn/<target>).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "align/optimal/smith_waterman.h"
#include "bench_inputs.h"

namespace {

// 150-letter windows: the first sequence's against the second's, in pairs
// that step through both.
struct WindowPairs {
  std::vector<ProteinSequence> first, second;
  double cells = 0;
};

WindowPairs MadeWindowPairs(std::size_t window) {
  constexpr std::size_t count = 16;
  const LongPair& whole = LongProteinPair();
  WindowPairs made;
  for (std::size_t k = 0; k < count; ++k) {
    ProteinSequence first = whole.first, second = whole.second;
    const std::size_t firstAt = k * (whole.first.Length() - window) / count;
    const std::size_t secondAt = k * (whole.second.Length() - window) / count;
    first.codes.assign(whole.first.codes.begin() + firstAt, whole.first.codes.begin() + firstAt + window);
    second.codes.assign(whole.second.codes.begin() + secondAt,
                        whole.second.codes.begin() + secondAt + window);
    made.first.push_back(first);
    made.second.push_back(second);
    made.cells += static_cast<double>(window * window);
  }
  return made;
}

const WindowPairs& ShortPairs() {
  static const WindowPairs pairs = MadeWindowPairs(150);
  return pairs;
}

// Every kernel on the window pairs of one length.
template <class Kernel>
void MeasureWindows(benchmark::State& state, const WindowPairs& pairs, Kernel kernel) {
  const ScoreMatrix& matrix = Blosum62();
  for (std::size_t k = 0; k < pairs.first.size(); ++k)
    if (kernel(pairs.first[k], pairs.second[k], matrix) !=
        SmithWatermanReference(pairs.first[k], pairs.second[k], matrix, 11, 1)) {
      state.SkipWithError("disagrees with SmithWatermanReference");
      return;
    }
  for (auto _ : state)
    for (std::size_t k = 0; k < pairs.first.size(); ++k)
      benchmark::DoNotOptimize(kernel(pairs.first[k], pairs.second[k], matrix));
  state.counters["cells"] = benchmark::Counter(pairs.cells, benchmark::Counter::kIsIterationInvariantRate);
}

// Runs `kernel` on the long pair (argument 0), on every short pair (1), or
// on the first long sequence against itself (2: a score past 8 bits, within
// 16, and long gap runs worth extending across many columns).
template <class Kernel>
void Measure(benchmark::State& state, Kernel kernel) {
  const ScoreMatrix& matrix = Blosum62();
  if (state.range(0) != 1) {
    const LongPair& pair = LongProteinPair();
    const Sequence& first = pair.first;
    const Sequence& second = state.range(0) == 0 ? pair.second : pair.first;
    if (kernel(first, second, matrix) != SmithWatermanReference(first, second, matrix, 11, 1)) {
      state.SkipWithError("disagrees with SmithWatermanReference");
      return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(kernel(first, second, matrix));
    CountCells(state, first, second);
    return;
  }
  MeasureWindows(state, ShortPairs(), kernel);
}

void BM_SmithWatermanReference(benchmark::State& state) {
  Measure(state, [](const Sequence& first, const Sequence& second, const ScoreMatrix& matrix) {
    return SmithWatermanReference(first, second, matrix, 11, 1);
  });
}
BENCHMARK(BM_SmithWatermanReference)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

void BM_SmithWatermanScalar(benchmark::State& state) {
  Measure(state, [](const Sequence& first, const Sequence& second, const ScoreMatrix& matrix) {
    return SmithWatermanScalar(first, second, matrix, 11, 1);
  });
}
BENCHMARK(BM_SmithWatermanScalar)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

void BM_SmithWaterman(benchmark::State& state) {
  Measure(state, [](const Sequence& first, const Sequence& second, const ScoreMatrix& matrix) {
    return SmithWaterman(first, second, matrix, 11, 1);
  });
}
BENCHMARK(BM_SmithWaterman)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// The baseline: int everywhere, -10000000 for unreachable states.
int SmithWatermanInt(const Sequence& first, const Sequence& second, const ScoreMatrix& matrix, int open,
                     int ext) {
  constexpr int unreachable = -10000000;
  const std::size_t m = first.Length(), n = second.Length();
  const int firstGap = open + ext;
  std::vector<DynCell<int>> previous(n), current(n);
  const int* __restrict column = second.codes.data();
  const int* __restrict pairScore = matrix[first.codes[0]].values.data();
  DynCell<int>* __restrict cell = previous.data();
  cell[0] = {pairScore[column[0]], unreachable, unreachable};
  int best = std::max(0, cell[0].match);
  for (std::size_t j = 1; j < n; ++j) {
    cell[j] = {pairScore[column[j]], unreachable,
               std::max({cell[j - 1].match - firstGap, cell[j - 1].horizontal - ext,
                         cell[j - 1].vertical - firstGap})};
    best = std::max(best, cell[j].match);
  }
  for (std::size_t i = 1; i < m; ++i) {
    pairScore = matrix[first.codes[i]].values.data();
    const DynCell<int>* __restrict up = previous.data();
    cell = current.data();
    cell[0] = {pairScore[column[0]], std::max(up[0].match - firstGap, up[0].vertical - ext), unreachable};
    best = std::max(best, cell[0].match);
    for (std::size_t j = 1; j < n; ++j) {
      const DynCell<int>& diag = up[j - 1];
      cell[j].match = pairScore[column[j]] + std::max({0, diag.match, diag.vertical, diag.horizontal});
      cell[j].vertical = std::max(up[j].match - firstGap, up[j].vertical - ext);
      cell[j].horizontal = std::max(
          {cell[j - 1].match - firstGap, cell[j - 1].horizontal - ext, cell[j - 1].vertical - firstGap});
      best = std::max(best, cell[j].match);
    }
    std::swap(previous, current);
  }
  return best;
}

void BM_SmithWatermanIntBaseline(benchmark::State& state) {
  Measure(state, [](const Sequence& first, const Sequence& second, const ScoreMatrix& matrix) {
    return SmithWatermanInt(first, second, matrix, 11, 1);
  });
}
BENCHMARK(BM_SmithWatermanIntBaseline)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

}  // namespace

// A batch: every globin of globins45.fa against every record of it and of
// swsmall.fasta (45 x 188 pairs, 51 to 218 letters; the globin pairs are
// homologous, most scoring past 8 bits); argument 1: only the pairs scoring
// 127 or more, the ones that need wider lanes.
struct Batch {
  std::vector<ProteinSequence> first, second;
  double cells = 0;
};

std::vector<ProteinSequence> Records(const char* path) {
  std::ifstream file(path);
  std::vector<ProteinSequence> records;
  while (file) {  // reading the last record sets failbit too
    ProteinSequence record;
    file >> record;
    if (record.Length() > 0) records.push_back(record);
  }
  if (records.empty()) {
    std::fprintf(stderr, "cannot read %s\n", path);
    std::exit(1);
  }
  return records;
}

const Batch& BatchOf(bool widerOnly) {
  static const std::vector<Batch> made = [] {
    const std::vector<ProteinSequence> globins = Records(VELLICOR_BENCH_DATA "/globins45.fa");
    std::vector<ProteinSequence> targets = globins;
    for (ProteinSequence& record : Records(VELLICOR_BENCH_DATA "/swsmall.fasta")) targets.push_back(record);
    std::vector<Batch> both(2);
    for (const ProteinSequence& query : globins)
      for (const ProteinSequence& target : targets) {
        const double cells = static_cast<double>(query.Length()) * static_cast<double>(target.Length());
        const bool wider = SmithWatermanReference(query, target, Blosum62(), 11, 1) >= 127;
        for (std::size_t which = 0; which < 2; ++which) {
          if (which == 1 && !wider) continue;
          both[which].first.push_back(query);
          both[which].second.push_back(target);
          both[which].cells += cells;
        }
      }
    return both;
  }();
  return made[widerOnly ? 1 : 0];
}

void BM_SmithWatermanBatch(benchmark::State& state) {
  const Batch& batch = BatchOf(state.range(0) == 1);
  for (auto _ : state)
    for (std::size_t k = 0; k < batch.first.size(); ++k)
      benchmark::DoNotOptimize(SmithWaterman(batch.first[k], batch.second[k], Blosum62(), 11, 1));
  state.counters["cells"] = benchmark::Counter(batch.cells, benchmark::Counter::kIsIterationInvariantRate);
  state.counters["pairs"] = static_cast<double>(batch.first.size());
}
BENCHMARK(BM_SmithWatermanBatch)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The batch of BM_SmithWatermanBatch/0 one query at a time against all its
// targets: pair by pair (argument 0) and by SmithWatermanScores (1), the
// targets in the lanes.
void BM_SmithWatermanBatchByQuery(benchmark::State& state) {
  const Batch& batch = BatchOf(false);
  std::vector<std::pair<const Sequence*, std::vector<const Sequence*>>> byQuery;
  for (std::size_t k = 0; k < batch.first.size(); ++k) {
    if (k == 0 || batch.first[k].codes != batch.first[k - 1].codes) byQuery.push_back({&batch.first[k], {}});
    byQuery.back().second.push_back(&batch.second[k]);
  }
  std::vector<int> scores;
  for (auto _ : state)
    for (const auto& [query, targets] : byQuery) {
      if (state.range(0) == 1) {
        SmithWatermanScores(*query, targets, Blosum62(), 11, 1, scores);
      } else {
        scores.clear();
        for (const Sequence* target : targets)
          scores.push_back(SmithWaterman(*query, *target, Blosum62(), 11, 1));
      }
      benchmark::DoNotOptimize(scores.data());
    }
  state.counters["cells"] = benchmark::Counter(batch.cells, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_SmithWatermanBatchByQuery)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A 300-letter window of the first long protein against 64 windows of the
// second of one length (BM_SmithWatermanTargets/<lanes>/<length>), or
// against 256 windows of lengths spread evenly over 70 to 940, in a shuffled
// order (length 0), as a search's run of pairs has them: pair by pair (lanes
// 0) and by SmithWatermanScores (1); checked against the pairs. With
// `target`, the lanes forced onto it (BM_SmithWatermanTargetsOn/<name>).
void MeasureTargets(benchmark::State& state, const SimdTarget* target) {
  const std::size_t length = static_cast<std::size_t>(state.range(1));
  const LongPair& whole = LongProteinPair();
  ProteinSequence query = whole.first;
  query.codes.assign(whole.first.codes.begin() + 1000, whole.first.codes.begin() + 1300);
  std::vector<ProteinSequence> targets(length == 0 ? 256 : 64, whole.second);
  std::vector<const Sequence*> seconds;
  std::vector<int> expected;
  double cells = 0;
  for (std::size_t k = 0; k < targets.size(); ++k) {
    const std::size_t own = length > 0 ? length : 70 + (k * 97) % 256 * 870 / 255;
    const std::size_t at = k * (whole.second.Length() - own) / targets.size();
    targets[k].codes.assign(whole.second.codes.begin() + at, whole.second.codes.begin() + at + own);
    seconds.push_back(&targets[k]);
    expected.push_back(SmithWaterman(query, targets[k], Blosum62(), 11, 1));
    cells += 300.0 * static_cast<double>(own);
  }
  std::vector<int> scores;
  for (auto _ : state) {
    if (target) {
      SmithWatermanScoresOnTarget(*target, query, seconds, Blosum62(), 11, 1, scores);
    } else if (state.range(0) == 1) {
      SmithWatermanScores(query, seconds, Blosum62(), 11, 1, scores);
    } else {
      scores.clear();
      for (const Sequence* second : seconds)
        scores.push_back(SmithWaterman(query, *second, Blosum62(), 11, 1));
    }
    benchmark::DoNotOptimize(scores.data());
  }
  if (scores != expected) state.SkipWithError("disagrees with SmithWaterman");
  state.counters["cells"] = benchmark::Counter(cells, benchmark::Counter::kIsIterationInvariantRate);
}
void BM_SmithWatermanTargets(benchmark::State& state) { MeasureTargets(state, nullptr); }
BENCHMARK(BM_SmithWatermanTargets)
    ->ArgsProduct({{0, 1}, {100, 200, 300, 500, 1000, 0}})
    ->Unit(benchmark::kMicrosecond);

// The window lengths of BM_SmithWatermanWindows: around the lane counts of
// 8 and 16-bit lanes in 128, 256 and 512-bit vectors, protein lengths, long.
const std::size_t windowLengths[] = {16, 32, 48, 64, 96, 128, 150, 192, 256, 384, 512, 768, 1024, 2048};

// One entry per target: BM_SmithWatermanOn/<name>; per target and
// window length, 16 pairs of windows of the long pair:
// BM_SmithWatermanWindows/<name>/<length>; per target, one query against 64
// targets in the lanes: BM_SmithWatermanTargetsOn/<name>/1/<length>.
int main(int argc, char** argv) {
  for (const SimdTarget& target : SmithWatermanTargets()) {
    benchmark::RegisterBenchmark(
        ("BM_SmithWatermanOn/" + target.name).c_str(),
        [target](benchmark::State& state) {
          Measure(state, [&target](const Sequence& first, const Sequence& second, const ScoreMatrix& matrix) {
            return SmithWatermanOnTarget(target, first, second, matrix, 11, 1);
          });
        })
        ->Arg(0)
        ->Arg(1)
        ->Arg(2)
        ->Unit(benchmark::kMicrosecond);
    benchmark::internal::Benchmark* windows = benchmark::RegisterBenchmark(
        ("BM_SmithWatermanWindows/" + target.name).c_str(), [target](benchmark::State& state) {
          static std::vector<WindowPairs> made(std::size(windowLengths));
          const std::size_t which = static_cast<std::size_t>(
              std::find(std::begin(windowLengths), std::end(windowLengths), state.range(0)) -
              std::begin(windowLengths));
          if (made[which].first.empty()) made[which] = MadeWindowPairs(windowLengths[which]);
          MeasureWindows(state, made[which],
                         [&target](const Sequence& first, const Sequence& second, const ScoreMatrix& matrix) {
                           return SmithWatermanOnTarget(target, first, second, matrix, 11, 1);
                         });
        });
    for (std::size_t length : windowLengths) windows->Arg(static_cast<std::int64_t>(length));
    windows->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("BM_SmithWatermanTargetsOn/" + target.name).c_str(),
                                 [target](benchmark::State& state) { MeasureTargets(state, &target); })
        ->ArgsProduct({{1}, {100, 300, 1000, 0}})
        ->Unit(benchmark::kMicrosecond);
  }
  return RunBenchmarks(argc, argv);
}

// 16 pairs of a `first`-letter window of the first long protein against a
// `second`-letter window of the second.
void BM_SmithWatermanShape(benchmark::State& state) {
  const std::size_t firstLength = static_cast<std::size_t>(state.range(0));
  const std::size_t secondLength = static_cast<std::size_t>(state.range(1));
  const LongPair& whole = LongProteinPair();
  std::vector<ProteinSequence> first, second;
  for (std::size_t k = 0; k < 16; ++k) {
    first.push_back(whole.first);
    second.push_back(whole.second);
    const std::size_t firstAt = k * (whole.first.Length() - firstLength) / 16;
    const std::size_t secondAt = k * (whole.second.Length() - secondLength) / 16;
    first.back().codes.assign(whole.first.codes.begin() + firstAt,
                              whole.first.codes.begin() + firstAt + firstLength);
    second.back().codes.assign(whole.second.codes.begin() + secondAt,
                               whole.second.codes.begin() + secondAt + secondLength);
  }
  for (auto _ : state)
    for (std::size_t k = 0; k < first.size(); ++k)
      benchmark::DoNotOptimize(SmithWaterman(first[k], second[k], Blosum62(), 11, 1));
  state.counters["cells"] = benchmark::Counter(16.0 * static_cast<double>(firstLength * secondLength),
                                               benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_SmithWatermanShape)
    ->Args({600, 100})
    ->Args({100, 600})
    ->Args({1000, 200})
    ->Args({200, 1000})
    ->Unit(benchmark::kMicrosecond);
