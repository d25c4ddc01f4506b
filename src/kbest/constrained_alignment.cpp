#include "kbest/constrained_alignment.h"

#include <algorithm>

void ConstrainedAlignment::Reserve(long cols) {
  forwardScore.assign(static_cast<std::size_t>(cols + 1), 0);
  forwardGap.assign(static_cast<std::size_t>(cols + 1), 0);
  reverseScore.assign(static_cast<std::size_t>(cols + 1), 0);
  reverseGap.assign(static_cast<std::size_t>(cols + 1), 0);
}

long ConstrainedAlignment::Align(const RunInputs& inputs, UsedPairs& usedPairs, EditScript& editScript,
                                 long m, long n) {
  in = &inputs;
  used = &usedPairs;
  script = &editScript;
  const long score = diff(inputs.firstCodes + editScript.Row(), inputs.secondCodes + editScript.Col(), m, n,
                          inputs.gapOpen, inputs.gapOpen);
  in = nullptr;
  used = nullptr;
  script = nullptr;
  return score;
}

// One cell of diff's two halves, forward or mirrored: `c` arrives as the
// previous cell's best and leaves as this one's, `e` is the gap run along the
// row, `u` the diagonal predecessor; `score`/`gap` hold the previous row's
// best and gap run across rows and receive this row's. A used pair leaves
// only the gap values.
inline void ConstrainedAlignment::DiffCell(long& c, long& e, long& u, long& score, long& gap, bool free,
                                           long pairScore) const {
  e = std::max(c - in->gapFirst, e - in->gapExt);
  const long d = std::max(score - in->gapFirst, gap - in->gapExt);
  c = free ? u + pairScore : score - in->gapFirst;
  c = std::max({c, d, e});
  u = score;
  score = c;
  gap = d;
}

long ConstrainedAlignment::diff(const int* a, const int* b, long m, long n, long tb, long te) {
  const long gapOpen = in->gapOpen, gapExt = in->gapExt;
  if (n <= 0) {
    if (m > 0) {
      script->AppendDeletion(m);
      return -in->Gap(m);
    }
    return 0;
  }
  if (m <= 0) {
    script->AppendInsertion(n);
    return -in->Gap(n);
  }
  const long curRow = script->Row(), curCol = script->Col();
  if (m == 1) {
    long best = -(std::min(tb, te) + gapExt + in->Gap(n));
    long bestJ = 0;
    const int* pairRow = (*in->matrix)[a[0]].values.data();
    for (long j = 1; j <= n; ++j) {
      if (!used->IsFree(curRow + 1, curCol + j)) continue;
      const long value = pairRow[b[j - 1]] - (in->Gap(j - 1) + in->Gap(n - j));
      if (value > best) {
        best = value;
        bestJ = j;
      }
    }
    if (bestJ == 0) {
      script->AppendInsertion(n);
      script->AppendDeletion(1);
    } else {
      if (bestJ > 1) script->AppendInsertion(bestJ - 1);
      script->AppendPair();
      used->Mark(script->Row(), script->Col());
      if (bestJ < n) script->AppendInsertion(n - bestJ);
    }
    return best;
  }

  const long mid = m / 2;
  long* const C = forwardScore.data();
  long* const D = forwardGap.data();
  long* const R = reverseScore.data();
  long* const S = reverseGap.data();

  // Forward: best scores of A[1..mid] against every prefix of B.
  C[0] = 0;
  long t = -gapOpen;
  for (long j = 1; j <= n; ++j) {
    t -= gapExt;
    C[j] = t;
    D[j] = t - gapOpen;
  }
  t = -tb;
  for (long i = 1; i <= mid; ++i) {
    long u = C[0];
    t -= gapExt;
    C[0] = t;
    long c = t;
    long e = t - gapOpen;
    const int* pairRow = (*in->matrix)[a[i - 1]].values.data();
    const long row = curRow + i;
    const bool anyUsed = used->AnyInRow(row);
    for (long j = 1; j <= n; ++j)
      DiffCell(c, e, u, C[j], D[j], !anyUsed || used->IsFree(row, curCol + j), pairRow[b[j - 1]]);
  }
  D[0] = C[0];

  // Reverse: best scores of A[mid+1..m] against every suffix of B.
  R[n] = 0;
  t = -gapOpen;
  for (long j = n - 1; j >= 0; --j) {
    t -= gapExt;
    R[j] = t;
    S[j] = t - gapOpen;
  }
  t = -te;
  for (long i = m - 1; i >= mid; --i) {
    long u = R[n];
    t -= gapExt;
    R[n] = t;
    long c = t;
    long e = t - gapOpen;
    const int* pairRow = (*in->matrix)[a[i]].values.data();
    const long row = curRow + i + 1;
    const bool anyUsed = used->AnyInRow(row);
    for (long j = n - 1; j >= 0; --j)
      DiffCell(c, e, u, R[j], S[j], !anyUsed || used->IsFree(row, curCol + j + 1), pairRow[b[j]]);
  }
  S[n] = R[n];

  // Midpoint: where the optimal path crosses from row mid to row mid + 1;
  // type 2 is a deletion run through both rows, whose opening both halves
  // charged.
  long best = C[0] + R[0];
  long midJ = 0;
  int type = 1;
  for (long j = 0; j <= n; ++j) {
    const long value = C[j] + R[j];
    if (value > best || (value == best && C[j] != D[j] && R[j] == S[j])) {
      best = value;
      midJ = j;
    }
  }
  for (long j = n; j >= 0; --j) {
    const long value = D[j] + S[j] + gapOpen;
    if (value > best) {
      best = value;
      midJ = j;
      type = 2;
    }
  }

  // Left part first: the script is written left to right, and its position
  // follows it. A deletion run through the midpoint has been charged its
  // opening: the halves next to it open theirs for nothing.
  if (type == 1) {
    diff(a, b, mid, midJ, tb, gapOpen);
    diff(a + mid, b + midJ, m - mid, n - midJ, gapOpen, te);
  } else {
    diff(a, b, mid - 1, midJ, tb, 0);
    script->AppendDeletion(2);
    diff(a + mid + 1, b + midJ, m - mid - 1, n - midJ, 0, te);
  }
  return best;
}
