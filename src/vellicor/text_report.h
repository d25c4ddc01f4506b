#ifndef VELLICOR_VELLICOR_TEXT_REPORT_H
#define VELLICOR_VELLICOR_TEXT_REPORT_H

// The single-pair text report: every line ends with a newline and a flush;
// "#" lines describe the run; result rows are left-adjusted fixed-width
// fields separated by single blanks (number format: number_format.h).

#include <ostream>

#include "seqtools/sequence.h"
#include "vellicor/pair_result.h"
#include "vellicor/run_model.h"

class TextReport {
 public:
  explicit TextReport(std::ostream& stream) : out(stream) {}

  // The seven "--verbose" lines: both sequences, their lengths, the gap
  // penalties and the matrix name as the user wrote it.
  void Header(const Sequence& first, const Sequence& second, const RunModel& model);

  // Each "#Algorithm: NAME" line of the run, each followed by an empty line.
  // A line that needs the weights asks the model for them first, so that an
  // error in building them ends the report right there.
  void Algorithms(const RunModel& model);

  // The column line and the result rows:
  // temperature: "#T          vellicor   opt_score", then T (width 11), the
  //   vellicor (12) and the optimal score (12), the fill of the last field
  //   kept on the line; with --word a fourth field, the word length, unfilled;
  // k-best: "#K          sum_of_kbest", then per alignment i (11) and the
  //   running sum of the first i scores (12);
  // entropy: "#entr_score " and the score.
  // With --shuffles, after the rows: "#shuffles   N", a column line
  //   "#score      T           mean         sd           z            location"
  //   "     scale        p            p_empirical" (and "  evalue" when E-values
  // apply), and one row for the optimal score (T "-") and one per
  // temperature for the vellicor, fields of widths 11 and 12 as above.
  // With --align, after the rows, one block per alignment: the line
  //   "#Alignment 1: score 114, query 2-146, target 3-145, identities 38/145
  //   (26.2%), similarities 58/145 (40.0%), gaps 2/145 (1.4%)"
  // (one line; coordinates 1-based and inclusive), an empty line, and the
  // display of FormatAlignment, the records named by `label`; an empty line
  // between blocks. The empty alignment is "#Alignment 1: score 0, empty".
  void Result(const PairResult& result, const PairLabel& label, const RunModel& model);

 private:
  void Alignments(const std::vector<Alignment>& alignments, const PairLabel& label, const RunModel& model);
  void Temperature(const TemperatureResult& result);
  void SignificanceLines(const TemperatureResult& result);
  void KBest(const KBestResult& result);
  void Entropy(const EntropyResult& result);

  std::ostream& out;
};

#endif
