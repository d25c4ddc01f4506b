#ifndef VELLICOR_SEQTOOLS_ALPHABET_H
#define VELLICOR_SEQTOOLS_ALPHABET_H

// An alphabet maps the letters of an ordered letter string to integer codes
// (the letter's position) and back. Every letter but '-' is accepted in upper
// and lower case. The last letter is always the gap '-'. Codes below
// `baseCount` are base letters (at most 32), the codes up to the gap are
// ambiguity letters.
//
// Two process-wide alphabets exist, constructed before `main` (dnaAlphabet
// first) and never changed: sequences, matrices and exceptions keep plain
// pointers to them.

#include <array>
#include <cstdint>
#include <initializer_list>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "exceptions/exception_base.h"

class Alphabet {
 public:
  // "Invalid character 'J' in protein"
  class InvalidCharacter : public ExceptionBase {
   public:
    InvalidCharacter(char character, const Alphabet& alphabet);
    char character;
    const Alphabet* alphabet;
  };
  // "Invalid letter code '99' for protein"
  class InvalidCharacterCode : public ExceptionBase {
   public:
    InvalidCharacterCode(int code, const Alphabet& alphabet);
    int code;
    const Alphabet* alphabet;
  };
  // For code that must refuse sequences over two different alphabets.
  class MatchError : public ExceptionBase {
   public:
    MatchError(const Alphabet& first, const Alphabet& second);
    const Alphabet* first;
    const Alphabet* second;
  };

  Alphabet(unsigned baseCount, const char* letterString);
  Alphabet(const Alphabet&) = delete;
  Alphabet& operator=(const Alphabet&) = delete;
  virtual ~Alphabet();
  virtual const char* Name() const = 0;

  int Size() const { return static_cast<int>(letters.size()); }
  // Code of an accepted character; throws InvalidCharacter otherwise.
  int Code(char character) const;
  // Code of an accepted character, or -1: the unchecked fast path of readers.
  int CodeOrNone(char character) const { return codeTable[static_cast<unsigned char>(character)]; }
  // Letter of a code; throws InvalidCharacterCode outside 0..Size()-1.
  char Letter(int code) const;
  // Letter-class test: class 4 is the gap, 2 an ambiguity letter, 1 a base
  // letter; true when the class's bit is set in `mask`.
  bool Probe(int code, int mask) const;

  // "dna"/"nucl" -> dnaAlphabet, "protein"/"aa" -> proteinAlphabet, exact
  // case; any other name throws ExceptionBase("invalid alphabet").
  static const Alphabet& GetAlphabet(const std::string& name);

  std::vector<int> codes;  // every code, ascending: codes[i] == i
  int gapCode;
  char gapLetter;
  unsigned baseCount;
  std::vector<char> letters;  // the letter of each code, upper case

  // The base codes the letter of `code` stands for: itself for a base letter,
  // none for the gap.
  std::set<int> Expansion(int code) const;

 protected:
  // Makes `letter` stand for `bases` too (the alphabets' constructors).
  void Expand(char letter, std::initializer_list<char> bases);

 private:
  std::array<int, 256> codeTable;  // the code of each accepted character (both cases), -1 = refused
  // Bit b of a code's entry: it stands for base code b. Bits rather than
  // sets: the two alphabets are built before `main` at every start.
  std::vector<std::uint32_t> expansionBits;
};

class DnaAlphabet : public Alphabet {
 public:
  DnaAlphabet();
  const char* Name() const override;
};

class ProteinAlphabet : public Alphabet {
 public:
  ProteinAlphabet();
  const char* Name() const override;
};

// Writes a refused character as the messages show it: a printable character
// as itself, any other byte as \xHH (lower-case hex digits).
void WriteCharacter(std::ostream& out, char character);

extern const DnaAlphabet dnaAlphabet;          // "ACGTURYMKWSBDHVN-", 5 base letters
extern const ProteinAlphabet proteinAlphabet;  // "ARNDCQEGHILKMFPSTWYVBZX-", gap code 23

#endif
