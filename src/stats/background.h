#ifndef VELLICOR_STATS_BACKGROUND_H
#define VELLICOR_STATS_BACKGROUND_H

// Amino-acid frequencies of real proteins, to draw unrelated random sequences
// like real ones: the background counts of Robinson and Robinson (1991) for
// the 20 standard letters, nothing on B, Z, X or the gap.

#include "seqtools/drand48.h"
#include "seqtools/frequencies.h"
#include "seqtools/sequence.h"

// The distribution, normalised; built once, read-only (safe from threads).
const Frequencies& ProteinBackground();

// A protein of `length` letters drawn independently from ProteinBackground().
ProteinSequence RandomProtein(unsigned length, DRand48& random);

#endif
