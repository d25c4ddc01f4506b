/*
 * Turns letter counts into probabilities and draws random letters from them. Count or ReadFromFile
 * fills the counts, Normalize derives the other vectors, and RandomLetter searches the cumulative
 * one.
 */
#include "seqtools/frequencies.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

Frequencies::OpenError::OpenError(const std::string& fileName) {
  std::stringstream text;
  text << "Could not open " << fileName;
  SetMessage(text);
}

Frequencies::Frequencies(const Alphabet& over)
    : counts(over),
      cumulative(over.Size(), 0.0),
      probabilities(over.Size(), 0.0),
      logProbabilities(over.Size(), 0.0),
      size(over.Size()) {}

void Frequencies::Reset() {
  std::fill(counts.values.begin(), counts.values.end(), 0.0);
  std::fill(cumulative.begin(), cumulative.end(), 0.0);
  std::fill(probabilities.begin(), probabilities.end(), 0.0);
  std::fill(logProbabilities.begin(), logProbabilities.end(), 0.0);
}

void Frequencies::Count(const Sequence& sequence) {
  for (int code : sequence.codes) counts[code] += 1.0;
}

void Frequencies::Normalize() {
  double sum = 0.0;
  for (double weight : counts.values) sum += weight;
  // Written as a negation so that a NaN total also returns; the derived vectors then keep their
  // earlier values.
  if (!(sum > 0.0)) return;
  for (int i = 0; i < size; ++i) {
    probabilities[i] = counts[i] / sum;
    // A letter with zero weight gets minus infinity here.
    logProbabilities[i] = std::log(probabilities[i]);
    cumulative[i] = i == 0 ? probabilities[0] : probabilities[i] + cumulative[i - 1];
  }
}

void Frequencies::ReadFromFile(const std::string& fileName) {
  std::ifstream file(fileName);
  if (!file.is_open()) throw OpenError(fileName);
  // Letters missing from the file keep their present counts, which then enter the total.
  counts.StreamIn(file);
  Normalize();
}

int Frequencies::RandomLetter(DRand48& random) const {
  // Drawn before the size check, so a call advances the generator by one step in either case.
  const double draw = random.Next();
  if (size == 0) return 0;
  for (int i = 0; i < size; ++i) {
    // With probabilities 0.25 and 0.75 the cumulative values are 0.25 and 1, and a draw of 0.3
    // gives code 1.
    if (cumulative[i] >= draw) return i;
  }
  for (int i = size - 1; i > 0; --i) {
    if (probabilities[i] > 0.0) return i;
  }
  return 0;
}

void Frequencies::RandomSequence(DRand48& random, const SequenceIterator& from,
                                 const SequenceIterator& to) const {
  for (SequenceIterator at = from; at != to; ++at) *at = RandomLetter(random);
}

void Frequencies::RandomSequence(DRand48& random, Sequence& sequence, unsigned length) const {
  sequence.codes.resize(length);
  RandomSequence(random, sequence.begin(), sequence.end());
}
