/*
 * Builds one shared letter distribution from a fixed table of counts and draws random proteins
 * from it. The work happens on first use, in a function-local static that C++ initialises once
 * even when several threads arrive together.
 */
#include "stats/background.h"

namespace {
// In the order of the protein alphabet's codes, ARNDCQEGHILKMFPSTWYV.
constexpr double robinsonCounts[20] = {35155, 23105, 20212, 24161, 8669,  19208, 28354, 33229, 9906,  23161,
                                       40625, 25872, 10101, 17367, 23435, 32070, 26311, 5990,  14488, 29012};
}  // namespace

const Frequencies& ProteinBackground() {
  static const Frequencies background = [] {
    Frequencies frequencies(proteinAlphabet);
    // One index serves both arrays, so the table must keep the alphabet's order.
    for (int code = 0; code < 20; ++code) frequencies.counts[code] = robinsonCounts[code];
    frequencies.Normalize();
    return frequencies;
  }();
  return background;
}

ProteinSequence RandomProtein(unsigned length, DRand48& random) {
  ProteinSequence sequence;
  ProteinBackground().RandomSequence(random, sequence, length);
  return sequence;
}
