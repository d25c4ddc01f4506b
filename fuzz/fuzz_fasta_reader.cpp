// Fuzz target: the pair reader and the one-record stream reader on any bytes.
// The pair reader must agree with the format stated directly on the text
// (Expected below): the same codes in each record, a refused character exactly
// where the format refuses one, and the stream left just after the third
// header line or at the end. Every code the record reader keeps must be a
// valid protein code.

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "vellicor/pair_reader.h"

namespace {
void CheckCodes(const Sequence& sequence) {
  for (int code : sequence.codes) {
    if (code < 0 || code >= proteinAlphabet.Size()) std::abort();
  }
}

// The pair format on a string: text before the first '>' is skipped, a '>'
// opens a header that runs to the line end (LF or CR), the third header ends
// the reading, blanks are skipped and any other character must be a letter.
struct Expected {
  std::vector<int> first, second;
  bool refused = false;
  std::size_t unread = 0;  // offset of the first character left in the stream
};

Expected Read(const std::string& text) {
  Expected expected;
  int record = 0;
  std::size_t at = 0;
  while (at < text.size()) {
    if (text[at] == '>') {
      const std::size_t lineEnd = text.find_first_of("\n\r", at);
      at = lineEnd == std::string::npos ? text.size() : lineEnd + 1;
      if (++record == 3) break;
      continue;
    }
    const char character = text[at++];
    if (record == 0 || std::isspace(static_cast<unsigned char>(character))) continue;
    const int code = proteinAlphabet.CodeOrNone(character);
    if (code < 0) {
      expected.refused = true;
      break;
    }
    (record == 1 ? expected.first : expected.second).push_back(code);
  }
  expected.unread = at;
  return expected;
}

std::string Rest(std::istream& input) {
  input.clear();
  std::ostringstream rest;
  rest << input.rdbuf();
  return rest.str();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  {
    const Expected expected = Read(text);
    std::istringstream input(text);
    ProteinSequence first, second;
    bool refused = false;
    try {
      ReadFastaPair(input, first, second);
    } catch (const Alphabet::InvalidCharacter&) {
      refused = true;
    }
    if (refused != expected.refused || first.codes != expected.first || second.codes != expected.second) {
      std::abort();
    }
    if (Rest(input) != text.substr(expected.unread)) std::abort();
  }
  {
    std::istringstream input(text);
    ProteinSequence record;
    for (int i = 0; i < 4; ++i) {
      try {
        input >> record;
      } catch (const Alphabet::InvalidCharacter&) {
        break;
      }
      CheckCodes(record);
    }
  }
  return 0;
}
