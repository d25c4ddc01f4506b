/*
 * Builds the DNA and protein alphabets from their letter strings and translates between characters
 * and codes. The base constructor fills one table for each direction; the derived constructors
 * then call Expand, which relies on those tables, to record which bases an ambiguity letter
 * covers. Lookups only read the tables afterwards. The exception constructors write their message
 * at once, using the alphabet's Name.
 */
#include "seqtools/alphabet.h"

#include <cctype>
#include <initializer_list>
#include <sstream>

// A printable character as itself; any other byte (a control character, NUL,
// part of a UTF-8 sequence) as \xHH, so that the message stays one readable
// line of plain text.
void WriteCharacter(std::ostream& out, char character) {
  // Plain char may be signed, and isprint is undefined for negative values other than EOF. The
  // unsigned value also keeps the shift right: 0xff gives 15 and 15, written as \xff.
  const auto byte = static_cast<unsigned char>(character);
  if (std::isprint(byte)) {
    out << character;
    return;
  }
  const char* const digits = "0123456789abcdef";
  out << "\\x" << digits[byte >> 4] << digits[byte & 0xf];
}

// Name is pure virtual in Alphabet, so this must not be thrown from the base constructor; in the
// derived constructors' bodies it already works.
Alphabet::InvalidCharacter::InvalidCharacter(char c, const Alphabet& a) : character(c), alphabet(&a) {
  std::stringstream text;
  text << "Invalid character '";
  WriteCharacter(text, character);
  text << "' in " << alphabet->Name();
  SetMessage(text);
}

Alphabet::InvalidCharacterCode::InvalidCharacterCode(int c, const Alphabet& a) : code(c), alphabet(&a) {
  std::stringstream text;
  text << "Invalid letter code '" << code << "' for " << alphabet->Name();
  SetMessage(text);
}

Alphabet::MatchError::MatchError(const Alphabet& a, const Alphabet& b) : first(&a), second(&b) {
  std::stringstream text;
  // The addresses tell the two objects apart even if their names are equal.
  text << "different alphabets " << first->Name() << "(" << static_cast<const void*>(first)
       << ") and alphabet " << second->Name() << "(" << static_cast<const void*>(second) << ")";
  SetMessage(text);
}

Alphabet::Alphabet(unsigned bases, const char* letterString) : baseCount(bases) {
  const std::string text(letterString);
  const int length = static_cast<int>(text.size());
  codes.assign(length, 0);
  letters.assign(length, '\0');
  expansionBits.assign(length, 0);
  // Must precede the loop: a byte that no letter claims keeps -1, which is how CodeOrNone reports
  // a refusal.
  codeTable.fill(-1);
  for (int i = 0; i < length; ++i) {
    const char letter = text[i];
    codeTable[static_cast<unsigned char>(letter)] = i;
    if (letter != '-') {
      // tolower in the default "C" locale: the alphabets are ASCII
      codeTable[static_cast<unsigned char>(std::tolower(static_cast<unsigned char>(letter)))] = i;
    }
    letters[i] = letter;
    codes[i] = i;
    // Besides marking a base letter as standing for itself, the condition keeps the shift below 32
    // as long as there are at most 32 bases.
    if (static_cast<unsigned>(i) < baseCount) expansionBits[i] = std::uint32_t{1} << i;
  }
  gapLetter = '-';
  // Holds only because the letter string ends in '-'; for the 24 protein letters it is 23.
  gapCode = length - 1;
}

Alphabet::~Alphabet() = default;

// Reads the bits from low to high. Protein 'B' is code 20 with bits 2 (N) and 3 (D), so it gives
// {2, 3}. A code outside the alphabet makes at() throw std::out_of_range, a negative one included,
// since the cast turns it into a huge index.
std::set<int> Alphabet::Expansion(int code) const {
  std::set<int> bases;
  for (unsigned base = 0; base < baseCount; ++base)
    if ((expansionBits.at(static_cast<std::size_t>(code)) >> base) & 1) bases.insert(static_cast<int>(base));
  return bases;
}

// Adds to the bits already set. Both lookups throw InvalidCharacter for a letter that the alphabet
// lacks.
void Alphabet::Expand(char letter, std::initializer_list<char> bases) {
  for (char base : bases) expansionBits[Code(letter)] |= std::uint32_t{1} << Code(base);
}

int Alphabet::Code(char character) const {
  const int code = CodeOrNone(character);
  if (code < 0) throw InvalidCharacter(character, *this);
  return code;
}

char Alphabet::Letter(int code) const {
  if (code < 0 || code >= Size()) throw InvalidCharacterCode(code, *this);
  return letters[code];
}

bool Alphabet::Probe(int code, int mask) const {
  int letterClass = 1;
  // The gap is tested first because its code is also at or above baseCount and would otherwise
  // pass for an ambiguity letter. For DNA, code 5 ('R') is class 2, so mask 6 accepts it and mask
  // 1 does not.
  if (code == Size() - 1) {
    letterClass = 4;
  } else if (code >= static_cast<int>(baseCount)) {
    letterClass = 2;
  }
  return (letterClass & mask) != 0;
}

const Alphabet& Alphabet::GetAlphabet(const std::string& name) {
  if (name == "dna" || name == "nucl") return dnaAlphabet;
  if (name == "protein" || name == "aa") return proteinAlphabet;
  throw ExceptionBase("invalid alphabet");
}

// T and U are separate bases with codes 3 and 4, so a letter that covers one has to list the other
// as well.
DnaAlphabet::DnaAlphabet() : Alphabet(5, "ACGTURYMKWSBDHVN-") {
  Expand('R', {'A', 'G'});
  Expand('Y', {'C', 'T', 'U'});
  Expand('M', {'A', 'C'});
  Expand('K', {'G', 'T', 'U'});
  Expand('W', {'A', 'T', 'U'});
  Expand('S', {'C', 'G'});
  Expand('B', {'C', 'G', 'T', 'U'});
  Expand('D', {'A', 'G', 'T', 'U'});
  Expand('H', {'A', 'C', 'T', 'U'});
  Expand('V', {'A', 'C', 'G'});
  Expand('N', {'A', 'C', 'G', 'T', 'U'});
}

const char* DnaAlphabet::Name() const { return "dna"; }

ProteinAlphabet::ProteinAlphabet() : Alphabet(20, "ARNDCQEGHILKMFPSTWYVBZX-") {
  Expand('B', {'N', 'D'});
  Expand('Z', {'Q', 'E'});
  Expand('X', {'A', 'R', 'N', 'D', 'C', 'Q', 'E', 'G', 'H', 'I',
               'L', 'K', 'M', 'F', 'P', 'S', 'T', 'W', 'Y', 'V'});
}

const char* ProteinAlphabet::Name() const { return "protein"; }

// Both globals live in this one translation unit, so their order of
// construction is the order of definition.
const DnaAlphabet dnaAlphabet;
const ProteinAlphabet proteinAlphabet;
