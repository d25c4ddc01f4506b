#ifndef VELLICOR_ALIGN_WORD_WORD_ALIGN_H
#define VELLICOR_ALIGN_WORD_WORD_ALIGN_H

// Ungapped words: runs of consecutive letter pairs along one diagonal,
// (s1[i-t], s2[j-t]) for t = 0..L-1, with minw <= L <= maxw. Row 0 and
// column 0 never belong to a word: the first letter of either sequence is
// never scored. A length L counts when L-1 >= minw-1 in unsigned arithmetic,
// so minw = 0 admits no length at all.

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "align/simd_target.h"
#include "exceptions/exception_base.h"
#include "seqtools/alphabet_vector.h"
#include "seqtools/boltzmann_weight.h"
#include "seqtools/sequence.h"

// Best word score (at least 0); `count` receives the length of the word that
// gave it, the first maximum in the order i, then j, then length, all
// ascending; 0 with count 1 when no counted word scores above 0. A best
// score beyond int (summed exactly in 64 bits) throws ScoreOutOfRange.
// Time O(|s1|·|s2|), whatever the word sizes: prefix sums of the scores along
// each diagonal and a sliding minimum over them; memory O(shorter length).
int WordAlign(const Sequence& s1, const Sequence& s2, const ScoreMatrix& matrix, unsigned minw, unsigned maxw,
              unsigned& count);

// WordAlign in one scalar pass per diagonal, in 64-bit sums, exact for every
// input: what WordAlign runs when its 32-bit lanes cannot hold the sums or
// no SIMD target pays, and the kernel its lanes are tested against.
int WordAlignScalar(const Sequence& s1, const Sequence& s2, const ScoreMatrix& matrix, unsigned minw,
                    unsigned maxw, unsigned& count);

// The same (score, count), from every word summed pair by pair: time
// O(|s1|·|s2|·min(maxw, shorter length)), no workspace. The plain kernel
// WordAlign is tested against.
int WordAlignReference(const Sequence& s1, const Sequence& s2, const ScoreMatrix& matrix, unsigned minw,
                       unsigned maxw, unsigned& count);

// T·ln Z, Z the sum of exp(word score / T) over every counted word, T the
// weights' temperature; no term for the empty alignment. Each word's weight is
// the product w(i, j) · (weight of the word one pair shorter ending at
// (i-1, j-1)), and Z grows in the order i, j, length: that order fixes the
// printed digits. When no word counts (a sequence under two letters, maxw 0,
// minw 0, minw > maxw or longer than every diagonal) Z is 0 and the process
// ends with "log(xdouble): argument must be positive".
// Memory: two rows of |s2| cells of min(maxw, shorter length - 1) values, so
// a word longer than any diagonal costs nothing extra; a workspace beyond
// `wordWorkspaceLimit` bytes throws WorkspaceTooLarge (CheckWordWorkspace)
// before any work.
double WordAlignZExact(const Sequence& s1, const Sequence& s2, const BoltzmannWeight& weights, unsigned minw,
                       unsigned maxw);

// How WordAlignZCertified reached its results: one count per call, added to
// what the caller's object already holds.
struct WordZPaths {
  std::size_t certified = 0;    // the sum in doubles, proved to print as WordAlignZExact
  std::size_t extended = 0;     // the same sum in xdouble (beyond the doubles), proved so too
  std::size_t uncertified = 0;  // the fast sum too close to a printed digit: WordAlignZExact ran
  std::size_t outOfRange = 0;   // weights near the limits of xdouble: WordAlignZExact ran
};

// A value that prints as WordAlignZExact's at 6 significant digits (%g, the
// default of a stream), with the same exceptions at the same inputs
// (WorkspaceTooLarge, "log(xdouble): argument must be positive" when no word
// counts, the xdouble range errors). The words are summed in time
// O(|s1|·|s2|) whatever the word sizes, in doubles (in xdouble when a weight
// or a sum leaves the normal doubles), with a bound on the distance to
// WordAlignZExact's value; when the bound cannot settle the printed digits, or the
// weights come near the limits of xdouble, the result is WordAlignZExact's own.
// The bound and its proof are in doc/certified_word_partition_function.md. Memory
// O(min(|s1|, |s2|)) for the fast sums, but WorkspaceTooLarge is thrown as
// WordAlignZExact throws it, since it may have to run. `paths`, when given, counts
// which way the call went.
double WordAlignZCertified(const Sequence& s1, const Sequence& s2, const BoltzmannWeight& weights,
                           unsigned minw, unsigned maxw, WordZPaths* paths = nullptr);

// WordAlignZCertified with its sum in doubles formed one diagonal at a time
// in scalar code, where the other forms several diagonals in SIMD lanes: the
// same double, the same path, the same result. For tests and benchmarks.
double WordAlignZCertifiedScalar(const Sequence& s1, const Sequence& s2, const BoltzmannWeight& weights,
                                 unsigned minw, unsigned maxw, WordZPaths* paths = nullptr);

// The instruction sets built in that this machine can run the word kernels'
// lanes on, best first; the portable one is always among them.
std::vector<SimdTarget> WordTargets();

// WordAlign and WordAlignZCertified with their lanes forced onto `target`
// (one of WordTargets()): for tests and benchmarks that compare them. Throw
// UnknownSimdTarget ("No word kernel for target 1234") for any other id.
int WordAlignOnTarget(const SimdTarget& target, const Sequence& s1, const Sequence& s2,
                      const ScoreMatrix& matrix, unsigned minw, unsigned maxw, unsigned& count);
double WordAlignZCertifiedOnTarget(const SimdTarget& target, const Sequence& s1, const Sequence& s2,
                                   const BoltzmannWeight& weights, unsigned minw, unsigned maxw,
                                   WordZPaths* paths = nullptr);

constexpr std::size_t wordWorkspaceLimit = std::size_t{8} << 30;  // 8 GiB, a third of a 24 GiB machine

class WorkspaceTooLarge : public ExceptionBase {
 public:
  WorkspaceTooLarge(std::size_t bytes, unsigned maxw);
};

// Throws WorkspaceTooLarge when WordAlignZExact over sequences of these lengths
// would need more than `wordWorkspaceLimit` bytes; callers that run both word
// functions check first, so that neither runs for nothing.
void CheckWordWorkspace(std::size_t firstLength, std::size_t secondLength, unsigned maxw);

#endif
