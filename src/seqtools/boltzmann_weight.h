#ifndef VELLICOR_SEQTOOLS_BOLTZMANN_WEIGHT_H
#define VELLICOR_SEQTOOLS_BOLTZMANN_WEIGHT_H

// The Boltzmann weights exp(score(a, b) / T) of every letter pair of a
// substitution matrix at temperature T, as extended-range numbers: element
// (a, b), a a code of the matrix's row alphabet and b of its column alphabet.
// Built once, read-only afterwards. Holds no gap weights: the partition
// functions form those from `temperature` themselves.

#include "exceptions/exception_base.h"
#include "extended_range/xdouble.h"
#include "seqtools/alphabet_vector.h"
#include "seqtools/frequencies.h"

class BoltzmannWeight : public AlphabetMatrix<xdouble> {
 public:
  // "Boltzmann weight of score 0 at temperature 0 is undefined": score/T is
  // not a number (0/0, or a NaN temperature).
  class UndefinedWeight : public ExceptionBase {
   public:
    UndefinedWeight(int score, double temperature);
  };

  // The temperature is not checked: a negative one inverts the order of the
  // weights; one at which a score/T leaves the range of xdouble (T = 0 with a
  // nonzero score, say) throws XdoubleRangeError "xdouble: overflow" or
  // "xdouble: underflow" at the first such pair in row-major order; a pair
  // whose score/T is NaN throws UndefinedWeight. `matrix` must outlive this.
  BoltzmannWeight(const ScoreMatrix& matrix, double forTemperature);

  // Sum over all letter pairs of p1[a] * p2[b] * weight(a, b), with p1 the
  // probabilities of `first` (over the row alphabet) and p2 those of `second`
  // (over the column alphabet): the mean weight of a pair drawn from the two
  // compositions. Zero when neither was normalised. Throws
  // Alphabet::MatchError when a distribution is over another alphabet.
  xdouble Average(const Frequencies& first, const Frequencies& second) const;

  double temperature;
  const ScoreMatrix& scoreMatrix;  // kept for reference; no operation reads it
};

#endif
