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

class InputCensus : public std::streambuf {
 public:
  explicit InputCensus(std::istream& input) : source(*input.rdbuf()) {}

  // Reads the rest of the source through the census.
  void Drain();

  std::size_t Records() const { return records; }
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
};

#endif
