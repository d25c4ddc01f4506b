#ifndef VELLICOR_PROTEINMATRIX_MATRIX_FILE_H
#define VELLICOR_PROTEINMATRIX_MATRIX_FILE_H

// Substitution matrices from text, in the usual layout of the published
// tables: '#' comment lines and blank lines anywhere, a header line of column
// letters separated by blanks, then one row per header letter, led by its
// letter, with one integer per column. Rows may come in any order; letters
// are read in either case.
//
// Which letters a file must give. Every letter of proteinAlphabet but B, Z
// and the gap '-' needs a column and a row. The catalogue's rule for the
// others is the file's rule too: B and Z that a file lacks get zeros in
// their row and column (as the catalogue's GONNET table has), and so does a
// missing '-' (every catalogue table has zeros there). A file that gives
// B, Z or '-' has its own values used. Letters outside the alphabet ('*',
// J, O, U) are read and checked like the others, then dropped. So every
// published table of the catalogue's sources reads to its catalogue table.
//
// Values are integers of at most 1,000,000 in magnitude: far beyond any
// published table (the catalogue's extreme is -10000), and small enough that
// a score plus the gap penalties of a step never nears the end of int.
// The table need not be symmetric.

#include <cstddef>
#include <istream>
#include <ostream>
#include <string>

#include "exceptions/exception_base.h"
#include "seqtools/alphabet_vector.h"

// "vellicor: matrix file 'NAME', line L: REASON", or without ", line L" for
// what belongs to no line (an empty file). L counts from 1; for a missing row
// or column it is the header's line.
class MatrixFileError : public ExceptionBase {
 public:
  MatrixFileError(const std::string& fileName, std::size_t lineNumber, const std::string& why);
  std::string name;
  std::size_t line;  // 0: no line
  std::string reason;
};

constexpr int matrixFileBound = 1000000;

// Reads one matrix from `stream` (to its end; `name` is for messages) into
// `matrix`, which must span proteinAlphabet both ways (else
// Alphabet::MatchError). Every element is written; on an error `matrix` is
// left untouched and MatrixFileError names the line. Reasons:
//   "no header line of letters (the file is empty or holds only comments)"
//   "line longer than 65536 characters"
//   "'TOKEN' in the header is not a single letter"
//   "letter 'A' twice in the header"
//   "no column for 'W'"             (header line; a required letter)
//   "row 'J' is not in the header"  "'TOKEN' does not start a row with a letter"
//   "a second row for 'A'"
//   "row 'A' has 23 values for 24 columns"
//   "'1.5' is not an integer"
//   "value '-2000000' is out of range (at most 1000000 in magnitude)"
//   "no row for 'K'"                (header line)
//   "read error"
void ReadMatrixFile(std::istream& stream, const std::string& name, ScoreMatrix& matrix);

// Writes `matrix` (over proteinAlphabet both ways) in the layout above: each
// line of `comment` as a "# " line, the header of the 24 letters in code
// order, then the 24 rows, values right-aligned in columns of one width.
// ReadMatrixFile gives back the same table.
void WriteMatrixFile(std::ostream& stream, const ScoreMatrix& matrix, const std::string& comment);

#endif
