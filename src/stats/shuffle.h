#ifndef VELLICOR_STATS_SHUFFLE_H
#define VELLICOR_STATS_SHUFFLE_H

// The shuffles that make a null sample: the command line's shuffle of a whole
// sequence, and the same shuffle applied window by window so that local
// composition is kept.

#include <cstddef>
#include <cstdint>

#include "seqtools/drand48.h"
#include "seqtools/sequence.h"

// The shuffle of shuffle mode, and of every null sample: n random
// transpositions of the n codes (not a uniform permutation); for each i < n
// two draws r1, r2, indices floor(n*r1) and floor(n*r2) taken exactly from the
// generator's 48-bit state, the two codes swapped. Consumes exactly 2n draws;
// the composition is kept.
void ShuffleResidues(Sequence& sequence, DRand48& random);

// Cuts the sequence into consecutive windows of `window` codes from the start,
// [0, W), [W, 2W), ..., the last one shorter when W does not divide n, and
// shuffles each window in turn, left to right, as ShuffleResidues shuffles a
// whole sequence of that window's length (w transpositions within it, indices
// floor(w*r)), all drawing from `random` in that order: 2n draws in all, and
// every window keeps its letters. `window` 0, or at least n, is the shuffle
// of the whole sequence.
void ShuffleWithinWindows(Sequence& sequence, std::size_t window, DRand48& random);

// The generator of shuffle `index` (1, 2, ...): seeded with the index, so
// shuffle 1 is the shuffle mode's one.
inline DRand48 ShuffleGenerator(std::uint32_t index) { return DRand48(index); }

#endif
