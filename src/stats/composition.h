#ifndef VELLICOR_STATS_COMPOSITION_H
#define VELLICOR_STATS_COMPOSITION_H

// The composition control: a score of how alike two letter compositions are.
// (The shuffle of shuffle mode is stats/shuffle.h's ShuffleResidues.)

#include "seqtools/drand48.h"
#include "seqtools/sequence.h"

// 1/D, D the Jensen–Shannon divergence (natural logarithms) of the letter
// compositions of the two sequences; 1e10 when D <= 1e-200 (alike
// compositions) or when either sequence is empty.
double EntropyScore(const Sequence& first, const Sequence& second);

#endif
