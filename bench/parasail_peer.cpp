// SmithWaterman beside parasail's striped AVX2 kernels (16-bit and 8-bit
// lanes), a peer linked as a black box, on the inputs of bench_align: the long
// pair, 16 pairs of 150-letter windows and the first long sequence against
// itself, BLOSUM62, open 11, ext 1. Built
// only where parasail is installed.
//
// parasail charges a gap of L letters open + (L-1)*extend, so our open + ext
// is its open. Its model also lets a vertical run follow a horizontal one
// directly; with penalties that are not negative that changes no optimum. Every
// entry first checks that the scores equal SmithWatermanReference's.
//
// Its profile (the striped scores of one sequence) can be built once and
// reused: the "Reused" entries time the kernel alone, the others profile and
// kernel per pair, as SmithWaterman does.

#include <benchmark/benchmark.h>
#include <parasail.h>
#include <parasail/matrices/blosum62.h>

#include <string>
#include <vector>

#include "align/optimal/smith_waterman.h"
#include "bench_inputs.h"

namespace {

// Maps each integer code back through the sequence's own alphabet, because parasail takes
// character text where Sequence holds codes.
std::string Letters(const Sequence& sequence) {
  std::string letters;
  for (int code : sequence.codes) letters += sequence.GetAlphabet().Letter(code);
  return letters;
}

// The vectors run in parallel: index k names one pair in all four, so they must grow together. The
// codes feed our aligner and the letters feed parasail.
struct Pairs {
  std::vector<ProteinSequence> first, second;
  std::vector<std::string> firstLetters, secondLetters;
  // Sum over the pairs of first length times second length, the work of one pass over the set and
  // the basis of the reported rate.
  double cells = 0;
};

// Argument 0: the long pair; 1: 16 pairs of 150-letter windows; 2: the
// first long sequence against itself (a score past 8 bits, within 16).
const Pairs& Inputs(int which) {
  // All three sets are built on the first call, whichever one is asked for, and then kept for the
  // whole run. The index is not checked, so it must be 0, 1 or 2.
  static const Pairs both[3] = {[] {
                                  Pairs made;
                                  const LongPair& whole = LongProteinPair();
                                  made.first.push_back(whole.first);
                                  made.second.push_back(whole.second);
                                  return made;
                                }(),
                                [] {
                                  Pairs made;
                                  constexpr std::size_t window = 150, count = 16;
                                  const LongPair& whole = LongProteinPair();
                                  for (std::size_t k = 0; k < count; ++k) {
                                    // Copies the whole sequences and then replaces only their
                                    // codes, so whatever else a sequence carries stays with its
                                    // window.
                                    ProteinSequence first = whole.first, second = whole.second;
                                    // Spreads the 16 starts evenly. With a length of 1750 they are
                                    // 0, 100, up to 1500, and the last window ends at 1650. Since
                                    // k stays below count, the window always fits, provided the
                                    // sequence has at least 150 letters: the subtraction is
                                    // unsigned and would wrap below that.
                                    const std::size_t firstAt = k * (whole.first.Length() - window) / count;
                                    // Uses the second sequence's own spacing, so window k lies at
                                    // about the same relative position in both sequences, not at
                                    // the same index.
                                    const std::size_t secondAt = k * (whole.second.Length() - window) / count;
                                    first.codes.assign(whole.first.codes.begin() + firstAt,
                                                       whole.first.codes.begin() + firstAt + window);
                                    second.codes.assign(whole.second.codes.begin() + secondAt,
                                                        whole.second.codes.begin() + secondAt + window);
                                    made.first.push_back(first);
                                    made.second.push_back(second);
                                  }
                                  return made;
                                }(),
                                [] {
                                  Pairs made;
                                  const LongPair& whole = LongProteinPair();
                                  made.first.push_back(whole.first);
                                  made.second.push_back(whole.first);
                                  return made;
                                }()};
  Pairs& pairs = const_cast<Pairs&>(both[which]);
  if (pairs.firstLetters.empty())
    for (std::size_t k = 0; k < pairs.first.size(); ++k) {
      pairs.firstLetters.push_back(Letters(pairs.first[k]));
      pairs.secondLetters.push_back(Letters(pairs.second[k]));
      // For the windows this adds 150 * 150 = 22500 sixteen times, 360000 cells in all.
      pairs.cells += static_cast<double>(pairs.first[k].Length() * pairs.second[k].Length());
    }
  return pairs;
}

// Shared by both aligners. A gap of 3 letters costs us 11 + 3 * 1 = 14; parasail, given 12 and 1,
// charges 12 + 2 * 1 = 14.
constexpr int open = 11, ext = 1;

using Create = parasail_profile_t* (*)(const char*, int, const parasail_matrix_t*);
using Kernel = parasail_result_t* (*)(const parasail_profile_t*, const char*, int, int, int);

// parasail's score of pair k, profile over `second` (striped, as ours), or -1
// when its lanes saturated.
int PeerScore(const Pairs& pairs, std::size_t k, Create create, Kernel kernel) {
  parasail_profile_t* profile = create(pairs.secondLetters[k].c_str(),
                                       static_cast<int>(pairs.secondLetters[k].size()), &parasail_blosum62);
  parasail_result_t* result = kernel(profile, pairs.firstLetters[k].c_str(),
                                     static_cast<int>(pairs.firstLetters[k].size()), open + ext, ext);
  // A local score is never below 0, so -1 cannot be mistaken for a real one. The score must be
  // read before the result is freed.
  const int score = parasail_result_is_saturated(result) ? -1 : parasail_result_get_score(result);
  parasail_result_free(result);
  parasail_profile_free(profile);
  return score;
}

// Runs each pair through the reference and parasail, and stops at the first difference. A
// saturated kernel yields -1, which never equals the reference, so a score too large for the lanes
// marks the benchmark as failed instead of timing a wrong answer.
bool Agrees(benchmark::State& state, const Pairs& pairs, Create create, Kernel kernel) {
  for (std::size_t k = 0; k < pairs.first.size(); ++k) {
    const int ours = SmithWatermanReference(pairs.first[k], pairs.second[k], Blosum62(), open, ext);
    const int theirs = PeerScore(pairs, k, create, kernel);
    if (theirs != ours) {
      state.SkipWithError(("pair " + std::to_string(k) + ": parasail " +
                           (theirs < 0 ? std::string("saturated") : std::to_string(theirs)) + ", ours " +
                           std::to_string(ours))
                              .c_str());
      return false;
    }
  }
  return true;
}

void Peer(benchmark::State& state, Create create, Kernel kernel, bool reuseProfile) {
  const Pairs& pairs = Inputs(static_cast<int>(state.range(0)));
  // Returns before any profile is created, so there is nothing to release on this path.
  if (!Agrees(state, pairs, create, kernel)) return;
  // Owns the profiles built ahead of the timed loop; they are released after it.
  std::vector<parasail_profile_t*> profiles;
  for (std::size_t k = 0; k < pairs.first.size(); ++k)
    profiles.push_back(create(pairs.secondLetters[k].c_str(), static_cast<int>(pairs.secondLetters[k].size()),
                              &parasail_blosum62));
  for (auto _ : state)
    for (std::size_t k = 0; k < pairs.first.size(); ++k) {
      // When profiles are not reused, building one falls inside the timed loop and is part of the
      // measured cost.
      parasail_profile_t* profile =
          reuseProfile ? profiles[k]
                       : create(pairs.secondLetters[k].c_str(),
                                static_cast<int>(pairs.secondLetters[k].size()), &parasail_blosum62);
      parasail_result_t* result = kernel(profile, pairs.firstLetters[k].c_str(),
                                         static_cast<int>(pairs.firstLetters[k].size()), open + ext, ext);
      // Keeps the compiler from discarding the score as unused.
      benchmark::DoNotOptimize(parasail_result_get_score(result));
      parasail_result_free(result);
      // Frees only a profile made in this iteration. A reused one is needed by the next iteration
      // and is freed once, after the loop.
      if (!reuseProfile) parasail_profile_free(profile);
    }
  for (parasail_profile_t* profile : profiles) parasail_profile_free(profile);
  // The library multiplies the count by the iterations and divides by the time, giving cells per
  // second: 360000 cells over 1000 iterations in 0.5 s is 7.2e8.
  state.counters["cells"] = benchmark::Counter(pairs.cells, benchmark::Counter::kIsIterationInvariantRate);
}

// The profile creator and the kernel must have the same lane width, since the striped layout
// depends on it.
void BM_Parasail16(benchmark::State& state) {
  Peer(state, parasail_profile_create_avx_256_16, parasail_sw_striped_profile_avx2_256_16, false);
}
void BM_Parasail16Reused(benchmark::State& state) {
  Peer(state, parasail_profile_create_avx_256_16, parasail_sw_striped_profile_avx2_256_16, true);
}
void BM_Parasail8(benchmark::State& state) {
  Peer(state, parasail_profile_create_avx_256_8, parasail_sw_striped_profile_avx2_256_8, false);
}
void BM_Parasail8Reused(benchmark::State& state) {
  Peer(state, parasail_profile_create_avx_256_8, parasail_sw_striped_profile_avx2_256_8, true);
}

// A null target times SmithWaterman itself; otherwise the given target is forced. Either way the
// scores are compared with the reference before timing starts.
void Ours(benchmark::State& state, const SimdTarget* target) {
  const Pairs& pairs = Inputs(static_cast<int>(state.range(0)));
  // The check and the timed loop share this call, so what is timed is exactly what was checked.
  const auto score = [target](const Sequence& first, const Sequence& second) {
    return target ? SmithWatermanOnTarget(*target, first, second, Blosum62(), open, ext)
                  : SmithWaterman(first, second, Blosum62(), open, ext);
  };
  for (std::size_t k = 0; k < pairs.first.size(); ++k)
    if (score(pairs.first[k], pairs.second[k]) !=
        SmithWatermanReference(pairs.first[k], pairs.second[k], Blosum62(), open, ext)) {
      state.SkipWithError("disagrees with SmithWatermanReference");
      return;
    }
  for (auto _ : state)
    for (std::size_t k = 0; k < pairs.first.size(); ++k)
      benchmark::DoNotOptimize(score(pairs.first[k], pairs.second[k]));
  state.counters["cells"] = benchmark::Counter(pairs.cells, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_SmithWaterman(benchmark::State& state) { Ours(state, nullptr); }

// Each Arg arrives as state.range(0) and selects a set in Inputs, so a new value needs an entry
// there.
BENCHMARK(BM_SmithWaterman)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Parasail16)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Parasail16Reused)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Parasail8)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Parasail8Reused)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  // The registered lambdas hold references to these elements and run later, so the vector must
  // outlive them and must not be resized after registration.
  static std::vector<SimdTarget> targets = SmithWatermanTargets();
  for (const SimdTarget& target : targets)
    benchmark::RegisterBenchmark(("BM_SmithWatermanOn/" + target.name).c_str(),
                                 [&target](benchmark::State& state) { Ours(state, &target); })
        ->Arg(0)
        ->Arg(1)
        ->Arg(2)
        ->Unit(benchmark::kMicrosecond);
  return RunBenchmarks(argc, argv);
}
