#ifndef VELLICOR_VELLICOR_RUN_H
#define VELLICOR_VELLICOR_RUN_H

#include <istream>
#include <ostream>

// One run of the program: parse the command line, build the run model
// (the matrix is resolved before any input is read), read the pair (from the
// --input file, else from `in`), compute, and write the report to `out`.
// Returns the exit status of a run that ends normally (0, also after --help
// and --version); every error leaves as an exception derived from
// ExceptionBase (CommandLineError for the command line, OutputError when
// `out` fails), which `main` turns into its text on standard error.
// Standard error carries a batch run's reports of skipped records and failed
// pairs, and its progress line.
int Run(int argc, const char* const* argv, std::istream& in, std::ostream& out, std::ostream& errors);
// The same with std::cerr for `errors`.
int Run(int argc, const char* const* argv, std::istream& in, std::ostream& out);

#endif
