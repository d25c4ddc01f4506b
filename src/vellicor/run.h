#ifndef VELLICOR_VELLICOR_RUN_H
#define VELLICOR_VELLICOR_RUN_H

#include <istream>
#include <ostream>

// One run of the program: parse the command line, resolve the matrix, read
// the pair (from the --input file, else from `in`), write the optional header
// and one mode's report to `out`. Returns the exit status; errors leave as
// exceptions (`main` turns them into a message and status 8). TCLAP writes
// its usage and parse-error texts to the standard streams itself.
int Run(int argc, const char* const* argv, std::istream& in, std::ostream& out);

#endif
