#ifndef VELLICOR_VELLICOR_REPORT_H
#define VELLICOR_VELLICOR_REPORT_H

// The text report: every line ends with a newline and a flush; "#" lines
// describe the run; numbers use the stream's default format (at most six
// significant digits); result rows are left-adjusted fixed-width fields
// separated by single blanks. The only place that knows the text format.

#include <ostream>
#include <string>
#include <vector>

#include "seqtools/sequence.h"

// The seven "--verbose" lines: both sequences, their lengths, the gap
// penalties and the matrix name as the user wrote it.
void WriteHeader(std::ostream& out, const Sequence& first, const Sequence& second, int open, int ext,
                 const std::string& matrixName);

// "#Algorithm: NAME" and an empty line.
void WriteAlgorithm(std::ostream& out, const std::string& name);

// "#T          vellicor   opt_score", then T (width 11), the vellicor (12)
// and the optimal score (12); the fill of the last field stays on the line.
void WriteTemperatureResult(std::ostream& out, double temperature, double vellicor, int optScore);
// The same with a fourth field, the length of the best word, without fill.
void WriteWordResult(std::ostream& out, double temperature, double vellicor, int optScore,
                     unsigned wordLength);

// "#K          sum_of_kbest", then one row per slot: i (width 11) and the
// running sum of slots 1..i (width 12).
void WriteKBestResult(std::ostream& out, const std::vector<int>& scores);

// "#entr_score " and the score.
void WriteEntropyResult(std::ostream& out, double score);

#endif
