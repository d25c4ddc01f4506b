#ifndef VELLICOR_SEQIO_RECORD_READER_H
#define VELLICOR_SEQIO_RECORD_READER_H

// The FASTA record reader: every record of a stream, named and numbered, one
// at a time. It reads letters exactly as the pair reader does: text before
// the first '>' is ignored; a '>' anywhere, also in mid-line, starts a
// header, which runs to the next LF or CR; letters may stand on any number of
// lines, in either case; blanks (the "C" locale's isspace: blank, tab, LF,
// VT, FF, CR, in any locale) are skipped; every other character must be a
// letter of proteinAlphabet (ARNDCQEGHILKMFPSTWYVBZX, and '-'). So the first
// two records hold the same codes as the pair reader's first and second
// sequence.
//
// Line numbers count from 1. LF ends a line, CR LF ends one line, a lone CR
// ends a line too (old Mac files).

#include <cstddef>
#include <functional>
#include <istream>
#include <string>
#include <vector>

#include "exceptions/exception_base.h"
#include "seqtools/sequence.h"

struct SequenceRecord {
  std::string id;           // the header's first word, after '>' and any blanks
  std::string description;  // the rest of the header, blanks trimmed at both ends
  std::size_t number = 0;   // 1-based position of the record in the stream
  std::size_t headerLine = 0;
  ProteinSequence sequence;
};

// Counts for warnings about an input, over the records read so far.
struct RecordCounts {
  std::size_t records = 0;  // headers met, the skipped records included
  std::size_t skipped = 0;  // records dropped for an invalid character
  std::size_t withoutLetters = 0;
  std::size_t nucleotideLooking = 0;  // records for which LooksLikeNucleotides holds
  bool sawHeader = false;
  bool sawText = false;  // any byte other than a blank, before or inside a record
};

class RecordReader {
 public:
  // "vellicor: FILE record N (ID), line L: invalid character 'C'", the
  // character as the alphabet's InvalidCharacter writes it (a byte that is
  // not printable as \xHH).
  class InvalidCharacter : public ExceptionBase {
   public:
    InvalidCharacter(const std::string& file, std::size_t record, const std::string& id, std::size_t line,
                     char character);
    std::size_t record, line;
    std::string id;
    char character;
  };
  // Called for each record dropped in skip mode, with the error that would
  // otherwise have been thrown.
  using SkipHandler = std::function<void(const InvalidCharacter&)>;

  // Reads `stream` (not owned), calling it `fileName` in messages. Without a
  // handler an invalid character throws InvalidCharacter; with one the
  // record is dropped (its remaining text up to the next '>' is passed over),
  // the handler is told, and reading goes on with the next record.
  RecordReader(std::istream& stream, std::string fileName, SkipHandler onSkipped = {});

  // Fills `record` with the next record and returns true, or returns false at
  // the end of the stream (a stream that fails ends the reading like its
  // end). The record is complete when this returns: the reader has looked at
  // the next '>' but left it unread. Headers of any length are read; only
  // their first 65,536 characters are kept for the id and description.
  // After an InvalidCharacter has been thrown, every further call returns
  // false. Errors of the stream itself (an InputSource's) pass through.
  bool Next(SequenceRecord& record);

  const RecordCounts& Counts() const { return counts; }

 private:
  void ReadHeader(SequenceRecord& record);
  // Passes over the rest of a refused record, counting its lines.
  void SkipRecord();
  void CountLineEnd(int character);

  std::istream* stream;
  std::string fileName;
  SkipHandler onSkipped;
  RecordCounts counts;
  std::vector<int> letters;  // the record being read, reused from record to record
  std::size_t line = 1;
  bool previousWasCr = false;
  bool stopped = false;
};

// Every record of `stream`, in order; throws RecordReader::InvalidCharacter
// on the first refused character.
std::vector<SequenceRecord> ReadAllRecords(std::istream& stream, const std::string& fileName);

// True for a sequence that looks like DNA or RNA written in protein letters:
// at least 10 letters other than the gap, and at least 90% of them A, C, G,
// T or N (N as the unknown base). 'U' is not a protein letter, so RNA with U
// never reaches this test: the reader refuses the 'U' first.
bool LooksLikeNucleotides(const Sequence& sequence);

#endif
