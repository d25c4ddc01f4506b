// Fuzz target: the frequencies text format, then normalising and drawing.
// A refused letter is an InvalidCharacter; any other line is read or ignored;
// every draw is a valid code.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "seqtools/frequencies.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::istringstream input(std::string(reinterpret_cast<const char*>(data), size));
  Frequencies frequencies(proteinAlphabet);
  try {
    frequencies.counts.StreamIn(input);
  } catch (const Alphabet::InvalidCharacter&) {
    return 0;
  }
  frequencies.Normalize();
  DRand48 random(1);
  for (int draw = 0; draw < 16; ++draw) {
    const int code = frequencies.RandomLetter(random);
    if (code < 0 || code >= proteinAlphabet.Size()) std::abort();
  }
  return 0;
}
