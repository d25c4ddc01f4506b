#ifndef VELLICOR_STATS_KARLIN_ALTSCHUL_H
#define VELLICOR_STATS_KARLIN_ALTSCHUL_H

// Karlin–Altschul statistics of local alignment scores without shuffles.
//
// The null law of the best local score S of a query of m residues against a
// database of n residues in N records is taken as
//   P(S >= x) = 1 - exp(-E(x)),   E(x) = K * m' * n' * exp(-lambda * x),
// with the effective lengths m' = max(m - l, 1), n' = max(n - N*l, N) and
// the length adjustment l = lambda * x / H (the edge effect: an alignment of
// score x spans about lambda*x/H positions, H the relative entropy of the
// alignments in nats per position, and cannot start within that distance of
// a sequence's end). This is the score-dependent correction of Altschul,
// Bundschuh, Olsen and Hwa (2001), l = alpha*x + beta, with alpha = lambda/H
// (Altschul and Gish 1996) and beta = 0; at the score of E = 1 it is the
// classic l = ln(K m' n')/H. Fitted with the score in it, it also absorbs
// the steeper tail of short sequences, so lambda is the long-sequence one.
// The same three numbers serve the optimal score (integer scores, x the score
// itself) and the vellicor T*ln Z at one temperature (x the vellicor).
// bits = (lambda*S - ln K)/ln 2.
//
// Where the numbers come from: a table made by the calibration program in
// calibrate/ from random sequences of ProteinBackground() (see
// karlin_altschul_table.inc, generated, for the matrices and penalties it
// holds), interpolated in the temperature between its grid for the vellicor;
// or a fit to the scores of a run (karlin_altschul_fit.h).
//
// Everything here is plain arithmetic in a fixed order on exact inputs: the
// same arguments give the same bits.

#include <optional>
#include <string>

#include "seqtools/alphabet_vector.h"
#include "seqtools/frequencies.h"

struct KarlinAltschul {
  double lambda;  // per unit of the score
  double k;       // K
  double h;       // nats per aligned position; +inf: no length adjustment
};

// The length adjustment l = lambda * score / H above; 0 for a score not
// above 0 or H = +inf (no adjustment).
double LengthAdjustment(const KarlinAltschul& parameters, double score);

// m' * n' above at `score`: max(m - l, 1) * max(n - N*l, N).
double SearchSpace(const KarlinAltschul& parameters, double score, double queryLength, double residues,
                   double records);

// E(score) above: K * SearchSpace(...) * exp(-lambda * score).
double KarlinAltschulEValue(const KarlinAltschul& parameters, double score, double queryLength,
                            double residues, double records);

// (lambda * score - ln K) / ln 2.
double BitScore(const KarlinAltschul& parameters, double score);

// Bounds on what KarlinAltschulEValue and BitScore compute, in doubles, at
// any score in [low, high] (low <= high): E decreases and bits increase in
// the score, and each bound is widened by the rounding of every operation
// of the computation, so that the figure computed from an exact score known
// only to lie in [low, high] lies within them. For a caller holding a
// certified interval of the score rather than the score: when each pair of
// bounds prints alike, the printed figure is the exact score's.
struct KarlinAltschulBounds {
  double evalueLow, evalueHigh;
  double bitsLow, bitsHigh;
};
KarlinAltschulBounds KarlinAltschulFiguresWithin(const KarlinAltschul& parameters, double low, double high,
                                                 double queryLength, double residues, double records);

// The lambda of ungapped scores: the positive root of
//   sum over letters a, b of p[a] * p[b] * exp(lambda * s(a, b)) = 1
// (p over the matrix's row alphabet, as both sequences are drawn from it),
// found by bisection to the last bit. 1/lambda is the temperature at which
// the pair weights exp(s/T) are likelihood ratios of the matrix's target
// frequencies against p. NaN when the expected score is not negative or no
// score is positive (no such root).
double UngappedLambda(const ScoreMatrix& matrix, const Frequencies& background);

// The table's parameters of the optimal score for a catalogue matrix (its
// name in lower case, as --matrix takes it) and gap penalties; nothing when
// the table has no such entry.
std::optional<KarlinAltschul> TabulatedOptimalScore(const std::string& matrix, int open, int ext);

// The table's parameters of the vellicor at `temperature`: at a temperature
// of the table's grid for these settings its entry, between two of them the
// interpolation linear in ln T of lambda*T, ln K and ln H; below the grid,
// where the vellicor tends to the optimal score, lambda, ln K and ln H
// linear in T from the optimal score's entry (T = 0) to the grid's first;
// nothing above the grid, for T not above 0, or for settings the table does
// not hold.
std::optional<KarlinAltschul> TabulatedVellicor(const std::string& matrix, int open, int ext,
                                                double temperature);

// One row of the generated table. temperature 0 marks the optimal score.
struct KarlinAltschulEntry {
  const char* matrix;
  int open, ext;
  double temperature;
  KarlinAltschul parameters;
};

// The generated table, in its order (settings, then the optimal score, then
// the vellicor by increasing temperature): for tests and the README.
const KarlinAltschulEntry* KarlinAltschulTable(std::size_t& count);

#endif
