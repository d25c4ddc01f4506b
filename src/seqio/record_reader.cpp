#include "seqio/record_reader.h"

#include <cctype>
#include <sstream>
#include <utility>

#include "seqtools/alphabet.h"

namespace {
constexpr int endOfFile = std::char_traits<char>::eof();
constexpr std::size_t keptHeaderLength = 65536;

bool IsBlank(int character) { return std::isspace(static_cast<unsigned char>(character)) != 0; }
}  // namespace

RecordReader::InvalidCharacter::InvalidCharacter(const std::string& file, std::size_t recordNumber,
                                                 const std::string& recordId, std::size_t lineNumber,
                                                 char refused)
    : record(recordNumber), line(lineNumber), id(recordId), character(refused) {
  std::stringstream text;
  text << "vellicor: " << file << " record " << record << " (" << id << "), line " << line
       << ": invalid character '";
  // As the alphabet's own message writes a refused character.
  WriteCharacter(text, character);
  text << "'";
  SetMessage(text);
}

RecordReader::RecordReader(std::istream& input, std::string name, SkipHandler handler)
    : stream(&input), fileName(std::move(name)), onSkipped(std::move(handler)) {}

void RecordReader::CountLineEnd(int character) {
  // CR LF is one line end: the LF right after a CR adds nothing.
  if (character == '\n') {
    if (!previousWasCr) ++line;
    previousWasCr = false;
  } else if (character == '\r') {
    ++line;
    previousWasCr = true;
  } else {
    previousWasCr = false;
  }
}

void RecordReader::ReadHeader(SequenceRecord& record) {
  // Like the pair reader: the header runs to the next LF or CR, which is
  // consumed with it; after CR LF the LF is read as a blank.
  std::streambuf* buffer = stream->rdbuf();
  std::string& header = record.description;  // the raw text first, parsed in place below
  header.clear();
  int c = buffer->sbumpc();  // the '>'
  CountLineEnd(c);
  for (c = buffer->sbumpc(); c != endOfFile && c != '\n' && c != '\r'; c = buffer->sbumpc()) {
    if (header.size() < keptHeaderLength) header.push_back(static_cast<char>(c));
  }
  if (c != endOfFile) CountLineEnd(c);

  std::size_t at = 0;
  while (at < header.size() && IsBlank(header[at])) ++at;
  std::size_t idEnd = at;
  while (idEnd < header.size() && !IsBlank(header[idEnd])) ++idEnd;
  record.id.assign(header, at, idEnd - at);
  std::size_t end = header.size();
  while (end > idEnd && IsBlank(header[end - 1])) --end;
  while (idEnd < end && IsBlank(header[idEnd])) ++idEnd;
  header.erase(end);
  header.erase(0, idEnd);
}

void RecordReader::SkipRecord() {
  std::streambuf* buffer = stream->rdbuf();
  for (int c = buffer->sgetc(); c != endOfFile && c != '>'; c = buffer->sgetc()) {
    buffer->sbumpc();
    CountLineEnd(c);
  }
}

bool RecordReader::Next(SequenceRecord& record) {
  if (stopped) return false;
  std::streambuf* buffer = stream->rdbuf();
  if (buffer == nullptr || !stream->good()) {
    stopped = true;
    return false;
  }
  // Text before the first header is passed over (after a record the next
  // character already is a '>').
  int next = buffer->sgetc();
  for (; next != endOfFile && next != '>'; next = buffer->sgetc()) {
    buffer->sbumpc();
    CountLineEnd(next);
    if (!IsBlank(next)) counts.sawText = true;
  }
  const Alphabet& alphabet = record.sequence.GetAlphabet();
  while (next == '>') {
    counts.sawHeader = counts.sawText = true;
    record.number = ++counts.records;
    record.headerLine = line;
    ReadHeader(record);
    record.sequence.codes.clear();
    bool refused = false;
    for (next = buffer->sgetc(); next != endOfFile && next != '>'; next = buffer->sgetc()) {
      buffer->sbumpc();
      CountLineEnd(next);
      if (IsBlank(next)) continue;
      counts.sawText = true;
      const char character = static_cast<char>(next);
      const int code = alphabet.CodeOrNone(character);
      if (code >= 0) {
        record.sequence.codes.push_back(code);
        continue;
      }
      InvalidCharacter error(fileName, record.number, record.id, line, character);
      if (!onSkipped) {
        stopped = true;
        throw error;
      }
      ++counts.skipped;
      onSkipped(error);
      SkipRecord();
      next = buffer->sgetc();
      refused = true;
      break;
    }
    if (refused) continue;
    if (record.sequence.codes.empty()) ++counts.withoutLetters;
    if (LooksLikeNucleotides(record.sequence)) ++counts.nucleotideLooking;
    return true;
  }
  stream->setstate(std::ios::eofbit);
  stopped = true;
  return false;
}

std::vector<SequenceRecord> ReadAllRecords(std::istream& stream, const std::string& fileName) {
  std::vector<SequenceRecord> records;
  RecordReader reader(stream, fileName);
  SequenceRecord record;
  while (reader.Next(record)) records.push_back(std::move(record));
  return records;
}

bool LooksLikeNucleotides(const Sequence& sequence) {
  const Alphabet& alphabet = sequence.GetAlphabet();
  std::size_t letters = 0, nucleotides = 0;
  for (int code : sequence.codes) {
    if (code == alphabet.gapCode) continue;
    ++letters;
    switch (alphabet.letters[static_cast<std::size_t>(code)]) {
      case 'A':
      case 'C':
      case 'G':
      case 'T':
      case 'N':
        ++nucleotides;
        break;
      default:
        break;
    }
  }
  return letters >= 10 && 10 * nucleotides >= 9 * letters;
}
