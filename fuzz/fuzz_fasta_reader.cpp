// Fuzz target: the pair reader and the one-record stream reader on any bytes.
// Either reads the letters or refuses a character with InvalidCharacter;
// every code it keeps must be a valid protein code.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "vellicor/fasta_reader.h"

namespace {
void CheckCodes(const Sequence& sequence) {
  for (int code : sequence.codes) {
    if (code < 0 || code >= proteinAlphabet.Size()) std::abort();
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  {
    std::istringstream input(text);
    ProteinSequence first, second;
    try {
      ReadSequence(input, first, second);
    } catch (const Alphabet::InvalidCharacter&) {
    }
    CheckCodes(first);
    CheckCodes(second);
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
