#ifndef VELLICOR_VELLICOR_COMPOSITION_H
#define VELLICOR_VELLICOR_COMPOSITION_H

// The two controls of the driver: a fixed-seed shuffle of a sequence, and a
// score of how alike two letter compositions are.

#include "seqtools/drand48.h"
#include "seqtools/sequence.h"

// n random transpositions of the n codes (not a uniform permutation): for
// each i < n two draws r1, r2, indices floor(n*r1) and floor(n*r2) taken
// exactly from the generator's 48-bit state, the two codes swapped. Consumes
// exactly 2n draws; the composition is kept.
void ShuffleSequence(Sequence& sequence, DRand48& random);

// 1/D, D the Jensen–Shannon divergence (natural logarithms) of the letter
// compositions of the two sequences; 1e10 when D <= 1e-200 (alike
// compositions) or when either sequence is empty.
double EntropyScore(const Sequence& first, const Sequence& second);

#endif
