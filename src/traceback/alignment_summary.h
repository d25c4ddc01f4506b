#ifndef VELLICOR_TRACEBACK_ALIGNMENT_SUMMARY_H
#define VELLICOR_TRACEBACK_ALIGNMENT_SUMMARY_H

// What a report shows of one alignment: its coordinates, counts, CIGAR, the
// two aligned strings, its score recomputed from the columns, and a text
// display. Pure functions of the alignment, the sequences and the matrix.
//
// The columns given must be an alignment of `first` with `second`: no column
// with gaps on both sides, and along each sequence the positions that appear
// are consecutive and ascending; otherwise InvalidColumns. Gap runs of the two
// kinds may follow each other in either order (the k-best engine's model
// allows both; OptimalLocalAlignment only puts horizontal after vertical).

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "exceptions/exception_base.h"
#include "seqtools/alphabet_vector.h"
#include "seqtools/sequence.h"
#include "traceback/alignment.h"

// "Alignment column 3 (5, 9) does not follow column 2 (4, 7)": columns that
// are no alignment of the two sequences.
class InvalidColumns : public ExceptionBase {
 public:
  InvalidColumns(std::size_t index, const AlignedColumn& column, const AlignedColumn& before);
  // A column out of the sequences or with two gaps; `index` counts from 0.
  InvalidColumns(std::size_t index, const AlignedColumn& column);
};

// "vellicor: cannot show the alignment: query residue 24 is the letter '-',
// which would read as a gap (remove the '-' letters or leave out --align)".
class GapLetterInAlignment : public ExceptionBase {
 public:
  GapLetterInAlignment(const char* side, long position);
};

struct AlignmentSummary {
  // 1-based, inclusive: the first and last residue of each sequence in the
  // alignment. All 0 for the empty alignment.
  long queryStart = 0, queryEnd = 0;    // in `first`
  long targetStart = 0, targetEnd = 0;  // in `second`
  // Counts over all columns. `length` is the number of columns; identities
  // are pairs of equal letter codes, similarities pairs scoring above 0 (an
  // identity with a positive score counts in both), gaps the gap columns.
  long length = 0, identities = 0, similarities = 0, gaps = 0;
  // Each count as 100.0 * count / length; 0 for the empty alignment.
  double identityPercent = 0, similarityPercent = 0, gapPercent = 0;
  // identities / length, over all columns (gap columns included); 0 when empty.
  double identity = 0;
  // Run lengths: M a letter pair, I a letter of `first` against a gap, D a
  // letter of `second` against a gap ("12M2I30M"); empty when no columns.
  std::string cigar;
  // The letters along the alignment, '-' against a gap; both `length` long.
  std::string alignedFirst, alignedSecond;
  // The score of the columns: pair scores, minus open + L*ext for every
  // maximal run of L gap columns of one kind.
  long score = 0;
};

// The score of `columns` under `matrix`, `open` and `ext` (64-bit sums; any
// int penalties). Two adjacent runs of different kinds each pay their own
// opening, in either order. 0 for no columns.
long AlignmentScore(const std::vector<AlignedColumn>& columns, const Sequence& first, const Sequence& second,
                    const ScoreMatrix& matrix, int open, int ext);

// Every display of an alignment writes '-' for a gap, as the field's layouts
// do, so a residue that is the letter '-' (a gap of a pre-aligned input)
// would read as one: throws GapLetterInAlignment when an aligned residue of
// `columns` is the letter '-'. The sequences' other residues do not matter.
void CheckNoGapLetter(const std::vector<AlignedColumn>& columns, const Sequence& first,
                      const Sequence& second);

// The CIGAR of `columns` as described at AlignmentSummary::cigar.
std::string Cigar(const std::vector<AlignedColumn>& columns);

// Every field of AlignmentSummary for `alignment` (its `score` field is not
// read: the summary's score is recomputed).
AlignmentSummary SummarizeAlignment(const Alignment& alignment, const Sequence& first, const Sequence& second,
                                    const ScoreMatrix& matrix, int open, int ext);

// The alignment as text, in blocks of up to 60 columns separated by an empty
// line. Each block is three lines:
//
//   MYG_HORSE    2 LSDGEWQQVLNVWGKVEADIAGHGQEVLIRLFTGHPETLEKFDKFKHLKT   51
//                  ||  |   |  :|||| :      | | | ||   :| |   |:    | :
//   HBB_RABIT    3 LSSEEKSAVTALWGKVNVEEV--GGEALGRLLVVYPWTQRFFESFGDLSS   50
//
// the name (its first alignmentNameWidth characters, so that a long header
// cannot widen every line; padded with blanks to the longer of the two names
// shown), a blank, the
// 1-based position of the line's first residue right-aligned to the width of
// the largest position shown, a blank, the columns, a blank, the position of
// the line's last residue, right-aligned to the same width. A line with no
// residue of its sequence shows the position of the residue before it at
// both ends. The middle line starts with blanks under the name and position
// and marks each column: '|' equal letters, ':' other pairs scoring above 0,
// ' ' anything else (gaps too); its trailing blanks are kept. Every line ends
// with '\n'; the empty alignment gives the empty string.
// The most characters of a name that FormatAlignment shows, as the usual
// pairwise layouts do; the reports' TSV and JSON keep the whole id.
inline constexpr std::size_t alignmentNameWidth = 20;

std::string FormatAlignment(const Alignment& alignment, const Sequence& first, const Sequence& second,
                            const ScoreMatrix& matrix, const std::string& firstName,
                            const std::string& secondName);

// What the pair and BLAST-like layouts print about the run beside the
// alignment.
struct AlignmentHeading {
  std::string firstName, secondName;  // whole; the blocks cut them at alignmentNameWidth
  std::string matrixName;
  int open = 0, ext = 0;  // the run's penalties: a run of L gaps costs open + L*ext
};

// The alignment in the field's pairwise layout of EMBOSS's "pair": a '#'
// header (the names, matrix, "Gap_penalty" open + ext, the cost of a one-gap
// run, "Extend_penalty" ext, length, identities, similarities (pairs of
// positive score) and gap columns as counts over the length with
// percentages, the score), then blocks of 50 columns, each line the name cut
// at alignmentNameWidth and padded to it, the first residue's position and
// the last one's right-aligned in 6, and a middle line marking '|' equal
// letters, ':' other pairs of positive score, '.' pairs of score 0. The
// empty alignment gives the header alone.
std::string FormatAlignmentPair(const Alignment& alignment, const Sequence& first, const Sequence& second,
                                const ScoreMatrix& matrix, const AlignmentHeading& heading);

// The alignment in the layout of BLAST's pairwise report: a line
// " Score = S, Identities = i/n (p%), Positives = s/n (p%), Gaps = g/n (p%)"
// (percentages rounded to whole numbers), then blocks of 60 columns as
// "Query  START  LETTERS  END", the middle line, "Sbjct  START  LETTERS  END"
// (START left-aligned to the width of the largest position, at least 3), the
// middle line showing the letter of an identity and '+' another pair of
// positive score. The empty alignment gives the score line alone.
std::string FormatAlignmentBlast(const Alignment& alignment, const Sequence& first, const Sequence& second,
                                 const ScoreMatrix& matrix, const AlignmentHeading& heading);

#endif
