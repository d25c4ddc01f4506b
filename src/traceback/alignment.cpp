// The alignment is found in three steps, each in memory linear in the lengths.
//
// 1. A pass of the local program over the whole table finds the best score
//    and its end E, the first best pair in row-major order.
// 2. A pass backwards from E computes, for every state, the best score from
//    it to E (the local program of the reversed sequences, with the gap order
//    mirrored). Rows are scanned from E's row up, columns from E's column
//    left, so the first pair whose score to E is the best is the start S the
//    tie rule wants, and the pass stops there.
// 3. Between S and E the alignment is the path of a program from S alone (no
//    restarts), and the tie rule's traceback from E; it is recovered by
//    halving. In a box from a source state to a target state, one pass from
//    the source labels every state of the middle row with itself and every
//    state below it with the label of the predecessor the traceback takes; the
//    target's label is the last state of the path in the middle row. The
//    traceback's two parts are again the tie rule's tracebacks in the two
//    smaller boxes, with that state as the target of the upper box and the
//    source of the lower one: a predecessor the traceback refuses in the big
//    box scores no better in the lower one (its paths from the crossing are
//    paths from the source too), and the one it takes keeps its score. So
//    both are solved the same way. A box with few rows or few cells is solved
//    with a table of one step byte per cell and a plain traceback.
//
// States, as in SmithWaterman: `match` ends with first[i] paired with
// second[j]; `vertical` ends with first[i] against a gap (entered from above);
// `horizontal` ends with second[j] against a gap (entered from the left, also
// from `vertical`). Ties between predecessors go to match, then vertical, then
// horizontal: comparisons are strict and candidates are tried in that order.
// Every row has a border cell in front (index 0) whose states are
// impossible, so the first column needs no branch; the cells they feed stay
// far below any real score.

#include "traceback/alignment.h"

#include <algorithm>
#include <cstddef>
#include <limits>
#include <string>
#include <utility>

namespace {

using Score = std::int64_t;
using Cell = AlignmentWorkspace::Cell64;
using Labels = AlignmentWorkspace::Labels;

// Below the score of every alignment under any int penalties, and far enough
// from the end of the range that subtracting penalties cannot wrap.
constexpr Score impossible = -(Score{1} << 62);

enum State : int { matchState = 0, verticalState = 1, horizontalState = 2 };

// A state of one cell: the nodes the path runs through.
struct Node {
  std::int64_t row, column;
  int state;
};

bool operator==(const Node& a, const Node& b) {
  return a.row == b.row && a.column == b.column && a.state == b.state;
}

struct Choice {
  Score value;
  int from;
};

// The first of the largest, in argument order.
inline Choice Best(Score a, Score b) { return b > a ? Choice{b, 1} : Choice{a, 0}; }
inline Choice Best(Score a, Score b, Score c) {
  Choice best = Best(a, b);
  if (c > best.value) best = {c, 2};
  return best;
}

// diag = (i-1, j-1), up = (i-1, j), left = (i, j-1); firstGap = open + ext.
inline Choice MatchFrom(const Cell& diag, Score pair) {
  Choice choice = Best(diag.match, diag.vertical, diag.horizontal);
  choice.value += pair;
  return choice;
}
inline Choice VerticalFrom(const Cell& up, Score firstGap, Score ext) {
  return Best(up.match - firstGap, up.vertical - ext);  // no horizontal term
}
inline Choice HorizontalFrom(const Cell& left, Score firstGap, Score ext) {
  return Best(left.match - firstGap, left.vertical - firstGap, left.horizontal - ext);
}

inline std::int32_t LabelOf(const Labels& labels, int state) {
  return state == matchState ? labels.match : state == verticalState ? labels.vertical : labels.horizontal;
}

struct Problem {
  const Sequence& first;
  const Sequence& second;
  const ScoreMatrix& matrix;
  Score firstGap, ext;
  AlignmentWorkspace& workspace;
};

// Step 1: the best score and the first pair in row-major order reaching it.
Score BestLocalEnd(const Problem& problem, Node& end) {
  const std::size_t m = problem.first.Length(), n = problem.second.Length();
  AlignmentWorkspace& work = problem.workspace;
  work.previous.assign(n + 1, Cell{impossible, impossible, impossible});
  work.current.assign(n + 1, Cell{impossible, impossible, impossible});
  const Score firstGap = problem.firstGap, ext = problem.ext;
  const int* __restrict column = problem.second.codes.data();

  Score best = 0;
  std::size_t bestRow = 0, bestColumn = 0;
  for (std::size_t i = 0; i < m; ++i) {
    const int* __restrict pairScore = problem.matrix[problem.first.codes[i]].values.data();
    const Cell* __restrict up = work.previous.data();
    Cell* __restrict cell = work.current.data();
    for (std::size_t j = 1; j <= n; ++j) {
      const Cell& diag = up[j - 1];
      cell[j].match =
          pairScore[column[j - 1]] + std::max({Score{0}, diag.match, diag.vertical, diag.horizontal});
      cell[j].vertical = std::max(up[j].match - firstGap, up[j].vertical - ext);
      cell[j].horizontal = std::max(
          {cell[j - 1].match - firstGap, cell[j - 1].vertical - firstGap, cell[j - 1].horizontal - ext});
      if (cell[j].match > best) {
        best = cell[j].match;
        bestRow = i;
        bestColumn = j - 1;
      }
    }
    std::swap(work.previous, work.current);
  }
  end = {static_cast<std::int64_t>(bestRow), static_cast<std::int64_t>(bestColumn), matchState};
  return best;
}

// Step 2: the start of the alignment the tie rule picks among those scoring
// `best` and ending at `end`. Row i holds the scores from each state of row i
// to `end`, the state's own gap opening left out (it depends on the column
// before): index j holds column j - 1, index 0 is unused, and the cell after
// the last column is the border.
Node LatestStart(const Problem& problem, const Node& end, Score best) {
  const auto width = static_cast<std::size_t>(end.column + 1);
  AlignmentWorkspace& work = problem.workspace;
  work.previous.assign(width + 2, Cell{impossible, impossible, impossible});
  work.current.assign(width + 2, Cell{impossible, impossible, impossible});
  const Score firstGap = problem.firstGap, ext = problem.ext, open = firstGap - ext;
  const int* __restrict column = problem.second.codes.data();

  for (std::int64_t i = end.row; i >= 0; --i) {
    const int* __restrict pairScore =
        problem.matrix[problem.first.codes[static_cast<std::size_t>(i)]].values.data();
    const Cell* __restrict down = work.previous.data();  // row i + 1
    Cell* __restrict cell = work.current.data();
    std::size_t j = width;
    if (i == end.row) {  // the end pair: nothing follows it
      cell[j] = {pairScore[column[j - 1]], impossible, impossible};
      if (cell[j].match == best) return {i, end.column, matchState};
      --j;
    }
    for (; j >= 1; --j) {
      const Cell& diag = down[j + 1];
      const Cell& right = cell[j + 1];
      const Score next = diag.match;
      cell[j].match =
          pairScore[column[j - 1]] + std::max({next, down[j].vertical - open, right.horizontal - open});
      cell[j].vertical = std::max({next, down[j].vertical, right.horizontal - open}) - ext;
      cell[j].horizontal = std::max(next, right.horizontal) - ext;  // no vertical after horizontal
      if (cell[j].match == best) return {i, static_cast<std::int64_t>(j - 1), matchState};
    }
    std::swap(work.previous, work.current);
  }
  return end;  // not reached: the end's own alignment scores `best`
}

// How a pass over a box treats labels.
enum class LabelMode { none, self, carry };

// One row of a pass over a box: `up` and `cell` hold the box's columns at
// index 1..width, index 0 the border. The first row of the box has an
// impossible `up`; the source cell is set by the caller afterwards.
template <LabelMode kLabels, bool kSteps>
void BoxRow(const int* __restrict pairScore, const int* __restrict column, std::size_t width,
            const Cell* __restrict up, Cell* __restrict cell, const Labels* __restrict upLabels,
            Labels* __restrict labels, unsigned char* __restrict steps, Score firstGap, Score ext) {
  for (std::size_t j = 1; j <= width; ++j) {
    const Choice match = MatchFrom(up[j - 1], pairScore[column[j - 1]]);
    const Choice vertical = VerticalFrom(up[j], firstGap, ext);
    const Choice horizontal = HorizontalFrom(cell[j - 1], firstGap, ext);
    cell[j] = {match.value, vertical.value, horizontal.value};
    if (kSteps)
      steps[j - 1] = static_cast<unsigned char>(match.from | vertical.from << 2 | horizontal.from << 4);
    if (kLabels == LabelMode::self) {
      const auto here = static_cast<std::int32_t>(j - 1) * 3;  // below 2^31: widths are below 2^29
      labels[j] = {here + matchState, here + verticalState, here + horizontalState};
    } else if (kLabels == LabelMode::carry) {
      labels[j] = {LabelOf(upLabels[j - 1], match.from), LabelOf(upLabels[j], vertical.from),
                   LabelOf(labels[j - 1], horizontal.from)};
    }
  }
}

// One pass over the box from `source` (value 0) to the row of `target`. With
// labels, the states of row `labelRow` are labelled with themselves
// (column * 3 + state, the column counted from the box's first) and later
// rows carry their traceback predecessor's label; returns the target's label.
// With `kSteps`, writes the step byte of every cell (the predecessor state of
// match in bits 0-1, vertical 2-3, horizontal 4-5) to workspace.steps, row by
// row.
template <bool kLabel, bool kSteps>
std::int64_t BoxPass(const Problem& problem, const Node& source, const Node& target, std::int64_t labelRow) {
  const auto width = static_cast<std::size_t>(target.column - source.column + 1);
  AlignmentWorkspace& work = problem.workspace;
  work.previous.assign(width + 1, Cell{impossible, impossible, impossible});
  work.current.assign(width + 1, Cell{impossible, impossible, impossible});
  if (kLabel) {
    work.previousLabels.assign(width + 1, Labels{0, 0, 0});
    work.currentLabels.assign(width + 1, Labels{0, 0, 0});
  }
  const Score firstGap = problem.firstGap, ext = problem.ext;
  const int* column = problem.second.codes.data() + source.column;
  unsigned char* steps = kSteps ? work.steps.data() : nullptr;

  for (std::int64_t i = source.row; i <= target.row; ++i) {
    const int* pairScore = problem.matrix[problem.first.codes[static_cast<std::size_t>(i)]].values.data();
    Cell* cell = work.current.data();
    Labels* labels = work.currentLabels.data();
    const Labels* upLabels = work.previousLabels.data();
    if (!kLabel || i < labelRow) {
      BoxRow<LabelMode::none, kSteps>(pairScore, column, width, work.previous.data(), cell, upLabels, labels,
                                      steps, firstGap, ext);
    } else if (i == labelRow) {
      BoxRow<LabelMode::self, kSteps>(pairScore, column, width, work.previous.data(), cell, upLabels, labels,
                                      steps, firstGap, ext);
    } else {
      BoxRow<LabelMode::carry, kSteps>(pairScore, column, width, work.previous.data(), cell, upLabels, labels,
                                       steps, firstGap, ext);
    }
    if (i == source.row) {
      // Only the source is reachable in the first cell; the row's other
      // horizontal states are recomputed from it.
      cell[1] = {impossible, impossible, impossible};
      if (source.state == matchState) cell[1].match = 0;
      if (source.state == verticalState) cell[1].vertical = 0;
      if (source.state == horizontalState) cell[1].horizontal = 0;
      for (std::size_t j = 2; j <= width; ++j) {
        const Choice horizontal = HorizontalFrom(cell[j - 1], firstGap, ext);
        cell[j].horizontal = horizontal.value;
        if (kSteps) steps[j - 1] = static_cast<unsigned char>((steps[j - 1] & 0x0f) | horizontal.from << 4);
        if (kLabel && i > labelRow) labels[j].horizontal = LabelOf(labels[j - 1], horizontal.from);
      }
    }
    if (kSteps) steps += width;
    std::swap(work.previous, work.current);
    if (kLabel) std::swap(work.previousLabels, work.currentLabels);
  }
  if (!kLabel) return 0;
  return LabelOf(work.previousLabels[static_cast<std::size_t>(target.column - source.column) + 1],
                 target.state);
}

AlignedColumn ColumnOf(const Node& node) {
  const auto row = static_cast<std::int32_t>(node.row), column = static_cast<std::int32_t>(node.column);
  if (node.state == matchState) return {row, column};
  if (node.state == verticalState) return {row, -1};
  return {-1, column};
}

// Appends the nodes after `source` up to and including `target`, as columns.
void TableTraceback(const Problem& problem, const Node& source, const Node& target,
                    std::vector<AlignedColumn>& out) {
  const std::size_t width = static_cast<std::size_t>(target.column - source.column + 1);
  const std::size_t rows = static_cast<std::size_t>(target.row - source.row + 1);
  problem.workspace.steps.resize(rows * width);
  BoxPass<false, true>(problem, source, target, 0);
  const std::size_t firstNew = out.size();
  Node node = target;
  while (!(node == source)) {
    out.push_back(ColumnOf(node));
    const unsigned char step =
        problem.workspace.steps[static_cast<std::size_t>(node.row - source.row) * width +
                                static_cast<std::size_t>(node.column - source.column)];
    const int from = (step >> (2 * node.state)) & 3;
    if (node.state == matchState) {
      node = {node.row - 1, node.column - 1, from};
    } else if (node.state == verticalState) {
      node = {node.row - 1, node.column, from};
    } else {
      node = {node.row, node.column - 1, from};
    }
  }
  std::reverse(out.begin() + static_cast<std::ptrdiff_t>(firstNew), out.end());
}

// Appends the nodes of the tie rule's path after `source` up to `target`.
void PathBetween(const Problem& problem, const Node& source, const Node& target,
                 std::vector<AlignedColumn>& out) {
  if (source == target) return;
  const auto rows = static_cast<std::size_t>(target.row - source.row + 1);
  const auto width = static_cast<std::size_t>(target.column - source.column + 1);
  if (rows <= 2 || rows * width <= problem.workspace.tableCells) {
    TableTraceback(problem, source, target, out);
    return;
  }
  const std::int64_t middle = source.row + (target.row - source.row) / 2;  // source.row < middle < target.row
  const std::int64_t label = BoxPass<true, false>(problem, source, target, middle);
  const Node crossing = {middle, source.column + label / 3, static_cast<int>(label % 3)};
  PathBetween(problem, source, crossing, out);
  PathBetween(problem, crossing, target, out);
}

}  // namespace

SequenceTooLong::SequenceTooLong(std::size_t length)
    : ExceptionBase("Sequence of " + std::to_string(length) + " letters is too long to align"),
      letters(length) {}

Alignment OptimalLocalAlignment(const Sequence& first, const Sequence& second, const ScoreMatrix& matrix,
                                int open, int ext, AlignmentWorkspace& workspace) {
  matrix.CheckAxes(first.GetAlphabet(), second.GetAlphabet());
  constexpr std::size_t longest = (std::size_t{1} << 29) - 1;
  if (first.Length() > longest) throw SequenceTooLong(first.Length());
  if (second.Length() > longest) throw SequenceTooLong(second.Length());
  Alignment alignment;
  if (first.Length() == 0 || second.Length() == 0) return alignment;

  const Problem problem{first, second, matrix, Score{open} + ext, ext, workspace};
  Node end{};
  const Score best = BestLocalEnd(problem, end);
  if (best > std::numeric_limits<int>::max()) throw ScoreOutOfRange(best);
  if (best <= 0) return alignment;
  const Node start = LatestStart(problem, end, best);
  alignment.score = static_cast<long>(best);
  alignment.columns.push_back(ColumnOf(start));
  PathBetween(problem, start, end, alignment.columns);
  return alignment;
}

Alignment OptimalLocalAlignment(const Sequence& first, const Sequence& second, const ScoreMatrix& matrix,
                                int open, int ext) {
  AlignmentWorkspace workspace;
  return OptimalLocalAlignment(first, second, matrix, open, ext, workspace);
}
