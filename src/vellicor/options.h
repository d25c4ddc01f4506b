#ifndef VELLICOR_VELLICOR_OPTIONS_H
#define VELLICOR_VELLICOR_OPTIONS_H

// The command line: declared with TCLAP, parsed once into plain values.

#include <optional>
#include <string>

enum class Mode { temperature, kbest, shuffle, entropy };

struct Options {
  std::string scoreMatrix = "blosum62";
  int open = 11;
  int ext = 1;
  int minw = 1;
  int word = 4;
  bool wordGiven = false;  // the word-restricted variant runs only when --word is given
  Mode mode = Mode::temperature;
  double temperature = 1.0;  // the --temperature or --shuffle value, whichever mode runs
  int kbest = 100;
  std::string input;  // empty: read standard input
  bool inputGiven = false;
  bool verbose = false;
};

// Parses argv into `options`. Returns an exit status when the run ends here:
// 0 after --help or --version (TCLAP has written its text), 1 after a
// command-line error (TCLAP's parse error, or a negative --kbest, --minw or
// --word, reported on standard error). Returns nothing when the run goes on.
std::optional<int> ParseCommandLine(int argc, const char* const* argv, Options& options);

#endif
