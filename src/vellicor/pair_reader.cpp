#include "vellicor/pair_reader.h"

#include <cctype>
#include <limits>

void ReadFastaPair(std::istream& stream, Sequence& first, Sequence& second) {
  int record = 0;
  std::streambuf* buffer = stream.rdbuf();
  if (buffer == nullptr || !stream.good()) return;
  // Reads the stream buffer directly: one look-ahead, one read and one table
  // lookup per character.
  constexpr int endOfFile = std::char_traits<char>::eof();
  for (int next = buffer->sgetc(); next != endOfFile; next = buffer->sgetc()) {
    if (next == '>') {
      // A header: discard through its line end, whatever its length. A
      // carriage return ends it too, so that files with old Mac line ends
      // are not read as one endless header (after CR LF the LF is a blank).
      for (int c = buffer->sbumpc(); c != endOfFile && c != '\n' && c != '\r'; c = buffer->sbumpc()) {
      }
      if (++record == 3) return;
      continue;
    }
    buffer->sbumpc();
    const char character = static_cast<char>(next);
    if (record == 0 || std::isspace(static_cast<unsigned char>(character))) continue;
    Sequence& target = record == 1 ? first : second;
    const int code = target.GetAlphabet().CodeOrNone(character);
    if (code < 0) throw Alphabet::InvalidCharacter(character, target.GetAlphabet());
    target.codes.push_back(code);
  }
  stream.setstate(std::ios::eofbit);
}
