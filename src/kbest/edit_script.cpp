/*
 * Builds a run-length list of operations and replays it into alignment columns. Start sets the
 * position, the Append calls extend the list and advance that position together, and WriteRecord
 * reads the list without changing it.
 */
#include "kbest/edit_script.h"

#include <cstdint>

void EditScript::Reserve(long rows, long cols) { ops.reserve(static_cast<std::size_t>(rows + cols + 2)); }

void EditScript::Start(long startRow, long startCol) {
  ops.clear();
  lastOp = 0;
  row = startRow;
  col = startCol;
}

void EditScript::AppendPair() {
  ops.push_back(0);
  lastOp = 0;
  ++row;
  ++col;
}

void EditScript::AppendDeletion(long length) {
  // A negative lastOp means the back of ops is that deletion, so -2 followed by 3 more deletions
  // becomes -5.
  if (lastOp < 0) {
    ops.back() -= length;
    lastOp = ops.back();
  } else {
    ops.push_back(-length);
    lastOp = -length;
  }
  row += length;
}

// lastOp keeps the deletion an insertion moves in front of.
void EditScript::AppendInsertion(long length) {
  if (lastOp < 0) {
    // With -2 at the back, an insertion of 3 gives 3, -2; lastOp still matches the back, so one
    // more deletion makes it -3.
    ops.back() = length;
    ops.push_back(lastOp);
  } else {
    ops.push_back(length);
    lastOp = length;
  }
  col += length;
}

void EditScript::WriteRecord(long m, long n, long startRow, long startCol,
                             AlignSequence<AlignEntry>& record) {
  // The script yields the pairs in ascending order, each row and column once,
  // so a sorted vector serves as the ordered set of pairs.
  alignedPairs.clear();
  long i = 0, j = 0;
  const long end = static_cast<long>(ops.size());
  for (long at = 0; (i < m || j < n) && at < end;) {
    if (i < m && j < n && ops[at] == 0) {
      alignedPairs.push_back(Pair{startRow - 1 + i, startCol - 1 + j});
      ++i;
      ++j;
      ++at;
    } else {
      const long op = ops[at++];
      if (op <= 0)
        i -= op;
      else
        j += op;
    }
  }

  record.Clear();
  if (alignedPairs.empty()) return;
  auto entry = [](long first, long second) {
    return AlignEntry{static_cast<std::int32_t>(first), static_cast<std::int32_t>(second), 0.0};
  };
  // Writing starts at the last pair and stops at the first, so gaps outside them never reach the
  // record.
  const Pair* later = &alignedPairs.back();
  record.Append(entry(later->first, later->second));
  for (auto pair = alignedPairs.rbegin() + 1; pair != alignedPairs.rend(); ++pair) {
    // For pairs (4, 4) and (7, 6) the loops write (-1, 5), then (6, -1) and (5, -1), before (4, 4)
    // follows.
    for (long q = later->second - 1; q > pair->second; --q) record.Append(entry(-1, q));
    for (long q = later->first - 1; q > pair->first; --q) record.Append(entry(q, -1));
    record.Append(entry(pair->first, pair->second));
    later = &*pair;
  }
}

void EditScript::Release() { std::vector<Pair>().swap(alignedPairs); }
