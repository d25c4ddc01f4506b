#ifndef VELLICOR_SEQTOOLS_SEQUENCE_H
#define VELLICOR_SEQTOOLS_SEQUENCE_H

// A sequence is a vector of letter codes bound to one alphabet (not owned).
// Positions are 0-based. Kernels read `codes` directly.

#include <cstddef>
#include <iosfwd>
#include <iterator>
#include <vector>

#include "exceptions/exception_base.h"
#include "seqtools/alphabet.h"

// A random-access position into the codes of a sequence, carrying the alphabet.
template <typename Code>
class BasicSequenceIterator {
 public:
  using iterator_category = std::random_access_iterator_tag;
  using value_type = int;
  using difference_type = std::ptrdiff_t;
  using pointer = Code*;
  using reference = Code&;

  BasicSequenceIterator() = default;
  BasicSequenceIterator(Code* at, const Alphabet* over) : position(at), alphabet(over) {}
  template <typename Other>  // writable -> read-only
  BasicSequenceIterator(const BasicSequenceIterator<Other>& other)
      : position(other.position), alphabet(other.alphabet) {}

  Code& operator*() const { return *position; }
  Code& operator[](difference_type offset) const { return position[offset]; }
  BasicSequenceIterator& operator++() {
    ++position;
    return *this;
  }
  BasicSequenceIterator operator++(int) {
    BasicSequenceIterator old = *this;
    ++position;
    return old;
  }
  BasicSequenceIterator& operator--() {
    --position;
    return *this;
  }
  BasicSequenceIterator operator--(int) {
    BasicSequenceIterator old = *this;
    --position;
    return old;
  }
  BasicSequenceIterator& operator+=(difference_type n) {
    position += n;
    return *this;
  }
  BasicSequenceIterator& operator-=(difference_type n) {
    position -= n;
    return *this;
  }
  friend BasicSequenceIterator operator+(BasicSequenceIterator it, difference_type n) { return it += n; }
  friend BasicSequenceIterator operator+(difference_type n, BasicSequenceIterator it) { return it += n; }
  friend BasicSequenceIterator operator-(BasicSequenceIterator it, difference_type n) { return it -= n; }
  friend difference_type operator-(const BasicSequenceIterator& a, const BasicSequenceIterator& b) {
    return a.position - b.position;
  }
  friend bool operator==(const BasicSequenceIterator& a, const BasicSequenceIterator& b) {
    return a.position == b.position;
  }
  friend bool operator!=(const BasicSequenceIterator& a, const BasicSequenceIterator& b) {
    return a.position != b.position;
  }
  friend bool operator<(const BasicSequenceIterator& a, const BasicSequenceIterator& b) {
    return a.position < b.position;
  }
  friend bool operator>(const BasicSequenceIterator& a, const BasicSequenceIterator& b) {
    return a.position > b.position;
  }
  friend bool operator<=(const BasicSequenceIterator& a, const BasicSequenceIterator& b) {
    return a.position <= b.position;
  }
  friend bool operator>=(const BasicSequenceIterator& a, const BasicSequenceIterator& b) {
    return a.position >= b.position;
  }

  Code* position = nullptr;
  const Alphabet* alphabet = nullptr;
};

using SequenceIterator = BasicSequenceIterator<int>;
using ConstSequenceIterator = BasicSequenceIterator<const int>;

class Sequence {
 public:
  // "Parse error: Invalid Character 'J' at position 3 line 2 when parsing a
  // sequence over protein"; position and line count from 1, blanks skipped.
  class ParseError : public ExceptionBase {
   public:
    ParseError(char character, unsigned line, unsigned position, const Alphabet& alphabet);
    char character;
    unsigned position;
    unsigned line;
    const Alphabet* alphabet;
  };

  explicit Sequence(const Alphabet& over) : alphabet(&over) {}

  std::size_t Length() const { return codes.size(); }
  int operator[](std::size_t index) const { return codes[index]; }
  const Alphabet& GetAlphabet() const { return *alphabet; }

  SequenceIterator begin() { return {codes.data(), alphabet}; }
  SequenceIterator end() { return {codes.data() + codes.size(), alphabet}; }
  ConstSequenceIterator begin() const { return {codes.data(), alphabet}; }
  ConstSequenceIterator end() const { return {codes.data() + codes.size(), alphabet}; }

  // Replace / extend with the letters of a text, blanks and line ends skipped.
  // On a refused character the sequence is restored (emptied after `=`, its
  // former content after `+=`) and ParseError names the character's place.
  Sequence& operator=(const char* text);
  Sequence& operator+=(const char* text);
  // Writes the codes of `text` at `at`, advancing it; the caller has sized the
  // sequence. `oldLength` is the length to restore when a character is refused.
  void Append(SequenceIterator& at, const char* text, unsigned oldLength);

  // Writes the letters and a NUL into `buffer` of `size` bytes (size >= 1);
  // true when the whole sequence fitted.
  bool CString(char* buffer, int size) const;

  std::vector<int> codes;

 private:
  const Alphabet* alphabet;
};

class ProteinSequence : public Sequence {
 public:
  ProteinSequence() : Sequence(proteinAlphabet) {}
  using Sequence::operator=;
};

// Reads one record: an optional '>' or '@' header line (discarded, any
// length), then letters over any number of lines up to the next '>' or '@'
// (left unread) or the end of the stream. Replaces the content; a refused
// letter throws Alphabet::InvalidCharacter.
std::istream& operator>>(std::istream& stream, Sequence& sequence);

// Writes the letters, nothing between them and no line end; an invalid code
// throws Alphabet::InvalidCharacterCode after the letters before it.
std::ostream& operator<<(std::ostream& stream, const Sequence& sequence);

#endif
