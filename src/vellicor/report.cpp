/*
 * Formats the lines of the text report on a stream the caller owns. The functions keep no state
 * between calls, so the caller decides the order of header, algorithm line and result. Result rows
 * go through Field(), which gives each column its width, while the entropy score and the word
 * length are written without one.
 */
#include "vellicor/report.h"

#include <iomanip>

namespace {
const char* const temperatureColumns = "#T          vellicor   opt_score";

// Writes `value` left-adjusted in a field of `width`, with the stream's
// default number format; a longer value is written whole.
template <typename Value>
void Field(std::ostream& out, const Value& value, int width) {
  // setw holds for one output only and is set anew each time, whereas `left` stays set on the
  // stream after the call. 45.3579 in a width of 12 gets five blanks.
  out << std::left << std::setw(width) << value;
}

void TemperatureFields(std::ostream& out, double temperature, double vellicor, int optScore) {
  Field(out, temperature, 11);
  out << ' ';
  Field(out, vellicor, 12);
  out << ' ';
  Field(out, optScore, 12);
}
}  // namespace

void WriteHeader(std::ostream& out, const Sequence& first, const Sequence& second, int open, int ext,
                 const std::string& matrixName) {
  out << "#seq1:      " << first << std::endl;
  out << "#seq2:      " << second << std::endl;
  out << "#length1:   " << first.Length() << std::endl;
  out << "#length2:   " << second.Length() << std::endl;
  out << "#GapOpen:   " << open << std::endl;
  out << "#GapExt:    " << ext << std::endl;
  out << "#Scoring:   " << matrixName << std::endl;
}

void WriteAlgorithm(std::ostream& out, const std::string& name) {
  out << "#Algorithm: " << name << std::endl;
  out << std::endl;
}

void WriteTemperatureResult(std::ostream& out, double temperature, double vellicor, int optScore) {
  out << temperatureColumns << std::endl;
  TemperatureFields(out, temperature, vellicor, optScore);
  out << std::endl;
}

void WriteWordResult(std::ostream& out, double temperature, double vellicor, int optScore,
                     unsigned wordLength) {
  out << temperatureColumns << std::endl;
  TemperatureFields(out, temperature, vellicor, optScore);
  // The optimal score keeps its fill, so the word length starts at a fixed column as long as no
  // earlier value outgrows its field.
  out << ' ' << wordLength << std::endl;
}

// An empty `scores` gives the title line alone.
void WriteKBestResult(std::ostream& out, const std::vector<int>& scores) {
  out << "#K          sum_of_kbest" << std::endl;
  long long sum = 0;  // K scores of up to 2^31 each cannot overflow this
  for (std::size_t i = 0; i < scores.size(); ++i) {
    sum += scores[i];
    // Ranks are printed from 1.
    Field(out, i + 1, 11);
    out << ' ';
    Field(out, sum, 12);
    out << std::endl;
  }
}

void WriteEntropyResult(std::ostream& out, double score) {
  out << "#entr_score " << std::endl;
  out << score << std::endl;
}
