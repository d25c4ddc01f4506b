#ifndef VELLICOR_ALIGN_PARTITION_FUNCTION_H
#define VELLICOR_ALIGN_PARTITION_FUNCTION_H

#include <vector>

#include "align/dyn_cell.h"
#include "extended_range/xdouble.h"
#include "seqtools/boltzmann_weight.h"
#include "seqtools/sequence.h"

// The two rows of the partition function's table. Owned by the caller and
// reusable across calls, so that repeated calls at similar lengths allocate
// nothing; its contents are dead data between calls (every cell a call reads
// it has written first). One workspace per concurrent caller.
struct PartitionWorkspace {
  std::vector<DynCell<xdouble>> previous;
  std::vector<DynCell<xdouble>> current;
};

// The vellicor T*ln Z, Z the partition function of all local alignments of
// `first` against `second` at the temperature of `weights`: the sum of
// exp(score/T) over every local alignment, plus 1 for the empty one. Rows run
// over `first` (its codes index the rows of `weights`), columns over `second`
// (the columns), both 0-based. `open` and `ext` are subtracted: a run of L
// gaps costs open + L*ext. A horizontal run (letters of `second` against gaps)
// may directly follow a vertical run, never the reverse, so each pair of
// adjacent gaps counts once: the same alignments as SmithWaterman. For T > 0
// the result is at least the optimal local score.
//
// The result is exactly what the fixed order of xdouble operations in
// partition_function_reference.cpp gives (SwPartitionFunctionReference below).
//
// An empty sequence leaves only the empty alignment: the result is 0. Throws
// Alphabet::MatchError when a sequence's alphabet is not the one of its axis
// of `weights`. A value leaving the range of xdouble ends the process with
// "xdouble: overflow" or "xdouble: underflow" (status 8): for instance
// (open + ext)/T of about 1.34e10 or more.
// Time O(m*n), memory O(n): the two rows of `workspace`.
double SwPartitionFunctionForward(const Sequence& first, const Sequence& second,
                                  const BoltzmannWeight& weights, int open, int ext,
                                  PartitionWorkspace& workspace);

// The same with a workspace of its own, allocated per call.
double SwPartitionFunctionForward(const Sequence& first, const Sequence& second,
                                  const BoltzmannWeight& weights, int open, int ext);

// The same result from the plain kernel: the general xdouble operations in the
// order that defines it, one cell at a time. Slower; the reference the fast
// kernel above is tested against, bit for bit.
double SwPartitionFunctionReference(const Sequence& first, const Sequence& second,
                                    const BoltzmannWeight& weights, int open, int ext);

#endif
