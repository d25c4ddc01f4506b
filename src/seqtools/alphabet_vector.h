#ifndef VELLICOR_SEQTOOLS_ALPHABET_VECTOR_H
#define VELLICOR_SEQTOOLS_ALPHABET_VECTOR_H

// Tables indexed by letter codes: a vector with one element per letter of an
// alphabet, and a matrix with one row per letter of a row alphabet and one
// column per letter of a column alphabet. Neither checks its indices: callers
// pass codes of the right alphabet. Alphabets are not owned.

#include <cctype>
#include <istream>
#include <sstream>
#include <string>
#include <vector>

#include "seqtools/alphabet.h"

template <typename T>
class AlphabetVector {
 public:
  explicit AlphabetVector(const Alphabet& over) : values(over.Size(), T(0.0)), alphabet(&over) {}

  T& operator[](int code) { return values[code]; }
  const T& operator[](int code) const { return values[code]; }
  const Alphabet& GetAlphabet() const { return *alphabet; }

  // Reads lines of "letter value" (blank between them optional) up to the end
  // of the stream; '#' lines and blank lines are ignored; a letter given twice
  // keeps its last value, letters not given keep theirs. A line whose letter
  // the alphabet refuses throws Alphabet::InvalidCharacter; a letter with no
  // readable number leaves its element unchanged. Lines of any length.
  void StreamIn(std::istream& stream);

  std::vector<T> values;

 private:
  const Alphabet* alphabet;
};

template <typename T>
void AlphabetVector<T>::StreamIn(std::istream& stream) {
  std::string line;
  while (std::getline(stream, line)) {
    std::size_t at = 0;
    while (at < line.size() && std::isspace(static_cast<unsigned char>(line[at]))) ++at;
    if (at == line.size() || line[at] == '#') continue;
    const int code = alphabet->Code(line[at]);
    std::istringstream rest(line.substr(at + 1));
    T value;
    if (rest >> value) values[code] = value;
  }
}

template <typename T>
class AlphabetMatrix {
 public:
  AlphabetMatrix(const Alphabet& rowsOver, const Alphabet& columnsOver)
      : rows(rowsOver.Size(), AlphabetVector<T>(columnsOver)),
        rowAlphabet(&rowsOver),
        columnAlphabet(&columnsOver) {}

  // matrix[a][b]: a a code of the row alphabet, b of the column alphabet.
  AlphabetVector<T>& operator[](int rowCode) { return rows[rowCode]; }
  const AlphabetVector<T>& operator[](int rowCode) const { return rows[rowCode]; }
  const Alphabet& RowAlphabet() const { return *rowAlphabet; }
  const Alphabet& ColumnAlphabet() const { return *columnAlphabet; }

  // For code that indexes this table with codes over `rowsOver` and
  // `columnsOver`: throws Alphabet::MatchError(given, the table's) unless they
  // are its row and column alphabets.
  void CheckAxes(const Alphabet& rowsOver, const Alphabet& columnsOver) const {
    if (&rowsOver != rowAlphabet) throw Alphabet::MatchError(rowsOver, *rowAlphabet);
    if (&columnsOver != columnAlphabet) throw Alphabet::MatchError(columnsOver, *columnAlphabet);
  }

  std::vector<AlphabetVector<T>> rows;

 private:
  const Alphabet* rowAlphabet;
  const Alphabet* columnAlphabet;
};

// Integer substitution scores: element (a, b) scores the letter a of the first
// sequence against the letter b of the second.
class ScoreMatrix : public AlphabetMatrix<int> {
 public:
  ScoreMatrix(const Alphabet& rowsOver, const Alphabet& columnsOver)
      : AlphabetMatrix<int>(rowsOver, columnsOver) {}

  // One alphabet on both axes and (a, b) scoring as (b, a): a pair's scores
  // are then the same with its sequences swapped.
  bool IsSymmetric() const {
    if (&RowAlphabet() != &ColumnAlphabet()) return false;
    for (std::size_t a = 0; a < rows.size(); ++a)
      for (std::size_t b = 0; b < a; ++b)
        if (rows[a].values[b] != rows[b].values[a]) return false;
    return true;
  }
};

#endif
