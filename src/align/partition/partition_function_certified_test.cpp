// SwPartitionFunctionCertified against the exact kernel: the same six printed digits
// on every input, the exact kernel's errors, and the fallback taken where the
// digits are in doubt.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "align/partition/internal/printed_testing.h"
#include "align/partition/internal/upper_sweep_testing.h"
#include "align/partition/partition_function.h"
#include "align/partition/partition_recurrence.h"
#include "extended_range/xdouble_testing.h"
#include "proteinmatrix/matrix_testing.h"
#include "proteinmatrix/protein_matrix.h"
#include "seqtools/drand48.h"
#include "seqtools/sequence_testing.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

// Prints as the exact kernel, and counts into `stats`; the interval holds the
// exact value, and is that value where the exact kernel answered.
void ExpectPrintsAsExact(const Sequence& first, const Sequence& second, const BoltzmannWeight& weights,
                         Penalties gaps, PartitionWorkspace& workspace, PartitionStats& stats) {
  const double exact = SwPartitionFunctionExact(first, second, weights, gaps.open, gaps.ext, workspace);
  const long long exactBefore = stats.exact;
  const double certified =
      SwPartitionFunctionCertified(first, second, weights, gaps.open, gaps.ext, workspace, &stats);
  PartitionStats again;
  const VellicorInterval interval =
      SwPartitionFunctionInterval(first, second, weights, gaps.open, gaps.ext, workspace, &again);
  EXPECT_EQ(interval.value, certified);
  EXPECT_LE(interval.low, exact);
  EXPECT_GE(interval.high, exact);
  if (stats.exact > exactBefore) {
    EXPECT_TRUE(interval.low == exact && interval.high == exact);
  }
  EXPECT_EQ(Printed(interval.low), Printed(interval.high));
  EXPECT_EQ(Printed(certified), Printed(exact))
      << "T=" << weights.temperature << " gaps " << gaps.open << "/" << gaps.ext << " lengths "
      << first.Length() << " x " << second.Length() << std::hexfloat << " exact " << exact << " fast "
      << certified;
}

const double temperatures[] = {0.1, 0.3, 1.0, 2.5, 10.0, 100.0};
const Penalties penalties[] = {{11, 1}, {5, 2}, {8, 0}, {0, 3}};

TEST(CertifiedPartition, PrintsAsTheExactKernelOnRandomAndRealPairs) {
  DRand48 random(29);
  SCOPED_TRACE("seed 29");
  PartitionWorkspace workspace;
  PartitionStats stats;
  for (const char* name : {"blosum62", "pam250", "blosum45"}) {
    const ScoreMatrix matrix = CatalogueMatrix(name);
    SCOPED_TRACE(name);
    for (const double temperature : temperatures) {
      const BoltzmannWeight weights(matrix, temperature);
      for (const Penalties gaps : penalties) {
        ExpectPrintsAsExact(Protein(myoglobin), Protein(betaGlobin), weights, gaps, workspace, stats);
        for (int trial = 0; trial < 3; ++trial) {
          const ProteinSequence first = RandomProtein(random, 1 + static_cast<int>(random.Next() * 90));
          const ProteinSequence second = RandomProtein(random, 1 + static_cast<int>(random.Next() * 90));
          ExpectPrintsAsExact(first, second, weights, gaps, workspace, stats);
        }
      }
    }
  }
  // Most calls are answered by the sweep; the rest were checked just as well.
  std::printf("certified %lld, exact kernel %lld\n", stats.certified, stats.exact);
  EXPECT_GT(stats.certified, 3 * stats.exact);
}

// Each build of the sweep this processor runs, forced: what a processor
// with only AVX2, or neither AVX2 nor AVX-512, computes, held to the exact
// kernel and to the build dispatched here.
TEST(CertifiedPartition, EveryBuildOfTheSweepPrintsAsTheExactKernel) {
  const ScoreMatrix matrix = CatalogueMatrix("blosum62");
  const std::vector<SimdTarget> builds = PartitionSweepTargets();
  ASSERT_FALSE(builds.empty());
  EXPECT_EQ(builds.back().name, "EMU128");  // the portable build runs everywhere
  for (const SimdTarget& build : builds) {
    DRand48 random(31);
    SCOPED_TRACE(build.name + ", seed 31");
    PartitionWorkspace forced, widest;
    forced.sweepTarget = build.id;
    PartitionStats forcedStats;
    for (const double temperature : temperatures) {
      const BoltzmannWeight weights(matrix, temperature);
      for (const Penalties gaps : penalties) {
        for (int trial = 0; trial < 3; ++trial) {
          const ProteinSequence first = RandomProtein(random, 1 + static_cast<int>(random.Next() * 120));
          const ProteinSequence second = RandomProtein(random, 1 + static_cast<int>(random.Next() * 120));
          ExpectPrintsAsExact(first, second, weights, gaps, forced, forcedStats);
          EXPECT_EQ(
              Printed(SwPartitionFunctionCertified(first, second, weights, gaps.open, gaps.ext, forced)),
              Printed(SwPartitionFunctionCertified(first, second, weights, gaps.open, gaps.ext, widest)));
        }
      }
    }
    EXPECT_GT(forcedStats.certified, 3 * forcedStats.exact);
  }
}

// Each build on pairs long enough that the segments reach the columns where
// corrections are judged (32, 64, ...) and, at T = 0.1 with an extension of
// 3, run past the table of powers of ext.
TEST(CertifiedPartition, EveryBuildOfTheSweepOnLongerPairs) {
  const ScoreMatrix matrix = CatalogueMatrix("blosum62");
  DRand48 random(47);
  const ProteinSequence first = RandomProtein(random, 700), second = RandomProtein(random, 1300);
  for (const SimdTarget& build : PartitionSweepTargets()) {
    SCOPED_TRACE(build.name + ", seed 47");
    PartitionWorkspace forced;
    forced.sweepTarget = build.id;
    PartitionStats stats;
    for (const double temperature : {0.1, 1.0, 3.0})
      for (const Penalties gaps : {Penalties{11, 1}, Penalties{3, 1}, Penalties{0, 3}})
        ExpectPrintsAsExact(first, second, BoltzmannWeight(matrix, temperature), gaps, forced, stats);
    EXPECT_GT(stats.certified, 0);
  }
}

TEST(CertifiedPartition, AnUnknownBuildOfTheSweepIsRefused) {
  const ScoreMatrix matrix = CatalogueMatrix("blosum62");
  const BoltzmannWeight weights(matrix, 1.0);
  PartitionWorkspace workspace;
  workspace.sweepTarget = 1;  // no target's bit
  try {
    SwPartitionFunctionCertified(Protein("WWW"), Protein("WW"), weights, 11, 1, workspace);
    FAIL();
  } catch (const UnknownSimdTarget& error) {
    EXPECT_EQ(error.Message(), "No partition sweep kernel for target 1");
  }
}

// The whole range users scan, 0.1 to 100, on the globins and random pairs of
// 50 to 300 residues: at low temperatures long gaps drive values below the
// range of doubles, which the bound absorbs; the counts per temperature show
// where the sweep answers.
TEST(CertifiedPartition, PrintsAsTheExactKernelFromLowToHighTemperatures) {
  DRand48 random(43);
  SCOPED_TRACE("seed 43");
  PartitionWorkspace workspace;
  const Penalties scanPenalties[] = {{11, 1}, {4, 1}, {0, 1}, {20, 5}};
  PartitionStats low;  // T <= 2, where every call here should certify
  for (const double temperature : {0.1, 0.2, 0.5, 1.0, 2.0, 5.0, 10.0, 20.0, 50.0, 100.0}) {
    PartitionStats stats;
    for (const char* name : {"blosum62", "pam250", "blosum45"}) {
      const ScoreMatrix matrix = CatalogueMatrix(name);
      SCOPED_TRACE(name);
      const BoltzmannWeight weights(matrix, temperature);
      for (const Penalties gaps : scanPenalties) {
        ExpectPrintsAsExact(Protein(myoglobin), Protein(betaGlobin), weights, gaps, workspace, stats);
        const ProteinSequence first = RandomProtein(random, 50 + static_cast<int>(random.Next() * 251));
        const ProteinSequence second = RandomProtein(random, 50 + static_cast<int>(random.Next() * 251));
        ExpectPrintsAsExact(first, second, weights, gaps, workspace, stats);
      }
    }
    std::printf("T=%g: certified %lld, exact kernel %lld\n", temperature, stats.certified, stats.exact);
    if (temperature <= 2) {
      low.certified += stats.certified;
      low.exact += stats.exact;
    }
  }
  EXPECT_GT(low.certified, 2 * low.exact);
}

// Real pairs at low temperatures, where the units pass 2^1074 and the 1s
// that start alignments are flushed: the bound of the reversed sweep still
// certifies every pair of these globins down to T = 0.05.
TEST(CertifiedPartition, CertifiesRealPairsAtLowTemperatures) {
  std::ifstream in(VELLICOR_SOURCE_DIR "/bench/data/globins45.fa");
  std::vector<ProteinSequence> globins;
  ProteinSequence record;
  while (globins.size() < 10 && in >> record) globins.push_back(record);
  ASSERT_EQ(globins.size(), 10u);
  const ScoreMatrix matrix = CatalogueMatrix("blosum62");
  PartitionWorkspace workspace;
  for (const double temperature : {0.05, 0.1, 0.2}) {
    const BoltzmannWeight weights(matrix, temperature);
    PartitionStats stats;
    for (std::size_t i = 0; i < globins.size(); ++i)
      for (std::size_t j = i + 1; j < globins.size(); ++j)
        ExpectPrintsAsExact(globins[i], globins[j], weights, {11, 1}, workspace, stats);
    std::printf("T=%g: certified %lld, exact kernel %lld\n", temperature, stats.certified, stats.exact);
    EXPECT_EQ(stats.exact, 0) << "T=" << temperature;
  }
}

// A strong alignment B (the Ws) lies inside the rows of another, A (the Cs,
// a vertical gap over the Ws, the Hs), and to the left of its columns: in
// both sweeps the units over B's rows stand far beyond 2^1074, so every 1
// that starts B is flushed, and B with its extension into the Hs, which
// dominates Z, is lost from the forward sweep. Only a reversed sweep that
// keeps what it would flush sees that; one that drops the 1s, or reads
// subnormals as zero, would certify a value without B.
TEST(CertifiedPartition, AnAlignmentHiddenInsideTheRowsOfAnotherFallsBack) {
  const std::string cs(20, 'C'), ws(24, 'W'), hs(20, 'H');
  const ProteinSequence first = Protein(cs + ws + hs), second = Protein(ws + cs + hs);
  const ScoreMatrix matrix = CatalogueMatrix("blosum62");
  PartitionWorkspace workspace;
  for (const bool flushModes : {false, true}) {
#if defined(__x86_64__)
    const unsigned before = _mm_getcsr();
    if (flushModes) _mm_setcsr(before | 0x8040);  // FTZ and DAZ, as a library built for speed may leave them
#else
    if (flushModes) continue;
#endif
    for (const double temperature : {0.05, 0.1}) {
      SCOPED_TRACE(flushModes ? "FTZ and DAZ set" : "default modes");
      PartitionStats stats;
      const BoltzmannWeight weights(matrix, temperature);
      const double certified = SwPartitionFunctionCertified(first, second, weights, 11, 1, workspace, &stats);
#if defined(__x86_64__)
      const unsigned modes = _mm_getcsr();
      _mm_setcsr(before);
      EXPECT_EQ(modes & 0xffc0, (flushModes ? before | 0x8040 : before) & 0xffc0) << "modes not restored";
#endif
      EXPECT_EQ(Printed(certified),
                Printed(SwPartitionFunctionExact(first, second, weights, 11, 1, workspace)))
          << "T=" << temperature;
#if defined(__x86_64__)
      if (flushModes) _mm_setcsr(before | 0x8040);
#endif
    }
#if defined(__x86_64__)
    _mm_setcsr(before);
#endif
  }
}

long double ToLongDouble(const xdouble& x) {
  return std::ldexp(static_cast<long double>(x.mantissa), 72 * static_cast<int>(x.exponent));
}

// R_k, the sum of the weights of the alignments whose first pair lies in row
// k, for every k: the recurrence of partition_recurrence.h in long double
// (whose range holds these small pairs at any temperature here), with the 1
// that starts an alignment in row k only.
std::vector<long double> RowStartSums(const Sequence& first, const Sequence& second,
                                      const BoltzmannWeight& weights, int open, int ext) {
  const PartitionGapWeights gaps = GapWeightsAt(weights.temperature, open, ext);
  const long double o = ToLongDouble(gaps.open), e = ToLongDouble(gaps.ext);
  const std::size_t m = first.Length(), n = second.Length();
  std::vector<long double> sums(m, 0);
  for (std::size_t k = 0; k < m; ++k) {
    std::vector<long double> match((m + 1) * (n + 1), 0), horizontal(match), vertical(match);
    const auto at = [&](std::size_t i, std::size_t j) { return i * (n + 1) + j; };
    for (std::size_t i = k + 1; i <= m; ++i)
      for (std::size_t j = 1; j <= n; ++j) {
        const long double w = ToLongDouble(weights[first.codes[i - 1]].values[second.codes[j - 1]]);
        const std::size_t d = at(i - 1, j - 1), up = at(i - 1, j), left = at(i, j - 1), c = at(i, j);
        match[c] = w * ((i == k + 1 ? 1 : 0) + match[d] + horizontal[d] + vertical[d]);
        horizontal[c] = o * match[left] + e * horizontal[left] + o * vertical[left];
        vertical[c] = o * match[up] + e * vertical[up];
        sums[k] += match[c];
      }
  }
  return sums;
}

// The reversed sweep's bounds hold R_k from above in every build, at
// temperatures where the 1s that start alignments lie far below the row
// units (down to zero at 0.035 after three rows of Ws) and where they do not.
TEST(CertifiedPartition, TheReversedSweepBoundsTheAlignmentsStartingInEachRow) {
  const ScoreMatrix matrix = CatalogueMatrix("blosum62");
  DRand48 random(47);
  // The second: the Ws, whose alignment's last pair the reversed sweep meets
  // in the row after the Hs' strong one, which cannot join it.
  std::vector<std::pair<ProteinSequence, ProteinSequence>> pairs = {
      {Protein("WWWWCWWWHW"), Protein("WWHWWWCWWW")},
      {Protein("WWWWWWHHHHHHHH"), Protein("HHHHHHHHWWWWWW")},
      {Protein("CCWWWWWWHHHH"), Protein("WWWWWWHHHHCC")},
      {Protein("WGWWPWWWKW"), Protein("AWWWWWDW")}};
  for (int r = 0; r < 3; ++r)
    pairs.emplace_back(RandomProtein(random, 5 + static_cast<int>(random.Next() * 20)),
                       RandomProtein(random, 5 + static_cast<int>(random.Next() * 20)));
  // Segments of more than 35 columns, whose carries fall below the normal
  // range at these temperatures and are judged one by one.
  pairs.emplace_back(Protein("WWCWWHWWKW"), RandomProtein(random, 900));
  for (const bool flushModes : {false, true})
    for (const SimdTarget& build : PartitionSweepTargets()) {
      SCOPED_TRACE(build.name);
      SCOPED_TRACE(flushModes ? "FTZ and DAZ set" : "default modes");
      for (const double temperature : {0.035, 0.05, 0.2, 1.0, 20.0})
        for (const auto& pair : pairs) {
          const BoltzmannWeight weights(matrix, temperature);
          const std::vector<long double> exact = RowStartSums(pair.first, pair.second, weights, 11, 1);
          std::vector<long double> bounds;
#if defined(__x86_64__)
          // As a library built for speed may leave them: they must not hide a subnormal.
          const unsigned before = _mm_getcsr();
          if (flushModes) _mm_setcsr(before | 0x8040);
          bounds = UpperRowStartSums(pair.first, pair.second, weights, 11, 1, build.id);
          const unsigned after = _mm_getcsr();
          _mm_setcsr(before);
          EXPECT_EQ(after & 0xffc0, (flushModes ? before | 0x8040 : before) & 0xffc0) << "modes not restored";
#else
          if (flushModes) continue;
          bounds = UpperRowStartSums(pair.first, pair.second, weights, 11, 1, build.id);
#endif
          ASSERT_EQ(bounds.size(), exact.size()) << "T=" << temperature;
          // The oracle's own roundings: a few per letter on a path, at 2^-64 each.
          const long double slack =
              std::ldexp(8.0L * static_cast<long double>(pair.first.Length() + pair.second.Length()), -64);
          for (std::size_t k = 0; k < exact.size(); ++k) {
            EXPECT_GE(bounds[k], exact[k] * (1 - slack)) << "T=" << temperature << " row " << k;
            // Where nothing is flushed, the bound is the sum up to the sweep's roundings.
            if (temperature >= 0.2) {
              EXPECT_LE(bounds[k], exact[k] * (1 + 0x1p-40L)) << "T=" << temperature << " row " << k;
            }
          }
        }
    }
}

// A temperature bisected onto the point where the printed value steps from
// one six-digit string to the next: there the bound cannot tell the two apart
// and the exact kernel must answer; just beside it, the sweep again.
TEST(CertifiedPartition, FallsBackAtARoundingBoundaryOfThePrintedDigits) {
  const ScoreMatrix matrix = CatalogueMatrix("blosum62");
  const ProteinSequence first = Protein(myoglobin), second = Protein(betaGlobin);
  PartitionWorkspace workspace;
  const auto exactAt = [&](double t) {
    return SwPartitionFunctionExact(first, second, BoltzmannWeight(matrix, t), 11, 1, workspace);
  };
  for (double low : {0.5, 1.0, 2.0, 7.0}) {
    double high = low * 1.001;
    ASSERT_NE(Printed(exactAt(low)), Printed(exactAt(high)));
    for (int step = 0; step < 60 && high - low > 1e-15 * low; ++step) {
      const double middle = 0.5 * (low + high);
      (Printed(exactAt(middle)) == Printed(exactAt(low)) ? low : high) = middle;
    }
    PartitionStats stats;
    for (const double t : {low, high}) {
      const BoltzmannWeight weights(matrix, t);
      EXPECT_EQ(Printed(SwPartitionFunctionCertified(first, second, weights, 11, 1, workspace, &stats)),
                Printed(exactAt(t)))
          << "T=" << t;
    }
    EXPECT_EQ(stats.exact, 2) << "T near " << low;
    PartitionStats away;
    const double aside = low * (1 - 1e-4);
    EXPECT_EQ(Printed(SwPartitionFunctionCertified(first, second, BoltzmannWeight(matrix, aside), 11, 1,
                                                   workspace, &away)),
              Printed(exactAt(aside)));
    EXPECT_EQ(away.certified, 1);
  }
}

// Outside the proof the exact kernel answers: a negative temperature, a
// temperature at which the weights leave the range of doubles, penalties at
// the limits of int, a gap extension that pays.
TEST(CertifiedPartition, UnusualInputsTakeTheExactKernel) {
  DRand48 random(31);
  const ScoreMatrix matrix = CatalogueMatrix("pam250");
  const ProteinSequence first = RandomProtein(random, 40), second = RandomProtein(random, 33);
  struct Case {
    double temperature;
    Penalties gaps;
    bool exact;  // must take the exact kernel
  };
  for (const Case& c : {Case{-1.0, {11, 1}, true}, Case{-7.5, {3, 1}, true}, Case{0.004, {11, 1}, true},
                        Case{1.0, {2147483647, 1}, true}, Case{1e9, {2147483647, 2147483647}, false},
                        Case{1.0, {5, -1}, false}, Case{1e300, {11, 1}, true}}) {
    PartitionWorkspace workspace;
    PartitionStats stats;
    const BoltzmannWeight weights(matrix, c.temperature);
    ExpectPrintsAsExact(first, second, weights, c.gaps, workspace, stats);
    EXPECT_EQ(stats.certified + stats.exact, 1);
    if (c.exact) {
      EXPECT_EQ(stats.exact, 1) << "T=" << c.temperature;
    }
  }
}

TEST(CertifiedPartition, EmptySequencesGiveZero) {
  const BoltzmannWeight weights(CatalogueMatrix("blosum62"), 1.0);
  const ProteinSequence empty, some = Protein("ARND");
  PartitionWorkspace workspace;
  EXPECT_EQ(SwPartitionFunctionCertified(empty, some, weights, 11, 1, workspace), 0.0);
  EXPECT_EQ(SwPartitionFunctionCertified(some, empty, weights, 11, 1, workspace), 0.0);
}

TEST(CertifiedPartition, RefusesSequencesOverAnotherAlphabet) {
  const BoltzmannWeight weights(CatalogueMatrix("blosum62"), 1.0);
  Sequence dna(dnaAlphabet);
  dna.codes = {0, 1};
  EXPECT_THROW(SwPartitionFunctionCertified(dna, Protein("AR"), weights, 11, 1), Alphabet::MatchError);
}

// The range errors of the exact kernel, with its text, at the same inputs.
TEST(CertifiedPartition, RangeErrorsAsTheExactKernel) {
  ScoreMatrix zeros(proteinAlphabet, proteinAlphabet), tens(proteinAlphabet, proteinAlphabet);
  for (auto& row : zeros.rows) std::fill(row.values.begin(), row.values.end(), 0);
  for (auto& row : tens.rows) std::fill(row.values.begin(), row.values.end(), 10);
  const ProteinSequence pair = Protein("AR"), fifteen = Protein("AAAAAAAAAAAAAAA");
  struct Case {
    const ScoreMatrix* matrix;
    double temperature;
    const ProteinSequence* sequence;
    const char* error;
  };
  for (const Case& c :
       {Case{&zeros, 1e-11, &pair, "xdouble: underflow"}, Case{&tens, 1e-8, &fifteen, "xdouble: overflow"},
        Case{&tens, 1e-3, &fifteen, "no error"}}) {
    const BoltzmannWeight weights(*c.matrix, c.temperature);
    EXPECT_EQ(RangeErrorOf([&] { SwPartitionFunctionExact(*c.sequence, *c.sequence, weights, 11, 1); }),
              c.error);
    EXPECT_EQ(RangeErrorOf([&] { SwPartitionFunctionCertified(*c.sequence, *c.sequence, weights, 11, 1); }),
              c.error);
  }
}

// Lengths around multiples of the eight and sixteen lanes, one letter up.
TEST(CertifiedPartition, EveryLengthAroundTheLaneCount) {
  DRand48 random(37);
  const BoltzmannWeight weights(CatalogueMatrix("blosum62"), 1.0);
  PartitionWorkspace workspace;
  PartitionStats stats;
  for (int n = 1; n <= 49; ++n) {
    const ProteinSequence first = RandomProtein(random, 1 + n % 7 * 5), second = RandomProtein(random, n);
    ExpectPrintsAsExact(first, second, weights, {11, 1}, workspace, stats);
    ExpectPrintsAsExact(second, first, weights, {3, 1}, workspace, stats);
  }
  EXPECT_GT(stats.certified, 0);
}

#if !defined(__SANITIZE_ADDRESS__)
// Long random pairs, where the row units and the carries over long segments
// matter: too slow for the sanitizer build.
TEST(CertifiedPartition, LongPairs) {
  DRand48 random(41);
  const ScoreMatrix matrix = CatalogueMatrix("blosum62");
  PartitionWorkspace workspace;
  PartitionStats stats;
  const ProteinSequence first = RandomProtein(random, 1500), second = RandomProtein(random, 1800);
  for (const double temperature : {0.3, 1.0, 3.0, 10.0})
    ExpectPrintsAsExact(first, second, BoltzmannWeight(matrix, temperature), {11, 1}, workspace, stats);
  ExpectPrintsAsExact(first, second, BoltzmannWeight(matrix, 1.0), {2, 1}, workspace, stats);
  EXPECT_GT(stats.certified, 0);
}

// The two proteins of bench/data/long_pair.fasta (2554 x 3148), letters only.
std::vector<ProteinSequence> LongPair() {
  std::ifstream in(VELLICOR_SOURCE_DIR "/bench/data/long_pair.fasta");
  std::vector<std::string> letters;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line[0] == '>')
      letters.emplace_back();
    else if (!letters.empty())
      letters.back() += line;
  }
  std::vector<ProteinSequence> pair(letters.size());
  for (std::size_t k = 0; k < letters.size(); ++k) pair[k] = letters[k].c_str();
  return pair;
}

// The long pair over the temperatures of a scan: the low ones flush long gaps
// and, with the higher ones, carry units beyond 2^1000.
TEST(CertifiedPartition, LongPairFromLowToHighTemperatures) {
  const std::vector<ProteinSequence> pair = LongPair();
  ASSERT_EQ(pair.size(), 2u);
  const ScoreMatrix matrix = CatalogueMatrix("blosum62");
  PartitionWorkspace workspace;
  PartitionStats stats;
  for (const double temperature : {0.1, 0.2, 0.5, 1.0, 2.0, 5.0, 10.0, 20.0, 50.0, 100.0})
    ExpectPrintsAsExact(pair[0], pair[1], BoltzmannWeight(matrix, temperature), {11, 1}, workspace, stats);
  std::printf("long pair: certified %lld, exact kernel %lld\n", stats.certified, stats.exact);
  EXPECT_GE(stats.certified, 8);
}
#endif

}  // namespace
