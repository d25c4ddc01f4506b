#ifndef VELLICOR_VELLICOR_PAIR_READER_H
#define VELLICOR_VELLICOR_PAIR_READER_H

// The pair reader: the letters of the first FASTA record go to `first`, those
// of the second to `second`; text before the first '>' line is skipped and
// reading stops after the third '>' line (left standing just after it) or at
// the end of the stream. A '>' anywhere starts a header; blanks and line ends
// (CR LF too) between letters are skipped; header lines of any length are
// discarded, and end at a newline or a carriage return (old Mac files).
// Codes are appended, never cleared. A character the alphabet refuses inside
// a record throws Alphabet::InvalidCharacter; codes read before it stay. Input that ends early leaves the
// sequences short (even empty): not an error here. A stream that fails ends the reading like its end does.

// The program reads its pairs with the record reader (seqio/record_reader.h,
// through pair_source.h); this reader stays as the plain statement of the
// format that the record reader's tests and the fasta_reader fuzz target
// hold the record reader to.

#include <istream>

#include "seqtools/sequence.h"

void ReadFastaPair(std::istream& stream, Sequence& first, Sequence& second);

#endif
