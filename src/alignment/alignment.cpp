// The alignment is found in three steps, each in memory linear in the lengths.
//
// 1. One pass of the local program over the whole table finds the best score
//    and its end, and carries with every state a label: the first pair of the
//    alignment the tie rule's traceback from that state would reach. The
//    label of the end is the start.
// 2. Between that start pair S and end pair E the alignment is the path of a
//    program from S alone (no restarts), and the tie rule's traceback from E
//    gives the same path there: a predecessor refused on the whole table
//    scores no better from S, and the one taken is on an S-path by
//    construction.
// 3. That path is recovered by halving. In a box from a source state to a
//    target state, one pass from the source labels every state of the middle
//    row with itself and every state below it with the label of the
//    predecessor the traceback takes; the target's label is the last state of
//    the path in the middle row. The path's two parts are again the tie
//    rule's tracebacks in the two smaller boxes, with that state as the
//    target of the upper box and the source of the lower one, so both are
//    solved the same way. A box with few rows or few cells is solved with a
//    table of one step byte per cell and a plain traceback.
//
// States, as in SmithWaterman: `match` ends with first[i] paired with
// second[j]; `vertical` ends with first[i] against a gap (entered from above);
// `horizontal` ends with second[j] against a gap (entered from the left, also
// from `vertical`). Ties between predecessors go, in this order, to the start
// of the alignment, match, vertical, horizontal: comparisons are strict, and
// candidates are tried in that order.

#include "alignment/alignment.h"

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

enum State : int { matchState = 0, verticalState = 1, horizontalState = 2, startHere = 3 };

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

inline std::int64_t LabelOf(const Labels& labels, int state) {
  return state == matchState ? labels.match : state == verticalState ? labels.vertical : labels.horizontal;
}

inline Score ValueOf(const Cell& cell, int state) {
  return state == matchState ? cell.match : state == verticalState ? cell.vertical : cell.horizontal;
}

// Start pairs as labels of step 1.
inline std::int64_t PairLabel(std::size_t i, std::size_t j) {
  return (static_cast<std::int64_t>(i) << 32) | static_cast<std::int64_t>(j);
}

struct Problem {
  const Sequence& first;
  const Sequence& second;
  const ScoreMatrix& matrix;
  Score firstGap, ext;
  AlignmentWorkspace& workspace;
};

// Step 1. Returns the best score; `end` and `start` are the pairs of the
// alignment the tie rule picks when the score is positive.
Score BestLocalEnd(const Problem& problem, Node& start, Node& end) {
  const std::size_t m = problem.first.Length(), n = problem.second.Length();
  AlignmentWorkspace& work = problem.workspace;
  work.previous.resize(n);
  work.current.resize(n);
  work.previousLabels.resize(n);
  work.currentLabels.resize(n);
  const Score firstGap = problem.firstGap, ext = problem.ext;
  const int* __restrict column = problem.second.codes.data();

  Score best = 0;
  std::int64_t bestLabel = 0;
  std::size_t bestRow = 0, bestColumn = 0;
  for (std::size_t i = 0; i < m; ++i) {
    const int* __restrict pairScore = problem.matrix[problem.first.codes[i]].values.data();
    const Cell* __restrict up = work.previous.data();
    const Labels* __restrict upLabels = work.previousLabels.data();
    Cell* __restrict cell = work.current.data();
    Labels* __restrict labels = work.currentLabels.data();
    for (std::size_t j = 0; j < n; ++j) {
      const Score pair = pairScore[column[j]];
      // Match: starting here wins ties; the diagonal exists off the borders.
      cell[j].match = pair;
      labels[j].match = PairLabel(i, j);
      if (i > 0 && j > 0) {
        const Choice diag = Best(up[j - 1].match, up[j - 1].vertical, up[j - 1].horizontal);
        if (diag.value > 0) {
          cell[j].match = pair + diag.value;
          labels[j].match = LabelOf(upLabels[j - 1], diag.from);
        }
      }
      if (i > 0) {
        const Choice vertical = VerticalFrom(up[j], firstGap, ext);
        cell[j].vertical = vertical.value;
        labels[j].vertical = vertical.from == 0 ? upLabels[j].match : upLabels[j].vertical;
      } else {
        cell[j].vertical = impossible;
        labels[j].vertical = 0;
      }
      if (j > 0) {
        const Choice horizontal = HorizontalFrom(cell[j - 1], firstGap, ext);
        cell[j].horizontal = horizontal.value;
        labels[j].horizontal = LabelOf(labels[j - 1], horizontal.from);
      } else {
        cell[j].horizontal = impossible;
        labels[j].horizontal = 0;
      }
      if (cell[j].match > best) {
        best = cell[j].match;
        bestLabel = labels[j].match;
        bestRow = i;
        bestColumn = j;
      }
    }
    std::swap(work.previous, work.current);
    std::swap(work.previousLabels, work.currentLabels);
  }
  end = {static_cast<std::int64_t>(bestRow), static_cast<std::int64_t>(bestColumn), matchState};
  start = {bestLabel >> 32, bestLabel & 0xffffffff, matchState};
  return best;
}

AlignedColumn ColumnOf(const Node& node) {
  const auto row = static_cast<std::int32_t>(node.row), column = static_cast<std::int32_t>(node.column);
  if (node.state == matchState) return {row, column};
  if (node.state == verticalState) return {row, -1};
  return {-1, column};
}

// One pass over the box from `source` (value 0) to the rows of `target`,
// cells of the box only. With `kLabel`, states of row `labelRow` are labelled
// with themselves (column * 3 + state) and later rows carry their traceback
// predecessor's label; returns the target's label. With `kSteps`, writes the
// step byte of every cell (the predecessor state of match in bits 0-1,
// vertical 2-3, horizontal 4-5) to workspace.steps, row by row.
template <bool kLabel, bool kSteps>
std::int64_t BoxPass(const Problem& problem, const Node& source, const Node& target, std::int64_t labelRow) {
  const std::size_t width = static_cast<std::size_t>(target.column - source.column + 1);
  AlignmentWorkspace& work = problem.workspace;
  work.previous.resize(width);
  work.current.resize(width);
  if (kLabel) {
    work.previousLabels.resize(width);
    work.currentLabels.resize(width);
  }
  const Score firstGap = problem.firstGap, ext = problem.ext;
  const int* __restrict column = problem.second.codes.data() + source.column;
  unsigned char* steps = kSteps ? work.steps.data() : nullptr;

  for (std::int64_t i = source.row; i <= target.row; ++i) {
    const int* __restrict pairScore = problem.matrix[problem.first.codes[i]].values.data();
    const Cell* __restrict up = work.previous.data();
    Cell* __restrict cell = work.current.data();
    const Labels* __restrict upLabels = work.previousLabels.data();
    Labels* __restrict labels = work.currentLabels.data();
    const bool firstRow = i == source.row;
    for (std::size_t j = 0; j < width; ++j) {
      int matchFrom = startHere, verticalFrom = 0, horizontalFrom = 0;
      if (firstRow && j == 0) {
        cell[0] = {impossible, impossible, impossible};
        if (source.state == matchState) cell[0].match = 0;
        if (source.state == verticalState) cell[0].vertical = 0;
        if (source.state == horizontalState) cell[0].horizontal = 0;
      } else {
        if (!firstRow && j > 0) {
          const Choice match = MatchFrom(up[j - 1], pairScore[column[j]]);
          cell[j].match = match.value;
          matchFrom = match.from;
        } else {
          cell[j].match = impossible;
        }
        if (!firstRow) {
          const Choice vertical = VerticalFrom(up[j], firstGap, ext);
          cell[j].vertical = vertical.value;
          verticalFrom = vertical.from;
        } else {
          cell[j].vertical = impossible;
        }
        if (j > 0) {
          const Choice horizontal = HorizontalFrom(cell[j - 1], firstGap, ext);
          cell[j].horizontal = horizontal.value;
          horizontalFrom = horizontal.from;
        } else {
          cell[j].horizontal = impossible;
        }
      }
      if (kSteps) *steps++ = static_cast<unsigned char>(matchFrom | verticalFrom << 2 | horizontalFrom << 4);
      if (kLabel) {
        if (i == labelRow) {
          const std::int64_t here = static_cast<std::int64_t>(j) * 3;
          labels[j] = {here + matchState, here + verticalState, here + horizontalState};
        } else if (i > labelRow) {
          // Unreachable states get whatever label; no path runs through them.
          labels[j].match = j > 0 ? LabelOf(upLabels[j - 1], matchFrom == startHere ? 0 : matchFrom) : 0;
          labels[j].vertical = verticalFrom == 0 ? upLabels[j].match : upLabels[j].vertical;
          labels[j].horizontal = j > 0 ? LabelOf(labels[j - 1], horizontalFrom) : 0;
        }
      }
    }
    std::swap(work.previous, work.current);
    if (kLabel) std::swap(work.previousLabels, work.currentLabels);
  }
  if (!kLabel) return 0;
  return LabelOf(work.previousLabels[static_cast<std::size_t>(target.column - source.column)], target.state);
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

class SequenceTooLong : public ExceptionBase {
 public:
  explicit SequenceTooLong(std::size_t length)
      : ExceptionBase("Sequence of " + std::to_string(length) + " letters is too long to align") {}
};

}  // namespace

Alignment OptimalLocalAlignment(const Sequence& first, const Sequence& second, const ScoreMatrix& matrix,
                                int open, int ext, AlignmentWorkspace& workspace) {
  matrix.CheckAxes(first.GetAlphabet(), second.GetAlphabet());
  constexpr std::size_t longest = std::numeric_limits<std::int32_t>::max();
  if (first.Length() > longest) throw SequenceTooLong(first.Length());
  if (second.Length() > longest) throw SequenceTooLong(second.Length());
  Alignment alignment;
  if (first.Length() == 0 || second.Length() == 0) return alignment;

  const Problem problem{first, second, matrix, Score{open} + ext, ext, workspace};
  Node start{}, end{};
  const Score best = BestLocalEnd(problem, start, end);
  if (best > std::numeric_limits<int>::max()) throw ScoreOutOfRange(best);
  if (best <= 0) return alignment;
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
