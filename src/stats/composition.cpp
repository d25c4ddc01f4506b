/*
 * Scores two sequences by the reciprocal of the divergence between their letter compositions.
 * Letters are counted, each count is divided by its own sequence's length, and both fractions are
 * compared with their average, so unequal lengths do not matter and a higher score means more
 * alike.
 */
#include "stats/composition.h"

#include <cmath>
#include <vector>

#include "seqtools/frequencies.h"

namespace {
constexpr double sentinel = 1e10;
constexpr double divergenceFloor = 1e-200;

}  // namespace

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
    // A zero count must be skipped because 0 * log(0) is NaN; a nonzero one also guarantees
    // mixed[x] > 0.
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
  // For A against C each sequence contributes ln 2, so the divergence is ln 2 and the score 1/ln
  // 2, about 1.4427.
  return divergence > divergenceFloor ? 1.0 / divergence : sentinel;
}
