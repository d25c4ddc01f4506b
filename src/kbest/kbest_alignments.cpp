// K best non-intersecting local alignments in linear space (Huang and Miller).
//
// One forward pass over the whole matrix keeps, for the K best start points
// (the cell before an alignment's first pair), the best score reached from
// that start point, where it was reached and the box of every cell that
// offered it. Every cell carries one value with one point; ties between
// values go to the larger point (row, then column), so the outcome of a
// comparison never depends on its order. The best candidate is rebuilt by
// the linear-space divide and conquer of Myers and Miller inside its own
// rectangle, never pairing two letters already paired by an earlier
// alignment, and its pairs are marked used. A reverse pass over the
// candidate's box, grown upward and leftward while alignments starting in
// the new rows or columns reach into it (and while a live candidate crosses
// it), bounds the cells whose values the new used pairs can change; only
// that region is recomputed forward and its start points offered again.
//
// The order of every comparison, of the candidate list and of its swaps
// fixes which of several equal-scoring alignments is taken, and with it
// every later score: keep it.

#include "kbest/kbest_alignments.h"

#include <algorithm>
#include <limits>
#include <new>
#include <sstream>

#include "exceptions/exception_base.h"

namespace {

const char* const tooManyMessage = "The number of alignments computed is too large";
const char* const outOfMemoryMessage = "Ran out of memory.";

// Positions are 32-bit; the borders and the sentinels one past the ends too.
constexpr std::size_t maxLength = std::numeric_limits<std::int32_t>::max() - 2;

[[noreturn]] void ThrowMessage(std::stringstream& text) {
  ExceptionBase error;
  error.SetMessage(text);
  throw error;
}

[[noreturn]] void ThrowAboveLimit(long long count) {
  std::stringstream text;
  text << "The number of alignments " << count << " is larger than the limit of "
       << KBestAlignments::maxCount;
  ThrowMessage(text);
}

}  // namespace

void KBestAlignments::CheckCount(long long count, std::size_t firstLength, std::size_t secondLength, int open,
                                 int ext) {
  if (count < 0) {
    std::stringstream text;
    text << "The number of alignments must not be negative: " << count;
    ThrowMessage(text);
  }
  // Saturating |first| * |second|: the most aligned pairs, hence alignments.
  const unsigned long long most = std::numeric_limits<unsigned long long>::max();
  const unsigned long long pairs = firstLength == 0 ? 0
                                   : secondLength > most / firstLength
                                       ? most
                                       : static_cast<unsigned long long>(firstLength) * secondLength;
  const bool enoughPairs = static_cast<unsigned long long>(count) <= pairs;
  if (count > 0 && GapsCost(open, ext) && !enoughPairs) throw ExceptionBase(tooManyMessage);
  if (count > maxCount) ThrowAboveLimit(count);
}

void KBestAlignments::AddAlignment(int& slot, AlignSequence<AlignEntry>& record) {
  scoreAligns.push_back({&slot, &record});
}

void KBestAlignments::KBest(const Sequence& first, const Sequence& second, const ScoreMatrix& matrix,
                            int open, int ext) {
  // Releases the records however the run ends.
  struct ReleaseGuard {
    KBestAlignments& engine;
    ~ReleaseGuard() { engine.Release(); }
  } guard{*this};

  const long count = static_cast<long>(scoreAligns.size());
  if (count == 0) return;  // nothing to report: the passes would need a slot
  if (count > maxCount) ThrowAboveLimit(count);
  if (first.Length() > maxLength || second.Length() > maxLength)
    throw ExceptionBase("Sequence too long for the k-best engine");
  try {
    SIM(first, second, matrix, open, ext, count);
  } catch (const std::bad_alloc&) {
    throw ExceptionBase(outOfMemoryMessage);
  }
}

void KBestAlignments::Release() {
  scoreAligns.clear();
  std::vector<std::int32_t>().swap(usedHeads);
  std::vector<UsedPair>().swap(usedNodes);
  std::vector<Candidate>().swap(candidates);
  std::vector<Pair>().swap(alignedPairs);
  firstCodes = secondCodes = nullptr;
  scores = nullptr;
}

// SIM's set-up: every member a run uses starts afresh.
void KBestAlignments::Prepare(const Sequence& first, const Sequence& second, const ScoreMatrix& matrix,
                              int open, int ext, long count) {
  lowest = -1;
  lastFound = -1;
  zeroPenalty = 0;
  rows = static_cast<long>(first.Length());
  cols = static_cast<long>(second.Length());
  firstCodes = first.codes.data();
  secondCodes = second.codes.data();
  scores = &matrix;

  rowScore.assign(cols + 1, ScoredPoint{0, 0, 0});
  rowGapScore.assign(cols + 1, ScoredPoint{0, 0, 0});
  colScore.assign(rows + 1, ScoredPoint{0, 0, 0});
  colGapScore.assign(rows + 1, ScoredPoint{0, 0, 0});
  forwardScore.assign(cols + 1, 0);
  forwardGap.assign(cols + 1, 0);
  reverseScore.assign(cols + 1, 0);
  reverseGap.assign(cols + 1, 0);
  script.assign(rows + cols + 2, 0);
  usedHeads.assign(rows + 1, -1);
  usedNodes.clear();
  usedNodes.reserve(static_cast<std::size_t>(std::min(rows, cols)));

  gapOpen = open;
  gapExt = ext;
  gapFirst = gapOpen + gapExt;

  // Live candidates have distinct start points, at most (M + 1)(N + 1), so
  // a K beyond that needs no more records.
  const long long points = static_cast<long long>(rows + 1) * (cols + 1);
  candidates.assign(static_cast<std::size_t>(std::min<long long>(count, points)),
                    Candidate{0, 0, 0, 0, 0, 0, 0, 0, 0});
  minScore = 0;
  candidateCount = 0;
}

void KBestAlignments::SIM(const Sequence& first, const Sequence& second, const ScoreMatrix& matrix, int open,
                          int ext, long count) {
  Prepare(first, second, matrix, open, ext, count);
  big_pass(count);

  for (long k = 0; k < count; ++k) {
    const long remaining = count - 1 - k;
    if (candidateCount == 0) throw ExceptionBase(tooManyMessage);
    Candidate& cur = findmax();
    ++cur.startRow;
    ++cur.startCol;
    const long startRow = cur.startRow, startCol = cur.startCol;
    const long score = cur.score, endRow = cur.endRow, endCol = cur.endCol;
    regionTop = cur.top;
    regionBottom = cur.bottom;
    regionLeft = cur.left;
    regionRight = cur.right;
    limitRow = endRow - startRow + 1;
    limitCol = endCol - startCol + 1;

    curRow = startRow - 1;
    curCol = startCol - 1;
    scriptEnd = 0;
    lastOp = 0;
    diff(firstCodes + (startRow - 1), secondCodes + (startCol - 1), limitRow, limitCol, gapOpen, gapOpen);
    if (score > std::numeric_limits<int>::max()) throw ScoreOutOfRange(score);
    *scoreAligns[k].score = static_cast<int>(score);
    display(static_cast<int>(k), limitRow, limitCol, startRow, startCol);
    if (remaining == 0) break;

    recompute = false;
    locate();
    if (recompute) small_pass(remaining);
  }
}

// ---------------------------------------------------------------------------
// The cell step and the candidate list

void KBestAlignments::TakeBetter(ScoredPoint& kept, const ScoredPoint& offered) {
  if (kept.score < offered.score) {
    kept = offered;
  } else if (kept.score == offered.score) {
    if (kept.row < offered.row) {
      kept.row = offered.row;
      kept.col = offered.col;
    } else if (kept.row == offered.row && kept.col < offered.col) {
      kept.col = offered.col;
    }
  }
}

// c: the previous cell on the line, becomes this cell's best; f: the gap run
// along the line; p: the diagonal predecessor; d: receives the gap run across
// lines; lineScore/lineGap: the line vectors at this cell's index.
inline void KBestAlignments::StepCell(ScoredPoint& c, ScoredPoint& f, ScoredPoint& p, ScoredPoint& d,
                                      ScoredPoint& lineScore, ScoredPoint& lineGap, bool free, long pairScore,
                                      long i, long j) const {
  f.score -= gapExt;
  c.score -= gapFirst;
  TakeBetter(f, c);
  ScoredPoint across = lineScore;
  across.score -= gapFirst;
  d = lineGap;
  d.score -= gapExt;
  TakeBetter(d, across);
  const long diagonal = free ? p.score + pairScore : 0;
  if (diagonal <= 0)
    c = ScoredPoint{0, static_cast<std::int32_t>(i), static_cast<std::int32_t>(j)};
  else
    c = ScoredPoint{diagonal, p.row, p.col};
  TakeBetter(c, d);
  TakeBetter(c, f);
  p = lineScore;
  lineScore = c;
  lineGap = d;
}

bool KBestAlignments::IsFree(long row, long col) const {
  for (std::int32_t node = usedHeads[row]; node >= 0; node = usedNodes[node].next)
    if (usedNodes[node].col == col) return false;
  return true;
}

void KBestAlignments::MarkUsed(long row, long col) {
  if (usedNodes.size() >= static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
    throw ExceptionBase(outOfMemoryMessage);
  usedNodes.push_back(UsedPair{static_cast<std::int32_t>(col), usedHeads[row]});
  usedHeads[row] = static_cast<std::int32_t>(usedNodes.size() - 1);
}

long KBestAlignments::PairScore(long row, long col) const {
  return (*scores)[firstCodes[row - 1]][secondCodes[col - 1]];
}

// Forward sweep of rows top+1..bottom, columns left+1..right, with row `top`
// and column `left` as zero borders; offers every cell above minScore.
void KBestAlignments::ForwardPass(long top, long left, long bottom, long right, long capacity) {
  const auto topRow = static_cast<std::int32_t>(top);
  for (long j = left + 1; j <= right; ++j) {
    rowScore[j] = ScoredPoint{0, topRow, static_cast<std::int32_t>(j)};
    rowGapScore[j] = ScoredPoint{-gapOpen, topRow, static_cast<std::int32_t>(j)};
  }
  const auto leftCol = static_cast<std::int32_t>(left);
  for (long i = top + 1; i <= bottom; ++i) {
    const auto row = static_cast<std::int32_t>(i);
    ScoredPoint c{0, row, leftCol}, f{-gapOpen, row, leftCol}, p{0, row - 1, leftCol}, d{};
    const int* pairRow = (*scores)[firstCodes[i - 1]].values.data();
    const bool anyUsed = usedHeads[i] >= 0;
    for (long j = left + 1; j <= right; ++j) {
      const bool free = !anyUsed || IsFree(i, j);
      StepCell(c, f, p, d, rowScore[j], rowGapScore[j], free, pairRow[secondCodes[j - 1]], i, j);
      if (c.score > minScore) minScore = addnode(c.score, c.row, c.col, i, j, capacity, minScore);
    }
  }
}

void KBestAlignments::big_pass(long capacity) { ForwardPass(0, 0, rows, cols, capacity); }

long KBestAlignments::addnode(long score, long startRow, long startCol, long endRow, long endCol,
                              long capacity, long threshold) {
  // lastFound is consulted only while it is live: right after findmax has
  // emptied the list it names the record just reported, and an update of
  // that record would be lost.
  long found = -1;
  if (lastFound >= 0 && lastFound < candidateCount && candidates[lastFound].startRow == startRow &&
      candidates[lastFound].startCol == startCol) {
    found = lastFound;
  } else {
    for (long entry = 0; entry < candidateCount; ++entry) {
      if (candidates[entry].startRow == startRow && candidates[entry].startCol == startCol) {
        found = entry;
        break;
      }
    }
  }
  const auto endRow32 = static_cast<std::int32_t>(endRow);
  const auto endCol32 = static_cast<std::int32_t>(endCol);
  if (found >= 0) {
    lastFound = found;
    Candidate& record = candidates[found];
    if (record.score < score) {
      record.score = score;
      record.endRow = endRow32;
      record.endCol = endCol32;
    }
    record.top = std::min(record.top, endRow32);
    record.bottom = std::max(record.bottom, endRow32);
    record.left = std::min(record.left, endCol32);
    record.right = std::max(record.right, endCol32);
  } else {
    const long entry = candidateCount == capacity ? lowest : candidateCount++;
    candidates[entry] = Candidate{score,
                                  static_cast<std::int32_t>(startRow),
                                  static_cast<std::int32_t>(startCol),
                                  endRow32,
                                  endCol32,
                                  endRow32,
                                  endRow32,
                                  endCol32,
                                  endCol32};
    lastFound = entry;
  }
  if (candidateCount == capacity) {
    if (lowest < 0 || lowest == lastFound) {
      lowest = 0;
      for (long entry = 1; entry < candidateCount; ++entry)
        if (candidates[entry].score < candidates[lowest].score) lowest = entry;
    }
    return candidates[lowest].score;
  }
  return threshold;
}

KBestAlignments::Candidate& KBestAlignments::findmax() {
  long best = 0;
  for (long entry = 1; entry < candidateCount; ++entry)
    if (candidates[entry].score > candidates[best].score) best = entry;
  --candidateCount;
  const bool wasLowest = best == lowest;
  // The chosen record goes just past the live part, where the next new start
  // point reuses it; the record it trades places with keeps its identity.
  if (best != candidateCount) {
    std::swap(candidates[best], candidates[candidateCount]);
    if (lowest == candidateCount) lowest = best;
  }
  lastFound = 0;
  if (wasLowest) lowest = 0;
  return candidates[candidateCount];
}

// ---------------------------------------------------------------------------
// Constrained traceback and the alignment record

void KBestAlignments::AppendPair() {
  script[scriptEnd++] = 0;
  lastOp = 0;
}

void KBestAlignments::AppendDeletion(long length) {
  if (lastOp < 0) {
    script[scriptEnd - 1] -= length;
    lastOp = script[scriptEnd - 1];
  } else {
    script[scriptEnd++] = -length;
    lastOp = -length;
  }
  curRow += length;
}

// An insertion after a deletion is written before it, so that runs of
// deletions stay mergeable; lastOp keeps the deletion.
void KBestAlignments::AppendInsertion(long length) {
  if (lastOp < 0) {
    script[scriptEnd - 1] = length;
    script[scriptEnd++] = lastOp;
  } else {
    script[scriptEnd++] = length;
    lastOp = length;
  }
  curCol += length;
}

// One cell of diff's two halves, forward or mirrored: `c` arrives as the
// previous cell's best and leaves as this one's, `e` is the gap run along the
// row, `u` the diagonal predecessor; `score`/`gap` hold the previous row's
// best and gap run across rows and receive this row's. A used pair leaves
// only the gap values.
inline void KBestAlignments::DiffCell(long& c, long& e, long& u, long& score, long& gap, bool free,
                                      long pairScore) const {
  e = std::max(c - gapFirst, e - gapExt);
  const long d = std::max(score - gapFirst, gap - gapExt);
  c = free ? u + pairScore : score - gapFirst;
  c = std::max({c, d, e});
  u = score;
  score = c;
  gap = d;
}

long KBestAlignments::diff(const int* a, const int* b, long m, long n, long tb, long te) {
  if (n <= 0) {
    if (m > 0) {
      AppendDeletion(m);
      return -Gap(m);
    }
    return 0;
  }
  if (m <= 0) {
    AppendInsertion(n);
    return -Gap(n);
  }
  if (m == 1) {
    long best = -(std::min(tb, te) + gapExt + Gap(n));
    long bestJ = 0;
    const int* pairRow = (*scores)[a[0]].values.data();
    for (long j = 1; j <= n; ++j) {
      if (!IsFree(curRow + 1, curCol + j)) continue;
      const long value = pairRow[b[j - 1]] - (Gap(j - 1) + Gap(n - j));
      if (value > best) {
        best = value;
        bestJ = j;
      }
    }
    if (bestJ == 0) {
      AppendInsertion(n);
      AppendDeletion(1);
    } else {
      if (bestJ > 1) AppendInsertion(bestJ - 1);
      AppendPair();
      ++curRow;
      ++curCol;
      MarkUsed(curRow, curCol);
      if (bestJ < n) AppendInsertion(n - bestJ);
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
    const int* pairRow = (*scores)[a[i - 1]].values.data();
    const long row = curRow + i;
    const bool anyUsed = usedHeads[row] >= 0;
    for (long j = 1; j <= n; ++j)
      DiffCell(c, e, u, C[j], D[j], !anyUsed || IsFree(row, curCol + j), pairRow[b[j - 1]]);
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
    const int* pairRow = (*scores)[a[i]].values.data();
    const long row = curRow + i + 1;
    const bool anyUsed = usedHeads[row] >= 0;
    for (long j = n - 1; j >= 0; --j)
      DiffCell(c, e, u, R[j], S[j], !anyUsed || IsFree(row, curCol + j + 1), pairRow[b[j]]);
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

  // Left part first: the script is written left to right, and curRow and
  // curCol follow it.
  if (type == 1) {
    diff(a, b, mid, midJ, tb, gapOpen);
    diff(a + mid, b + midJ, m - mid, n - midJ, gapOpen, te);
  } else {
    diff(a, b, mid - 1, midJ, tb, zeroPenalty);
    AppendDeletion(2);
    diff(a + mid + 1, b + midJ, m - mid - 1, n - midJ, zeroPenalty, te);
  }
  return best;
}

int KBestAlignments::display(int k, long m, long n, long startRow, long startCol) {
  // The script yields the pairs in ascending order, each row and column once,
  // so a sorted vector serves as the ordered set of pairs.
  alignedPairs.clear();
  long i = 0, j = 0;
  for (long at = 0; (i < m || j < n) && at < scriptEnd;) {
    if (i < m && j < n && script[at] == 0) {
      alignedPairs.push_back(Pair{startRow - 1 + i, startCol - 1 + j});
      ++i;
      ++j;
      ++at;
    } else {
      const long op = script[at++];
      if (op <= 0)
        i -= op;
      else
        j += op;
    }
  }

  AlignSequence<AlignEntry>& record = *scoreAligns[k].align;
  record.Clear();
  if (alignedPairs.empty()) return 0;
  // From the end toward the start; between two pairs the letters of the
  // second sequence come before those of the first.
  auto entry = [](long first, long second) {
    return AlignEntry{static_cast<std::int32_t>(first), static_cast<std::int32_t>(second), 0.0};
  };
  const Pair* later = &alignedPairs.back();
  record.Append(entry(later->first, later->second));
  for (auto pair = alignedPairs.rbegin() + 1; pair != alignedPairs.rend(); ++pair) {
    for (long q = later->second - 1; q > pair->second; --q) record.Append(entry(-1, q));
    for (long q = later->first - 1; q > pair->first; --q) record.Append(entry(q, -1));
    record.Append(entry(pair->first, pair->second));
    later = &*pair;
  }
  return 0;
}

// ---------------------------------------------------------------------------
// Region recomputation

// One line of a reverse pass, x = from down to to: a row swept right to left
// or a column swept bottom to top. `lineScore`/`lineGap` hold the line before
// it; `edge` is the point outside the region where the line starts and
// `corner` the diagonal predecessor of its first cell; `cellAt`(x) gives the
// cell's row, column, freeness and pair score. The line's end goes to
// `crossScore`/`crossGap`, the vectors of the other direction. Sets `reaches`
// when a cell's point passes the corner and returns whether the last cell's
// does.
template <typename CellAt>
bool KBestAlignments::ReverseLine(long from, long to, ScoredPoint edge, ScoredPoint corner,
                                  std::vector<ScoredPoint>& lineScore, std::vector<ScoredPoint>& lineGap,
                                  ScoredPoint& crossScore, ScoredPoint& crossGap, CellAt cellAt,
                                  bool& reaches) {
  ScoredPoint c = edge, f{-gapOpen, edge.row, edge.col}, p = corner, d{};
  bool any = false;
  for (long x = from; x >= to; --x) {
    const LineCell cell = cellAt(x);
    StepCell(c, f, p, d, lineScore[x], lineGap[x], cell.free, cell.pairScore, cell.row, cell.col);
    if (c.score > minScore) recompute = true;
    any = any || Passes(c) || Passes(d) || Passes(f);
  }
  crossScore = c;
  crossGap = f;
  if (any) reaches = true;
  return Passes(c) || Passes(d) || Passes(f);
}

// Row `row` of the region, right to left; the row vectors hold the row below.
bool KBestAlignments::ReverseRow(long row, bool& reaches) {
  const auto i32 = static_cast<std::int32_t>(row);
  const auto outside = static_cast<std::int32_t>(regionRight + 1);
  const int* pairRow = (*scores)[firstCodes[row - 1]].values.data();
  const bool anyUsed = usedHeads[row] >= 0;
  return ReverseLine(
      regionRight, regionLeft, ScoredPoint{0, i32, outside}, ScoredPoint{0, i32 + 1, outside}, rowScore,
      rowGapScore, colScore[row], colGapScore[row],
      [&](long j) {
        return LineCell{row, j, !anyUsed || IsFree(row, j), pairRow[secondCodes[j - 1]]};
      },
      reaches);
}

// Column `col` of the region, bottom to top; the column vectors hold the
// column to its right.
bool KBestAlignments::ReverseColumn(long col, bool& reaches) {
  const auto j32 = static_cast<std::int32_t>(col);
  const auto outside = static_cast<std::int32_t>(regionBottom + 1);
  return ReverseLine(
      regionBottom, regionTop, ScoredPoint{0, outside, j32}, ScoredPoint{0, outside, j32 + 1}, colScore,
      colGapScore, rowScore[col], rowGapScore[col],
      [&](long i) {
        return LineCell{i, col, IsFree(i, col), PairScore(i, col)};
      },
      reaches);
}

void KBestAlignments::locate() {
  for (long j = regionRight; j >= regionLeft; --j) {
    const auto j32 = static_cast<std::int32_t>(j);
    const auto below = static_cast<std::int32_t>(regionBottom + 1);
    rowScore[j] = ScoredPoint{0, below, j32};
    rowGapScore[j] = ScoredPoint{-gapOpen, below, j32};
  }
  bool ignored = false;
  for (long i = regionBottom; i >= regionTop; --i) ReverseRow(i, ignored);

  // Grow while an alignment that begins in the new row or column ends past
  // the corner (limitRow, limitCol).
  limitRow = regionTop;
  limitCol = regionLeft;
  for (;;) {
    bool rowFlag = true, colFlag = true;
    while ((rowFlag && regionTop > 1) || (colFlag && regionLeft > 1)) {
      if (rowFlag && regionTop > 1) {
        rowFlag = false;
        --regionTop;
        if (ReverseRow(regionTop, rowFlag)) colFlag = true;
      }
      if (colFlag && regionLeft > 1) {
        colFlag = false;
        --regionLeft;
        if (ReverseColumn(regionLeft, colFlag)) rowFlag = true;
      }
    }
    if (regionTop == 1 && regionLeft == 1) break;
    if (no_cross() == 1) break;
  }
  --regionTop;
  --regionLeft;
}

long KBestAlignments::no_cross() {
  for (long entry = 0; entry < candidateCount; ++entry) {
    const Candidate& candidate = candidates[entry];
    if (candidate.startRow <= regionBottom && candidate.startCol <= regionRight &&
        candidate.bottom >= regionTop - 1 && candidate.right >= regionLeft - 1 &&
        (candidate.startRow < limitRow || candidate.startCol < limitCol)) {
      limitRow = std::min<long>(limitRow, candidate.startRow);
      limitCol = std::min<long>(limitCol, candidate.startCol);
      recompute = true;
      return 0;
    }
  }
  return 1;
}

void KBestAlignments::small_pass(long capacity) {
  ForwardPass(regionTop, regionLeft, regionBottom, regionRight, capacity);
}
