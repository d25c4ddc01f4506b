#include "seqio/record_reader.h"

#include <array>
#include <cstdint>
#include <sstream>
#include <utility>

#include "seqtools/alphabet.h"

namespace {
constexpr int endOfFile = std::char_traits<char>::eof();
constexpr std::size_t keptHeaderLength = 65536;

// isspace in the "C" locale, whatever locale the process runs in (a host
// such as Python sets its own): blank, tab, LF, VT, FF, CR.
constexpr bool IsBlank(int character) { return character == ' ' || (character >= '\t' && character <= '\r'); }

// The bases of LooksLikeNucleotides, N as the unknown base.
constexpr bool IsNucleotideLetter(char letter) {
  return letter == 'A' || letter == 'C' || letter == 'G' || letter == 'T' || letter == 'N';
}

// What LooksLikeNucleotides decides on, gathered one letter at a time.
struct NucleotideTally {
  std::size_t letters = 0, nucleotides = 0;
  bool LooksLikeNucleotides() const { return letters >= 10 && 10 * nucleotides >= 9 * letters; }
};

// Every byte's meaning to the letter loop, so that a record's byte costs one
// lookup: a letter's code and whether it counts as a letter and as a base
// for the tally, or what else the byte is. Built from proteinAlphabet, the
// alphabet of every record.
class ByteKinds {
 public:
  enum Kind : std::int8_t { letter, blank, lineEnd, header, refused };
  struct Entry {
    Kind kind = refused;
    std::uint8_t counted = 0;     // 1 for a letter other than the gap
    std::uint8_t nucleotide = 0;  // 1 for a letter IsNucleotideLetter holds for
    int code = -1;
  };

  static const ByteKinds& Protein() {
    static const ByteKinds kinds(proteinAlphabet);
    return kinds;
  }
  const Entry& operator[](int byte) const { return entries[static_cast<std::size_t>(byte)]; }

 private:
  explicit ByteKinds(const Alphabet& alphabet) {
    for (int byte = 0; byte < 256; ++byte) {
      Entry& entry = entries[static_cast<std::size_t>(byte)];
      const int code = alphabet.CodeOrNone(static_cast<char>(byte));
      if (byte == '\n' || byte == '\r') {
        entry.kind = lineEnd;
      } else if (IsBlank(byte)) {
        entry.kind = blank;
      } else if (byte == '>') {
        entry.kind = header;
      } else if (code >= 0) {
        entry.kind = letter;
        entry.code = code;
        entry.counted = code != alphabet.gapCode;
        entry.nucleotide =
            entry.counted && IsNucleotideLetter(alphabet.letters[static_cast<std::size_t>(code)]);
      }
    }
  }
  std::array<Entry, 256> entries;
};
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
  const ByteKinds& kinds = ByteKinds::Protein();
  while (next == '>') {
    counts.sawHeader = counts.sawText = true;
    record.number = ++counts.records;
    record.headerLine = line;
    ReadHeader(record);
    letters.clear();
    NucleotideTally tally;
    bool refused = false;
    for (next = buffer->sgetc(); next != endOfFile; next = buffer->snextc()) {
      const ByteKinds::Entry& entry = kinds[next];
      if (entry.kind == ByteKinds::letter) {
        previousWasCr = false;
        counts.sawText = true;
        letters.push_back(entry.code);
        tally.letters += entry.counted;
        tally.nucleotides += entry.nucleotide;
        continue;
      }
      if (entry.kind == ByteKinds::header) break;
      if (entry.kind != ByteKinds::refused) {
        CountLineEnd(next);
        continue;
      }
      buffer->sbumpc();
      CountLineEnd(next);
      counts.sawText = true;
      InvalidCharacter error(fileName, record.number, record.id, line, static_cast<char>(next));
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
    // Copied at its length: the record keeps no spare capacity, and the
    // reused buffer grows only for a record longer than all before it.
    record.sequence.codes.assign(letters.begin(), letters.end());
    if (letters.empty()) ++counts.withoutLetters;
    if (tally.LooksLikeNucleotides()) ++counts.nucleotideLooking;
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
  NucleotideTally tally;
  for (int code : sequence.codes) {
    if (code == alphabet.gapCode) continue;
    ++tally.letters;
    tally.nucleotides += IsNucleotideLetter(alphabet.letters[static_cast<std::size_t>(code)]);
  }
  return tally.LooksLikeNucleotides();
}
