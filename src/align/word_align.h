#ifndef VELLICOR_ALIGN_WORD_ALIGN_H
#define VELLICOR_ALIGN_WORD_ALIGN_H

// Ungapped words: runs of consecutive letter pairs along one diagonal,
// (s1[i-t], s2[j-t]) for t = 0..L-1, with minw <= L <= maxw. Row 0 and
// column 0 never belong to a word: the first letter of either sequence is
// never scored. A length L counts when L-1 >= minw-1 in unsigned arithmetic,
// so minw = 0 admits no length at all.

#include "seqtools/alphabet_vector.h"
#include "seqtools/sequence.h"

// Best word score (at least 0); `count` receives the length of the word that
// gave it, the first maximum in the order i, then j, then length, all
// ascending; 0 with count 1 when no counted word scores above 0.
// Time O(|s1|·|s2|·min(maxw, shorter length)); no workspace.
int WordAlign(const Sequence& s1, const Sequence& s2, const ScoreMatrix& matrix, unsigned minw, unsigned maxw,
              unsigned& count);

#endif
