#include "stats/shuffle.h"

#include <algorithm>
#include <utility>

namespace {
__extension__ typedef unsigned __int128 Wide;  // holds n * X: up to 64 + 48 bits

// floor(n * r) for a draw r = X / 2^48, computed as floor(n * X / 2^48) in
// integers: a double product can round up to the next integer once n*X
// needs more than 53 bits.
std::size_t DrawIndex(std::size_t n, DRand48& random) {
  const auto state = static_cast<std::uint64_t>(random.Next() * 0x1p48);  // exact: r has 48 bits
  return static_cast<std::size_t>((static_cast<Wide>(n) * state) >> 48);
}

void ShuffleRange(int* codes, std::size_t n, DRand48& random) {
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t a = DrawIndex(n, random);
    const std::size_t b = DrawIndex(n, random);
    std::swap(codes[a], codes[b]);
  }
}
// Fisher–Yates from the end: every order of the n codes equally likely (up to
// the generator), n - 1 draws.
void PermuteRange(int* codes, std::size_t n, DRand48& random) {
  for (std::size_t k = n; k-- > 1;) std::swap(codes[k], codes[DrawIndex(k + 1, random)]);
}
}  // namespace

void PermuteUniformly(Sequence& sequence, DRand48& random) {
  PermuteRange(sequence.codes.data(), sequence.Length(), random);
}

void PermuteWithinWindows(Sequence& sequence, std::size_t window, DRand48& random) {
  const std::size_t n = sequence.Length();
  if (window == 0 || window >= n) window = n;
  for (std::size_t start = 0; start < n; start += window)
    PermuteRange(sequence.codes.data() + start, std::min(window, n - start), random);
}

void ShuffleResidues(Sequence& sequence, DRand48& random) {
  ShuffleRange(sequence.codes.data(), sequence.Length(), random);
}
