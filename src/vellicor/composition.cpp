#include "vellicor/composition.h"

#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "seqtools/frequencies.h"

namespace {
__extension__ typedef unsigned __int128 Wide;  // holds n * X: up to 64 + 48 bits

constexpr double sentinel = 1e10;
constexpr double divergenceFloor = 1e-200;

// floor(n * r) for a draw r = X / 2^48, computed as floor(n * X / 2^48) in
// integers: a double product can round up to the next integer once n*X
// needs more than 53 bits.
std::size_t DrawIndex(std::size_t n, DRand48& random) {
  const auto state = static_cast<std::uint64_t>(random.Next() * 0x1p48);  // exact: r has 48 bits
  return static_cast<std::size_t>((static_cast<Wide>(n) * state) >> 48);
}
}  // namespace

void ShuffleSequence(Sequence& sequence, DRand48& random) {
  const std::size_t n = sequence.Length();
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t a = DrawIndex(n, random);
    const std::size_t b = DrawIndex(n, random);
    std::swap(sequence.codes[a], sequence.codes[b]);
  }
}

double EntropyScore(const Sequence& first, const Sequence& second) {
  if (first.Length() == 0 || second.Length() == 0) return sentinel;
  const int letterCount = proteinAlphabet.Size();
  Frequencies firstFrequencies(proteinAlphabet), secondFrequencies(proteinAlphabet);
  firstFrequencies.Count(first);
  secondFrequencies.Count(second);
  const AlphabetVector<double>& firstCounts = firstFrequencies.counts;  // whole numbers, exact
  const AlphabetVector<double>& secondCounts = secondFrequencies.counts;
  const double firstLength = static_cast<double>(first.Length());
  const double secondLength = static_cast<double>(second.Length());
  std::vector<double> mixed(letterCount);
  for (int x = 0; x < letterCount; ++x) {
    mixed[x] = (firstCounts[x] / firstLength + secondCounts[x] / secondLength) * 0.5;
  }
  // Summed in code order, first then second: the order fixes the last digits.
  double sum = 0.0;
  for (int x = 0; x < letterCount; ++x) {
    if (firstCounts[x] != 0) {
      const double p = firstCounts[x] / firstLength;
      sum += p * std::log(p / mixed[x]);
    }
    if (secondCounts[x] != 0) {
      const double q = secondCounts[x] / secondLength;
      sum += q * std::log(q / mixed[x]);
    }
  }
  const double divergence = 0.5 * sum;
  return divergence > divergenceFloor ? 1.0 / divergence : sentinel;
}
