#ifndef VELLICOR_VELLICOR_RUN_H
#define VELLICOR_VELLICOR_RUN_H

// One run of the program: parse the command line, resolve the matrix, read
// the pair, write the optional header, run one mode. Returns the exit status;
// errors leave as exceptions (`main` turns them into a message and status 8).
int Run(int argc, const char* const* argv);

#endif
