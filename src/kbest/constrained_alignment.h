#ifndef VELLICOR_KBEST_CONSTRAINED_ALIGNMENT_H
#define VELLICOR_KBEST_CONSTRAINED_ALIGNMENT_H

// An optimal global alignment of a rectangle of the two sequences that pairs
// no letters already paired, in linear space: the divide and conquer of
// Myers and Miller. Its pairs are appended to an edit script and marked used.
// Owns its four rows (forward and reverse scores and gap runs); one object
// per thread.

#include <vector>

#include "kbest/edit_script.h"
#include "kbest/run_inputs.h"
#include "kbest/used_pairs.h"

class ConstrainedAlignment {
 public:
  // Rows for rectangles up to `cols` columns wide.
  void Reserve(long cols);

  // Aligns rows script.Row()+1 .. +m against columns script.Col()+1 .. +n
  // (1-based, inside the inputs; n <= the Reserve width), a deletion run at
  // either end paying its opening. Appends the alignment to `script`, marks
  // its pairs in `used` and returns its score.
  long Align(const RunInputs& inputs, UsedPairs& used, EditScript& script, long m, long n);

 private:
  // A[1..m] against B[1..n], a[0] = A[1], b[0] = B[1]; tb / te: the cost of
  // opening a deletion run at the first / last row.
  long diff(const int* a, const int* b, long m, long n, long tb, long te);
  void DiffCell(long& c, long& e, long& u, long& score, long& gap, bool free, long pairScore) const;

  std::vector<long> forwardScore, forwardGap, reverseScore, reverseGap;
  // The call's arguments, valid during Align only.
  const RunInputs* in = nullptr;
  UsedPairs* used = nullptr;
  EditScript* script = nullptr;
};

#endif
