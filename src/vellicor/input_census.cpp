/*
 * Counts FASTA records as their bytes pass to the reader. Count scans a chunk when underflow
 * fetches it, before the reader sees it, and its state lives in members, so a header or an id may
 * span two chunks; Drain sends the remainder the same way.
 */
#include "vellicor/input_census.h"

#include <cctype>

std::streambuf::int_type InputCensus::underflow() {
  if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
  const std::streamsize got = source.sgetn(chunk, sizeof chunk);
  if (got <= 0) return traits_type::eof();
  Count(chunk, chunk + got);
  setg(chunk, chunk, chunk + got);
  return traits_type::to_int_type(*gptr());
}

void InputCensus::Count(const char* begin, const char* end) {
  for (const char* at = begin; at != end; ++at) {
    const char character = *at;
    if (inHeader) {
      if (character == '\n' || character == '\r') {
        inHeader = false;
      } else if (records <= 2) {
        std::string& id = ids[records - 1];
        const bool blank = std::isspace(static_cast<unsigned char>(character)) != 0;
        // Blanks before the first word don't end it: "> ab cd" gives the id "ab".
        if (blank && !id.empty()) inId = false;
        if (!blank && inId && id.size() < longestId) id += character;
      }
    } else if (character == '>') {
      ++records;
      inHeader = true;
      inId = true;
    } else if (records == 0 && !std::isspace(static_cast<unsigned char>(character))) {
      textBeforeHeader = true;
    }
  }
}

void InputCensus::Drain() {
  setg(chunk, chunk, chunk);  // what the reader left in the chunk is counted already
  while (underflow() != traits_type::eof()) setg(chunk, egptr(), egptr());
}
