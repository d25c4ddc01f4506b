#ifndef VELLICOR_SEQTOOLS_SEQUENCE_TESTING_H
#define VELLICOR_SEQTOOLS_SEQUENCE_TESTING_H

// Sequences for the tests: from letters, from codes, drawn from a DRand48
// (the tests seed it, so every run draws the same sequences), and read from
// a FASTA file.

#include <cctype>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "seqtools/drand48.h"
#include "seqtools/sequence.h"

// Horse myoglobin and rabbit beta-globin: a real pair of related proteins
// (153 and 146 residues) that many tests align.
inline constexpr const char* myoglobin =
    "GLSDGEWQQVLNVWGKVEADIAGHGQEVLIRLFTGHPETLEKFDKFKHLKTEAEMKASEDLKKHGTVVLTALGGILKKKGHHEAELKPLAQSHATKHKIP"
    "IKYLEFISDAIIHVLHSKHPGNFGADAQGAMTKALELFRNDIAAKYKELGFQG";
inline constexpr const char* betaGlobin =
    "VHLSSEEKSAVTALWGKVNVEEVGGEALGRLLVVYPWTQRFFESFGDLSSANAVMNNPKVKAHGKKVLAAFSEGLSHLDNLKGTFAKLSELHCDKLHVDP"
    "ENFRLLGNVLVIVLSHHFGKEFTPQVQAAYQKVVAGVANALAHKYH";

// The letters must be protein letters; any other throws as the sequence does.
inline ProteinSequence Protein(const std::string& letters) {
  ProteinSequence sequence;
  sequence = letters.c_str();
  return sequence;
}

// Codes as they are, unchecked.
inline ProteinSequence ProteinOfCodes(std::vector<int> codes) {
  ProteinSequence sequence;
  sequence.codes = std::move(codes);
  return sequence;
}

// `length` codes, each int(random.Next() * letters): the first `letters` of
// the alphabet, the 20 base letters by default.
inline ProteinSequence RandomProtein(DRand48& random, int length, int letters = 20) {
  std::vector<int> codes(static_cast<std::size_t>(length));
  for (int& code : codes) code = static_cast<int>(random.Next() * letters);
  return ProteinOfCodes(std::move(codes));
}

// The records of a FASTA file, read with a few lines of parsing: one per
// header line, holding the letters of the lines below it (any other character
// skipped). No file, no records.
inline std::vector<ProteinSequence> ReadProteins(const std::string& path) {
  std::ifstream file(path);
  std::vector<ProteinSequence> records;
  std::string line;
  while (std::getline(file, line)) {
    if (!line.empty() && line[0] == '>') {
      records.emplace_back();
      continue;
    }
    for (const char letter : line)
      if (std::isalpha(static_cast<unsigned char>(letter)))
        records.back().codes.push_back(proteinAlphabet.Code(letter));
  }
  return records;
}

#endif
