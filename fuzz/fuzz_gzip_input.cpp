// Fuzz target: InputSource on hostile bytes, as given and behind a valid
// gzip header (so that the deflate data itself is hostile), read through the
// record reader. Reading either ends or throws InputSource::Error; plain
// input passes through unchanged; the records read while the input streams
// in are the records of its whole decompressed text. Output is streamed and
// counted, never held whole beyond a cap, so a bomb costs time, not memory.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "seqio/input_source.h"
#include "seqio/record_reader.h"

namespace {
constexpr std::size_t outputCap = 1 << 24;

struct Outcome {
  std::string text;  // at most outputCap bytes
  bool failed = false;
};

Outcome Decompress(const std::string& bytes) {
  Outcome outcome;
  std::istringstream standardInput(bytes);
  try {
    InputSource source("-", standardInput);
    const bool gzip = source.IsGzip();
    std::istream& stream = source.Stream();
    char chunk[4096];
    while (outcome.text.size() < outputCap && (stream.read(chunk, sizeof chunk) || stream.gcount() > 0)) {
      outcome.text.append(chunk, static_cast<std::size_t>(stream.gcount()));
    }
    if (!gzip && outcome.text != bytes) std::abort();
  } catch (const InputSource::Error& error) {
    if (error.Message().find('\n') != std::string::npos) std::abort();
    outcome.failed = true;
  }
  return outcome;
}

// Records as "id description number line letters" lines, or the error.
std::string Records(std::istream& stream) {
  std::string summary;
  RecordReader reader(
      stream, "f", [&](const RecordReader::InvalidCharacter& error) { summary += error.Message() + "\n"; });
  SequenceRecord record;
  std::ostringstream line;
  while (reader.Next(record)) {
    line.str("");
    line << record.id << ' ' << record.description << ' ' << record.number << ' ' << record.headerLine << ' '
         << record.sequence << '\n';
    summary += line.str();
  }
  return summary;
}

void Check(const std::string& bytes) {
  const Outcome whole = Decompress(bytes);
  if (whole.failed || whole.text.size() >= outputCap) return;
  std::istringstream standardInput(bytes);
  InputSource source("-", standardInput);
  std::istringstream text(whole.text);
  if (Records(source.Stream()) != Records(text)) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  Check(bytes);
  // A gzip header (deflate, no flags, no name) in front of the bytes.
  static const char header[] = {'\x1f', '\x8b', 8, 0, 0, 0, 0, 0, 0, 3};
  Check(std::string(header, sizeof header) + bytes);
  return 0;
}
