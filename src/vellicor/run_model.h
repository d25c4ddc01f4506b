#ifndef VELLICOR_VELLICOR_RUN_MODEL_H
#define VELLICOR_VELLICOR_RUN_MODEL_H

// The run model: the options as the modes need them, built once per run and
// read by every pair's computation (shared read-only by every worker). It
// resolves the matrix and, in temperature and shuffle mode, builds the
// Boltzmann weights at the mode's temperature: the temperature has this one
// home, so the printed T and the T of the weights cannot differ.

#include <deque>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "exceptions/exception_base.h"
#include "seqtools/alphabet_vector.h"
#include "seqtools/boltzmann_weight.h"
#include "vellicor/options.h"

// "protein matrix NAME not  valid" (two blanks: scripts match this text).
class UnknownMatrix : public ExceptionBase {
 public:
  explicit UnknownMatrix(const std::string& name);
};

// For a matrix name the run will refuse (outside the catalogue, no regular
// file) whose lower-case spelling is a catalogue name, as BLAST's "BLOSUM62":
// "vellicor: warning: matrix names are lower case: did you mean blosum62?
// (see --list-matrices)". Empty for any other name. Written before the
// UnknownMatrix line, which stays as it is.
std::optional<std::string> MatrixNameHint(const std::string& name);

// One "#Algorithm:" line of the verbose report. In shuffle mode the first
// line is written before the weights are built and the second after, so a
// temperature at which the weights leave the range ends the report after the
// first line; `needsWeights` says which lines wait for the weights.
struct AlgorithmLine {
  std::string name;
  bool needsWeights = false;
};

// The matrix a name stands for: the catalogue's table of that name or, for a
// name outside the catalogue that names a regular file, the matrix read from
// the file (MatrixFileError for one that is not a matrix). Throws
// UnknownMatrix for any other name.
ScoreMatrix ResolveMatrix(const std::string& name);

class RunModel {
 public:
  // The matrix is ResolveMatrix(options.scoreMatrix). An error building the
  // weights (a range error at an extreme temperature) is kept and thrown by
  // Weights(), where the run first needs them.
  explicit RunModel(const Options& options);
  // The same with `given` for the matrix (a table made by a library caller),
  // moved into place; options.scoreMatrix is only its name in reports.
  RunModel(const Options& options, ScoreMatrix given);
  RunModel(const RunModel&) = delete;  // the weights refer to `matrix`
  RunModel& operator=(const RunModel&) = delete;

  // The weights at temperatures[k]; rethrows the error that building the
  // weights of any temperature met.
  const BoltzmannWeight& Weights(std::size_t k = 0) const;

  Mode mode;
  std::string matrixName;  // as the user wrote it
  ScoreMatrix matrix;
  int open, ext;
  std::vector<double> temperatures;  // temperature and shuffle mode: one, or a scan
  int kbest;                         // k-best mode; never negative
  std::optional<unsigned> maxWord;   // temperature mode with --word
  unsigned minWord;                  // counted only with maxWord
  bool align;                        // the alignments too (temperature and k-best mode)
  std::string alignFormat;           // their layout in the text report: blocks, pair or blast
  unsigned shuffles;                 // temperature mode: shuffles for the significance, 0 for none
  std::size_t shuffleWindow;         // 0: shuffle the whole sequence
  std::vector<AlgorithmLine> algorithms;

 private:
  std::deque<BoltzmannWeight> weights;  // one per temperature; they refer to `matrix`
  std::exception_ptr weightsError;
};

#endif
