#ifndef VELLICOR_STATS_SHUFFLE_H
#define VELLICOR_STATS_SHUFFLE_H

// The shuffles of a sequence's letters: the uniform permutation that makes
// the null sample of --shuffles, whole or window by window so that local
// composition is kept, and shuffle mode's own shuffle (transpositions).
// Indices come from the generator's 48-bit state exactly: floor(n*r) for a
// draw r = X/2^48 is floor(n*X / 2^48) in integers (a double product can
// round up to n once n*X needs more than 53 bits).

#include <cstddef>
#include <cstdint>

#include "seqtools/drand48.h"
#include "seqtools/sequence.h"

// A uniform random permutation of the n codes, Fisher–Yates from the end:
// for k = n-1 down to 1, one draw u, j = floor((k+1)*u), codes k and j
// swapped. Consumes exactly n - 1 draws (none when n < 2), so anyone with
// the generator reproduces it.
void PermuteUniformly(Sequence& sequence, DRand48& random);

// Cuts the sequence into consecutive windows of `window` codes from the start,
// [0, W), [W, 2W), ..., the last one shorter when W does not divide n, and
// permutes each in turn, left to right, as PermuteUniformly permutes a whole
// sequence of that window's length, all drawing from `random` in that order;
// every window keeps its letters. `window` 0, or at least n, is
// PermuteUniformly of the whole sequence.
void PermuteWithinWindows(Sequence& sequence, std::size_t window, DRand48& random);

// The shuffle of shuffle mode (--shuffle): n random transpositions of the n
// codes (not a uniform permutation: each letter is left untouched with
// probability (1 - 1/n)^(2n), about e^-2 or 14 %); for each i < n two draws r1, r2, indices floor(n*r1) and
// floor(n*r2), the two codes swapped. Consumes exactly 2n draws; the
// composition is kept.
void ShuffleResidues(Sequence& sequence, DRand48& random);

// The generator of shuffle `index` (1, 2, ...) of a null sample: seeded with
// the index (shuffle mode's generator is seeded with 1 too).
inline DRand48 ShuffleGenerator(std::uint32_t index) { return DRand48(index); }

#endif
