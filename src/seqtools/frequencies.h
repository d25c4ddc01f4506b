#ifndef VELLICOR_SEQTOOLS_FREQUENCIES_H
#define VELLICOR_SEQTOOLS_FREQUENCIES_H

// A distribution over the letters of one alphabet. Raw weights come from
// counting sequences or from a frequencies file; `Normalize` derives the
// probabilities, their logarithms and the cumulative distribution, from which
// letters are drawn. The derived vectors are zero until `Normalize` succeeds.

#include <string>
#include <vector>

#include "seqtools/alphabet_vector.h"
#include "seqtools/drand48.h"
#include "seqtools/sequence.h"

class Frequencies {
 public:
  // "Could not open NAME": a frequencies file that cannot be read.
  class OpenError : public ExceptionBase {
   public:
    explicit OpenError(const std::string& fileName);
  };

  explicit Frequencies(const Alphabet& over);

  void Reset();                          // every element of every vector to 0
  void Count(const Sequence& sequence);  // +1 per occurrence; does not normalise
  // Weights over their total; does nothing when the total is not above 0.
  void Normalize();
  // Reads "letter weight" lines (see AlphabetVector::StreamIn), then
  // normalises. Throws OpenError when the file cannot be opened.
  void ReadFromFile(const std::string& fileName);

  // One draw; the smallest code whose cumulative value reaches it. When none
  // does (not normalised, or rounding left the total below the draw): the
  // highest code of positive probability, or 0 when there is none.
  int RandomLetter(DRand48& random) const;
  void RandomSequence(DRand48& random, const SequenceIterator& from, const SequenceIterator& to) const;
  void RandomSequence(DRand48& random, Sequence& sequence, unsigned length) const;

  AlphabetVector<double> counts;
  std::vector<double> cumulative;
  std::vector<double> probabilities;
  std::vector<double> logProbabilities;
  int size;
};

#endif
