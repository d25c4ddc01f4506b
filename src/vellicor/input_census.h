#ifndef VELLICOR_VELLICOR_INPUT_CENSUS_H
#define VELLICOR_VELLICOR_INPUT_CENSUS_H

// Counts what passes through a stream on its way to the pair reader, for the
// warnings about input that is probably a mistake: the number of FASTA
// records (a '>' outside a header line starts one, as the readers have it)
// and whether any text came before the first header. Wraps the source's
// buffer and hands the bytes on unchanged; Drain() reads what the pair
// reader left, so the count covers the whole input.

#include <cstddef>
#include <istream>
#include <streambuf>
#include <string>

class InputCensus : public std::streambuf {
 public:
  explicit InputCensus(std::istream& input) : source(*input.rdbuf()) {}

  // Reads the rest of the source through the census.
  void Drain();

  std::size_t Records() const { return records; }
  // The id (first word of the header) of record 1 or 2, for naming the
  // pair; empty when the record is missing or its header has no word.
  const std::string& Id(std::size_t record) const { return ids[record - 1]; }
  // Some byte other than a blank before the first header, or anywhere when
  // there is none.
  bool TextWithoutHeader() const { return textBeforeHeader; }

 protected:
  int_type underflow() override;

 private:
  void Count(const char* begin, const char* end);

  std::streambuf& source;
  char chunk[65536];
  std::size_t records = 0;
  bool inHeader = false;
  bool textBeforeHeader = false;
  std::string ids[2];
  bool inId = false;  // within the first word of a header of record 1 or 2
  static constexpr std::size_t longestId = 1024;
};

#endif
