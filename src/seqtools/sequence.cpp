/*
 * Turns text into letter codes and back. Assignment and += first count the non-blank letters and
 * size the code vector to match, then Append fills it through an iterator; both passes use the
 * same blank test, so the writes stay inside the vector. Stream input needs no count: it grows the
 * vector letter by letter and leaves bad letters to the alphabet's own exception.
 */
#include "seqtools/sequence.h"

#include <cctype>
#include <istream>
#include <limits>
#include <ostream>
#include <sstream>

namespace {
// The blanks that text conversions skip: isspace in the "C" locale, and tab.
bool IsBlank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0 || c == '\t'; }

std::size_t CountLetters(const char* text) {
  std::size_t count = 0;
  for (const char* c = text; *c != '\0'; ++c) count += IsBlank(*c) ? 0 : 1;
  return count;
}
}  // namespace

Sequence::ParseError::ParseError(char c, unsigned atLine, unsigned atPosition, const Alphabet& a)
    : character(c), position(atPosition), line(atLine), alphabet(&a) {
  std::stringstream text;
  text << "Parse error: Invalid Character '" << character << "' at position " << position << " line " << line
       << " when parsing a sequence over " << alphabet->Name();
  SetMessage(text);
}

Sequence& Sequence::operator=(const char* text) {
  codes.resize(CountLetters(text));
  SequenceIterator at = begin();
  Append(at, text, 0);
  return *this;
}

Sequence& Sequence::operator+=(const char* text) {
  const std::size_t oldLength = codes.size();
  codes.resize(oldLength + CountLetters(text));
  // Taken after the resize, because growing the vector may move its storage and invalidate earlier
  // iterators.
  SequenceIterator at = begin() + static_cast<std::ptrdiff_t>(oldLength);
  Append(at, text, static_cast<unsigned>(oldLength));
  return *this;
}

void Sequence::Append(SequenceIterator& at, const char* text, unsigned oldLength) {
  unsigned line = 1;
  unsigned position = 0;
  for (const char* c = text; *c != '\0'; ++c) {
    // Tested before the blanks, since isspace accepts a line end too and the line count would be
    // lost.
    if (*c == '\n') {
      ++line;
      position = 0;
      continue;
    }
    if (IsBlank(*c)) continue;
    ++position;
    const int code = alphabet->CodeOrNone(*c);
    if (code < 0) {
      // Cuts off both the codes written so far and the slots not yet filled. After `=` the old
      // length is 0, so nothing remains.
      codes.resize(oldLength);
      throw ParseError(*c, line, position, *alphabet);
    }
    *at = code;
    ++at;
  }
}

bool Sequence::CString(char* buffer, int size) const {
  // One byte holds only the NUL, which is a complete result for an empty sequence and a cut one
  // for any other.
  if (codes.empty() || size <= 1) {
    buffer[0] = '\0';
    return codes.empty();
  }
  // One byte is kept for the NUL: size 4 leaves room for 3, so ACDEF becomes "ACD" and the result
  // is false.
  const std::size_t room = static_cast<std::size_t>(size) - 1;
  std::size_t written = 0;
  for (; written < codes.size() && written < room; ++written)
    buffer[written] = alphabet->Letter(codes[written]);
  buffer[written] = '\0';
  return written == codes.size();
}

std::istream& operator>>(std::istream& stream, Sequence& sequence) {
  sequence.codes.clear();
  // Another read at the end of the stream would set failbit; here the sequence is just left empty.
  if (stream.eof()) return stream;
  char c;
  if (!(stream >> c)) return stream;
  if (c == '>' || c == '@') {
    // The header is discarded whatever its length.
    stream.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
    if (!(stream >> c)) return stream;
  }
  const Alphabet& alphabet = sequence.GetAlphabet();
  while (stream) {
    if (c == '>' || c == '@') {
      // The marker goes back so that the next call finds it as its own header. A header followed
      // directly by another therefore gives an empty record.
      stream.putback(c);
      break;
    }
    sequence.codes.push_back(alphabet.Code(c));
    if (!(stream >> c)) break;
  }
  return stream;
}

std::ostream& operator<<(std::ostream& stream, const Sequence& sequence) {
  const Alphabet& alphabet = sequence.GetAlphabet();
  for (int code : sequence.codes) stream.put(alphabet.Letter(code));
  return stream;
}
