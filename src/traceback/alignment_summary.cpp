// Summaries of an alignment: one walk over its columns for each field, after
// one check that the columns are an alignment at all.

#include "traceback/alignment_summary.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <sstream>

namespace {

// Scores, describes and prints an alignment given as a list of column positions. CheckColumns
// guards the scoring, summary and display paths: it runs before a position is used as an index,
// since the walks after it look up letters and codes without testing bounds. SummarizeAlignment
// gathers score, spans, counts and the run string, and the two layouts with a heading take their
// figures from it. The three layouts share Blocks, which cuts the columns into pieces and leaves
// the middle line to a mark function each layout passes in. No state is kept between calls.
enum class Kind { pair, vertical, horizontal };

// Tests `first` before `second`, so a column with gaps on both sides would count as horizontal;
// CheckColumns refuses such columns.
Kind KindOf(const AlignedColumn& column) {
  if (column.first < 0) return Kind::horizontal;
  return column.second < 0 ? Kind::vertical : Kind::pair;
}

// Shows the stored 0-based positions with -1 for a gap, as in "(5, -1)", unlike the 1-based
// numbers of the displays.
std::string Shown(const AlignedColumn& column) {
  return "(" + std::to_string(column.first) + ", " + std::to_string(column.second) + ")";
}

// Throws InvalidColumns unless every column lies in the sequences, has at
// most one gap, and each sequence's positions run on by one.
void CheckColumns(const std::vector<AlignedColumn>& columns, const Sequence& first, const Sequence& second) {
  // The last residue seen on each side, -1 until there is one. A gap leaves its side's value
  // alone, so a run is checked across gaps: (4, 7), (5, -1), (6, 8) passes, with lastSecond
  // staying 7 over the middle column and 8 following it.
  std::int64_t lastFirst = -1, lastSecond = -1;
  for (std::size_t k = 0; k < columns.size(); ++k) {
    const AlignedColumn& column = columns[k];
    // The length is cast to a signed type because comparing -1 with an unsigned length would turn
    // it into a huge number and refuse every gap.
    const bool firstOk = column.first >= -1 && column.first < static_cast<std::int64_t>(first.Length());
    const bool secondOk = column.second >= -1 && column.second < static_cast<std::int64_t>(second.Length());
    if (!firstOk || !secondOk || (column.first < 0 && column.second < 0)) throw InvalidColumns(k, column);
    // A side's first residue may sit anywhere in its sequence, as a local alignment need not begin
    // at position 0; later ones must be exactly one further, so repeats, skips and steps back all
    // fail.
    const bool firstFollows = column.first < 0 || lastFirst < 0 || column.first == lastFirst + 1;
    const bool secondFollows = column.second < 0 || lastSecond < 0 || column.second == lastSecond + 1;
    // k is at least 1 here: in column 0 both last positions are still -1, so both tests hold and
    // columns[k - 1] is not reached.
    if (!firstFollows || !secondFollows) throw InvalidColumns(k, column, columns[k - 1]);
    if (column.first >= 0) lastFirst = column.first;
    if (column.second >= 0) lastSecond = column.second;
  }
}

// 1-based positions of the first and last residue of one side.
template <typename Side>
void Span(const std::vector<AlignedColumn>& columns, Side side, long& start, long& end) {
  // 0 means no residue found yet, which is unambiguous because real positions start at 1. A side
  // without residues keeps 0 and 0. For (4, 7), (5, -1), (6, 8) the first side gives 5 to 7 and
  // the second 8 to 9.
  start = end = 0;
  for (const AlignedColumn& column : columns) {
    const std::int32_t at = side(column);
    if (at < 0) continue;
    if (start == 0) start = at + 1;
    end = at + 1;
  }
}

std::string Padded(const std::string& text, std::size_t width, bool right) {
  // Text that is too long is returned whole, never cut; the test also keeps the unsigned
  // subtraction below from wrapping.
  if (text.size() >= width) return text;
  const std::string blanks(width - text.size(), ' ');
  return right ? blanks + text : text + blanks;
}

}  // namespace

// `index` must be at least 1, since the message names the column before it.
InvalidColumns::InvalidColumns(std::size_t index, const AlignedColumn& column, const AlignedColumn& before)
    : ExceptionBase("Alignment column " + std::to_string(index) + " " + Shown(column) +
                    " does not follow column " + std::to_string(index - 1) + " " + Shown(before)) {}

InvalidColumns::InvalidColumns(std::size_t index, const AlignedColumn& column)
    : ExceptionBase("Alignment column " + std::to_string(index) + " " + Shown(column) +
                    " is no column of the sequences") {}

// Recomputes the score from the columns alone. Both checks come first: the matrix must fit the two
// alphabets and the positions must be valid before codes are used as indices.
long AlignmentScore(const std::vector<AlignedColumn>& columns, const Sequence& first, const Sequence& second,
                    const ScoreMatrix& matrix, int open, int ext) {
  matrix.CheckAxes(first.GetAlphabet(), second.GetAlphabet());
  CheckColumns(columns, first, second);
  std::int64_t score = 0;
  for (std::size_t k = 0; k < columns.size(); ++k) {
    const AlignedColumn& column = columns[k];
    const Kind kind = KindOf(column);
    if (kind == Kind::pair) {
      score += matrix[first[column.first]][second[column.second]];
      continue;
    }
    // Each gap column pays `ext` and the first of a run pays `open` as well. With open 11 and ext
    // 1, three vertical columns cost 12 + 1 + 1 = 14. A horizontal run right after a vertical one
    // is a new kind, so it pays `open` again.
    score -= ext;
    if (k == 0 || KindOf(columns[k - 1]) != kind) score -= open;  // a run of this kind starts
  }
  return static_cast<long>(score);
}

std::string Cigar(const std::vector<AlignedColumn>& columns) {
  std::string cigar;
  std::size_t k = 0;
  while (k < columns.size()) {
    // The inner loop takes at least this column, so a run is never 0 and the outer loop always
    // advances.
    const Kind kind = KindOf(columns[k]);
    std::size_t run = 0;
    while (k < columns.size() && KindOf(columns[k]) == kind) ++run, ++k;
    cigar += std::to_string(run);
    cigar += kind == Kind::pair ? 'M' : kind == Kind::vertical ? 'I' : 'D';
  }
  return cigar;
}

GapLetterInAlignment::GapLetterInAlignment(const char* side, long position) {
  std::stringstream text;
  text << "vellicor: cannot show the alignment: " << side << " residue " << position
       << " is the letter '-', which would read as a gap (remove the '-' letters or leave out --align)";
  SetMessage(text);
}

// Looks only at residues inside the alignment; a '-' letter elsewhere in a sequence does not
// matter. The first offending column is reported, and the query side before the target within it.
void CheckNoGapLetter(const std::vector<AlignedColumn>& columns, const Sequence& first,
                      const Sequence& second) {
  CheckColumns(columns, first, second);
  const auto isGapLetter = [](const Sequence& sequence, std::int32_t at) {
    // The test for a gap must come first, as -1 is no index into the sequence.
    return at >= 0 && sequence.GetAlphabet().Letter(sequence[at]) == '-';
  };
  for (const AlignedColumn& column : columns) {
    if (isGapLetter(first, column.first)) throw GapLetterInAlignment("query", column.first + 1L);
    if (isGapLetter(second, column.second)) throw GapLetterInAlignment("target", column.second + 1L);
  }
}

AlignmentSummary SummarizeAlignment(const Alignment& alignment, const Sequence& first, const Sequence& second,
                                    const ScoreMatrix& matrix, int open, int ext) {
  AlignmentSummary summary;
  const std::vector<AlignedColumn>& columns = alignment.columns;
  // The score is summed anew from the columns, not copied from alignment.score. This call must
  // stay ahead of the walks below, which index the sequences unchecked.
  summary.score = AlignmentScore(columns, first, second, matrix, open, ext);  // checks the columns
  Span(
      columns, [](const AlignedColumn& c) { return c.first; }, summary.queryStart, summary.queryEnd);
  Span(
      columns, [](const AlignedColumn& c) { return c.second; }, summary.targetStart, summary.targetEnd);
  const Alphabet& firstAlphabet = first.GetAlphabet();
  const Alphabet& secondAlphabet = second.GetAlphabet();
  for (const AlignedColumn& column : columns) {
    const Kind kind = KindOf(column);
    summary.alignedFirst += column.first < 0 ? '-' : firstAlphabet.Letter(first[column.first]);
    summary.alignedSecond += column.second < 0 ? '-' : secondAlphabet.Letter(second[column.second]);
    if (kind != Kind::pair) {
      ++summary.gaps;
      continue;
    }
    const int a = first[column.first], b = second[column.second];
    // Pairs are compared by code. Similarity is counted separately by a positive matrix score, so
    // an identical pair usually raises both counts, but one scoring 0 or less raises only the
    // identities.
    if (a == b) ++summary.identities;
    if (matrix[a][b] > 0) ++summary.similarities;
  }
  summary.length = static_cast<long>(columns.size());
  // An empty alignment would divide by zero, so its ratios are left as constructed. Otherwise the
  // denominator is all columns, gaps included: 6 identities and 1 gap in 8 columns give 75 and
  // 12.5 percent, and `identity` is the same share as a fraction, 0.75.
  if (summary.length > 0) {
    const double length = static_cast<double>(summary.length);
    summary.identityPercent = 100.0 * static_cast<double>(summary.identities) / length;
    summary.similarityPercent = 100.0 * static_cast<double>(summary.similarities) / length;
    summary.gapPercent = 100.0 * static_cast<double>(summary.gaps) / length;
    summary.identity = static_cast<double>(summary.identities) / length;
  }
  summary.cigar = Cigar(columns);
  return summary;
}

namespace {
// One block of a display: up to `width` columns of the alignment, each side's
// letters ('-' a gap) with the 1-based positions of its first and last
// residue (a side without a residue there: the residue before it, at both
// ends), and the pairs' marks.
struct Block {
  std::string top, middle, bottom;
  long firstStart = 0, firstEnd = 0, secondStart = 0, secondEnd = 0;
};

// What the middle line shows for a letter pair (a, b); gaps are ' '.
using MarkOf = char (*)(int a, int b, int score, char letter);

// `width` must be positive, or the outer loop would not advance. The columns must have been
// checked already. 130 columns at width 60 give blocks of 60, 60 and 10.
std::vector<Block> Blocks(const std::vector<AlignedColumn>& columns, const Sequence& first,
                          const Sequence& second, const ScoreMatrix& matrix, std::size_t width, MarkOf mark) {
  std::vector<Block> blocks;
  // Declared outside the loop so that a block consisting of gaps on one side can still show the
  // position reached in earlier blocks; 0 if that side has had no residue yet.
  long firstBefore = 0, secondBefore = 0;  // 1-based position of the last residue shown so far
  for (std::size_t blockStart = 0; blockStart < columns.size(); blockStart += width) {
    const std::size_t blockEnd = std::min(columns.size(), blockStart + width);
    Block block;
    for (std::size_t k = blockStart; k < blockEnd; ++k) {
      const AlignedColumn& column = columns[k];
      if (column.first >= 0) {
        if (block.firstStart == 0) block.firstStart = column.first + 1;
        firstBefore = column.first + 1;
        block.top += first.GetAlphabet().Letter(first[column.first]);
      } else {
        block.top += '-';
      }
      if (column.second >= 0) {
        if (block.secondStart == 0) block.secondStart = column.second + 1;
        secondBefore = column.second + 1;
        block.bottom += second.GetAlphabet().Letter(second[column.second]);
      } else {
        block.bottom += '-';
      }
      char shown = ' ';
      if (column.first >= 0 && column.second >= 0) {
        const int a = first[column.first], b = second[column.second];
        // The mark gets the letter of the first sequence, which was just appended to `top`, so
        // this has to follow that append.
        shown = mark(a, b, matrix[a][b], block.top.back());
      }
      block.middle += shown;
    }
    // A start of 0 means that this side had only gaps in the block.
    if (block.firstStart == 0) block.firstStart = firstBefore;
    if (block.secondStart == 0) block.secondStart = secondBefore;
    block.firstEnd = firstBefore;
    block.secondEnd = secondBefore;
    blocks.push_back(block);
  }
  return blocks;
}

// A block as three lines: each name padded to `nameWidth`, the block's first
// and last positions to `numberWidth`, and the marks under the margin.
std::string BlockLines(const Block& block, const std::string& firstShown, const std::string& secondShown,
                       std::size_t nameWidth, std::size_t numberWidth) {
  // Name, blank, number, blank: the same width as what precedes the letters, so each mark falls
  // under its pair. A name width of 6 and a number width of 3 give 11 blanks.
  const std::string margin(nameWidth + 1 + numberWidth + 1, ' ');
  return Padded(firstShown, nameWidth, false) + ' ' +
         Padded(std::to_string(block.firstStart), numberWidth, true) + ' ' + block.top + ' ' +
         Padded(std::to_string(block.firstEnd), numberWidth, true) + '\n' + margin + block.middle + '\n' +
         Padded(secondShown, nameWidth, false) + ' ' +
         Padded(std::to_string(block.secondStart), numberWidth, true) + ' ' + block.bottom + ' ' +
         Padded(std::to_string(block.secondEnd), numberWidth, true) + '\n';
}

// `format` must take exactly one double. A length of 0 yields 0 instead of a division by zero.
// With "%4.1f%%", 5 of 60 gives " 8.3%", padded so that it lines up with "75.0%".
std::string Percent(long count, long length, const char* format) {
  char text[32];
  std::snprintf(text, sizeof text, format, length > 0 ? 100.0 * static_cast<double>(count) / length : 0.0);
  return text;
}
}  // namespace

std::string FormatAlignment(const Alignment& alignment, const Sequence& first, const Sequence& second,
                            const ScoreMatrix& matrix, const std::string& firstName,
                            const std::string& secondName) {
  const std::vector<AlignedColumn>& columns = alignment.columns;
  matrix.CheckAxes(first.GetAlphabet(), second.GetAlphabet());
  CheckColumns(columns, first, second);
  // Comes after the checks, so a matrix that does not fit the alphabets is reported even for an
  // empty alignment.
  if (columns.empty()) return "";
  const std::string firstShown = firstName.substr(0, alignmentNameWidth);
  const std::string secondShown = secondName.substr(0, alignmentNameWidth);
  const std::size_t nameWidth = std::max(firstShown.size(), secondShown.size());
  // The widest number sets one column width for all blocks, which keeps the letters aligned from
  // block to block. A gap contributes -1 + 1 = 0 and so never wins; a largest position of 1204
  // gives width 4.
  long largest = 0;
  for (const AlignedColumn& column : columns)
    largest = std::max<long>({largest, column.first + 1L, column.second + 1L});
  const std::size_t numberWidth = std::to_string(largest).size();
  // Captures nothing, as it must to convert to the function pointer MarkOf. Identity is tested
  // first, so an identical pair shows '|' whatever its score.
  const auto mark = [](int a, int b, int score, char) { return a == b ? '|' : score > 0 ? ':' : ' '; };

  std::string text;
  for (const Block& block : Blocks(columns, first, second, matrix, 60, mark)) {
    // A blank line goes between blocks, not before the first.
    if (!text.empty()) text += '\n';
    text += BlockLines(block, firstShown, secondShown, nameWidth, numberWidth);
  }
  return text;
}

namespace {
// The summary of an alignment a heading-led layout shows, once its matrix
// and columns are checked against the two sequences.
AlignmentSummary CheckedSummary(const Alignment& alignment, const Sequence& first, const Sequence& second,
                                const ScoreMatrix& matrix, const AlignmentHeading& heading) {
  matrix.CheckAxes(first.GetAlphabet(), second.GetAlphabet());
  CheckColumns(alignment.columns, first, second);
  return SummarizeAlignment(alignment, first, second, matrix, heading.open, heading.ext);
}
}  // namespace

// An empty alignment still gets the full heading, with counts over 0 and 0.0 percent, and no
// blocks after it.
std::string FormatAlignmentPair(const Alignment& alignment, const Sequence& first, const Sequence& second,
                                const ScoreMatrix& matrix, const AlignmentHeading& heading) {
  const std::vector<AlignedColumn>& columns = alignment.columns;
  const AlignmentSummary summary = CheckedSummary(alignment, first, second, matrix, heading);
  const long length = summary.length;
  // Right-aligns the count in 7 places so the slashes of the three lines stand under each other:
  // 45 of 60 becomes "     45/60".
  const auto count = [&](long n) {
    return Padded(std::to_string(n), 7, true) + '/' + std::to_string(length);
  };
  std::string text = "#=======================================\n#\n# Aligned_sequences: 2\n";
  text += "# 1: " + heading.firstName + "\n# 2: " + heading.secondName + "\n";
  text += "# Matrix: " + heading.matrixName + "\n";
  // A gap run of one costs open + ext: the first-gap penalty of this layout.
  text += "# Gap_penalty: " + std::to_string(static_cast<long>(heading.open) + heading.ext) + "\n";
  text += "# Extend_penalty: " + std::to_string(heading.ext) + "\n#\n";
  text += "# Length: " + std::to_string(length) + "\n";
  text += "# Identity:   " + count(summary.identities) + " (" +
          Percent(summary.identities, length, "%4.1f%%") + ")\n";
  text += "# Similarity: " + count(summary.similarities) + " (" +
          Percent(summary.similarities, length, "%4.1f%%") + ")\n";
  text += "# Gaps:       " + count(summary.gaps) + " (" + Percent(summary.gaps, length, "%4.1f%%") + ")\n";
  text +=
      "# Score: " + std::to_string(alignment.score) + "\n#\n#\n#=======================================\n";
  // Only the block lines use the shortened names; the heading above prints them in full.
  const std::string firstShown = heading.firstName.substr(0, alignmentNameWidth);
  const std::string secondShown = heading.secondName.substr(0, alignmentNameWidth);
  // Finer than the plain display: a differing pair scoring exactly 0 gets '.', and only a negative
  // one stays blank.
  const auto mark = [](int a, int b, int score, char) {
    return a == b ? '|' : score > 0 ? ':' : score == 0 ? '.' : ' ';
  };
  for (const Block& block : Blocks(columns, first, second, matrix, 50, mark)) {
    text += '\n';
    // Name and number widths are fixed here, not fitted to the alignment.
    text += BlockLines(block, firstShown, secondShown, alignmentNameWidth, 6);
  }
  return text;
}

std::string FormatAlignmentBlast(const Alignment& alignment, const Sequence& first, const Sequence& second,
                                 const ScoreMatrix& matrix, const AlignmentHeading& heading) {
  const std::vector<AlignedColumn>& columns = alignment.columns;
  const AlignmentSummary summary = CheckedSummary(alignment, first, second, matrix, heading);
  const long length = summary.length;
  // Percentages are rounded to whole numbers: 2 of 3 reads "2/3 (67%)".
  const auto ratio = [&](long n) {
    return std::to_string(n) + '/' + std::to_string(length) + " (" + Percent(n, length, "%.0f%%") + ")";
  };
  std::string text =
      " Score = " + std::to_string(alignment.score) + ", Identities = " + ratio(summary.identities) +
      ", Positives = " + ratio(summary.similarities) + ", Gaps = " + ratio(summary.gaps) + "\n";
  // Without columns the score line is the whole result.
  if (columns.empty()) return text;
  long largest = 0;
  for (const AlignedColumn& column : columns)
    largest = std::max<long>({largest, column.first + 1L, column.second + 1L});
  // Start positions take at least 3 places, more when the largest position needs them.
  const std::size_t numberWidth = std::max<std::size_t>(std::to_string(largest).size(), 3);
  // 7 is the length of "Query  " and of "Sbjct  ", and 2 the blanks after the number, so the marks
  // begin under the first letter; these must change together.
  const std::string margin(7 + numberWidth + 2, ' ');
  // Identities show their letter, other pairs of positive score '+'.
  const auto mark = [](int a, int b, int score, char letter) {
    return a == b ? letter : score > 0 ? '+' : ' ';
  };
  for (const Block& block : Blocks(columns, first, second, matrix, 60, mark)) {
    text += '\n';
    // The start is padded because letters follow it; the end closes the line and needs no padding.
    text += "Query  " + Padded(std::to_string(block.firstStart), numberWidth, false) + "  " + block.top +
            "  " + std::to_string(block.firstEnd) + '\n';
    text += margin + block.middle + '\n';
    text += "Sbjct  " + Padded(std::to_string(block.secondStart), numberWidth, false) + "  " + block.bottom +
            "  " + std::to_string(block.secondEnd) + '\n';
  }
  return text;
}
