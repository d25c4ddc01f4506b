#ifndef VELLICOR_ALIGN_WORD_WORD_ALIGN_TESTING_H
#define VELLICOR_ALIGN_WORD_WORD_ALIGN_TESTING_H

// What the tests of the word kernels draw their cases from: random matrices
// and letters from a seeded std::mt19937, the named matrices, and the printed
// form of a call.

#include <random>
#include <sstream>
#include <string>

#include "exceptions/exception_base.h"
#include "seqtools/alphabet_vector.h"

// Every entry drawn from {low, ..., high}·scale: with 0 in the range, words
// of several lengths and cells tie.
inline ScoreMatrix RandomMatrix(int low, int high, int scale, unsigned seed) {
  std::mt19937 random(seed);
  ScoreMatrix matrix(proteinAlphabet, proteinAlphabet);
  for (int a = 0; a < proteinAlphabet.Size(); ++a) {
    for (int b = 0; b < proteinAlphabet.Size(); ++b)
      matrix[a][b] = (low + static_cast<int>(random() % static_cast<unsigned>(high - low + 1))) * scale;
  }
  return matrix;
}

inline std::string RandomLetters(std::mt19937& random, std::size_t length, const std::string& letters) {
  std::string text;
  for (std::size_t t = 0; t < length; ++t) text += letters[random() % letters.size()];
  return text;
}

struct NamedMatrix {
  const char* name;
  ScoreMatrix matrix;
  std::string letters;  // drawn from: few letters give long equal runs
};

// What a stream prints for the call, or the line of the error it throws.
template <typename Call>
std::string Printed(Call call) {
  try {
    std::ostringstream out;
    out << call();
    return out.str();
  } catch (const ExceptionBase& error) {
    return "error: " + error.Message();
  }
}

// A word kernel's answer, `call(count)` returning the score, as one text to
// compare: "score/length", or the error line of what it throws (a best
// score beyond int).
template <typename Call>
std::string WordAnswer(Call call) {
  try {
    unsigned count = 0;
    const int score = call(count);
    return std::to_string(score) + "/" + std::to_string(count);
  } catch (const ExceptionBase& error) {
    return "error: " + error.Message();
  }
}

#endif
