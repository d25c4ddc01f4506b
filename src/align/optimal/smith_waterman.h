#ifndef VELLICOR_ALIGN_OPTIMAL_SMITH_WATERMAN_H
#define VELLICOR_ALIGN_OPTIMAL_SMITH_WATERMAN_H

// Optimal local (SmithWaterman) and global (NeedlemanWunsch) alignment scores
// with affine gaps.
//
// The model shared by both: rows run over `first`, columns over `second`, both
// 0-based. `open` and `ext` are subtracted: a run of L gap positions costs
// open + L*ext, so its first position costs open + ext and every further one
// ext. A horizontal run (letters of `second` against gaps) may follow a
// vertical run (letters of `first` against gaps) directly, each paying its
// own open + ext; a vertical run never directly follows a horizontal one.
// The partition function ranges over the same alignments.
//
// Range of the arithmetic: `open` and `ext` may be any int, huge or negative.
// The recurrences are evaluated in 64-bit integers, so open + ext, the border
// penalties and every subtraction are exact (for sequences shorter than 2^29
// letters), and states no alignment can be in hold minus infinity in effect
// rather than a finite "unreachable" value, so they never win a maximum.
// For ordinary inputs the results are those of the same recurrences in int
// with -10000000 (local) and -1000000 (global) as the unreachable values;
// where those would overflow, or would let the unreachable value pass for a
// score (the global score of very unequal lengths under a gap penalty of a
// million, say), these stay the scores of real alignments. A huge penalty
// simply keeps gaps out of the optimum. A score that does not fit in an int
// (a global score under penalties near INT_MAX, a local one under large
// negative penalties) throws ScoreOutOfRange instead of wrapping.
//
// Every function here keeps no state between calls and are re-entrant. Sequences
// must be over the matrix's row (`first`) and column (`second`) alphabets,
// else Alphabet::MatchError; the codes are not checked further.

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "align/dyn_cell.h"
#include "align/simd_target.h"
#include "exceptions/exception_base.h"
#include "seqtools/alphabet_vector.h"
#include "seqtools/score_out_of_range.h"
#include "seqtools/sequence.h"

// Best local alignment score of `first` against `second`; never below 0 (the
// empty alignment counts). A local alignment begins and ends with a letter
// pair. 0 when either sequence is empty. Time O(m*n), memory O(n) plus, for
// the vector kernels, a profile of n scores per letter that `first` uses, all
// allocated once per call.
//
// Computed in SIMD lanes (see smith_waterman_simd.cpp) when the penalties are
// not negative: 8-bit lanes first; from the row where a score could reach the
// top of 8 bits, 16-bit ones, going on from the rows done; from the row where
// it could reach the top of 16 bits, the scalar kernel below, likewise; the
// scalar kernel alone when a penalty is negative. The instruction set is the best one this machine has
// among those built in, chosen once per process; where that is the one-lane
// portable target, the scalar kernel runs instead. Every path returns exactly
// what SmithWatermanReference returns, or throws what it throws.
int SmithWaterman(const Sequence& first, const Sequence& second, const ScoreMatrix& matrix, int open,
                  int ext);

// The plain kernel the others are held to: the recurrences as written, one
// cell of three 64-bit states at a time, two rows.
int SmithWatermanReference(const Sequence& first, const Sequence& second, const ScoreMatrix& matrix, int open,
                           int ext);

// The same recurrences in one scalar pass with the three states folded into
// two rows of 64-bit values; exact for every input, like the reference, and
// the fallback of SmithWaterman for what the lanes cannot hold.
int SmithWatermanScalar(const Sequence& first, const Sequence& second, const ScoreMatrix& matrix, int open,
                        int ext);

// The instruction sets built in that this machine can run SmithWaterman's
// lanes on, best first; the portable one is always among them.
std::vector<SimdTarget> SmithWatermanTargets();

// SmithWaterman of `first` against each of `seconds`, in scores[k] for
// seconds[k] (`scores` resized to their count): the values SmithWaterman
// returns for each pair alone, and the same errors (an alphabet mismatch
// thrown before any score is computed, a score out of range as that pair
// throws it). Faster where the targets are many: with penalties not
// negative, the targets of up to 2048 letters, sorted by length, share the
// passes of `first` down their columns, one after another in each 8-bit
// lane (64 lanes with AVX-512, 32 with AVX2), each lane the recurrences of
// its pairs as they are; the targets whose best met the top of 8 bits go on
// in 16-bit lanes (AVX-512 only), and those that met the top of 16 bits, or
// that the lanes do not take (too few, too long), take SmithWaterman's path
// alone. Memory O(lanes x the longest target), allocated once per call.
void SmithWatermanScores(const Sequence& first, const std::vector<const Sequence*>& seconds,
                         const ScoreMatrix& matrix, int open, int ext, std::vector<int>& scores);
// The same with the lanes forced onto `target` (one of SmithWatermanTargets(),
// else UnknownSimdTarget), the pairs alone too: for tests and benchmarks.
void SmithWatermanScoresOnTarget(const SimdTarget& target, const Sequence& first,
                                 const std::vector<const Sequence*>& seconds, const ScoreMatrix& matrix,
                                 int open, int ext, std::vector<int>& scores);

// SmithWaterman with its lanes forced onto `target` (one of
// SmithWatermanTargets()): for tests and benchmarks that compare them. Throws
// UnknownSimdTarget ("No SmithWaterman kernel for target 1234") for any
// other id.
int SmithWatermanOnTarget(const SimdTarget& target, const Sequence& first, const Sequence& second,
                          const ScoreMatrix& matrix, int open, int ext);

// Best global alignment score, end gaps charged like inner gaps. `cells` is
// resized to exactly m rows of n cells (rows that remain keep their storage)
// and every cell is written: cells[i][j] holds the best scores of alignments
// of first[0..i] with second[0..j] ending in each of the three states; the
// vertical state of row 0, which no alignment can be in, shows -1000000, and
// the horizontal state of column 0 is first[0..i] in one run followed by
// second[0] against a gap, -(2g + i*ext) with g = open + ext. A value outside
// int is stored as the nearest int (INT_MIN or INT_MAX); the returned score is
// exact or throws ScoreOutOfRange. When either sequence is empty the result
// is 0 and `cells` is left empty. Time and memory O(m*n).
int NeedlemanWunsch(const Sequence& first, const Sequence& second, const ScoreMatrix& matrix, int open,
                    int ext, std::vector<std::vector<DynCell<int>>>& cells);

#endif
