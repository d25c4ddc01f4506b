#ifndef VELLICOR_BENCH_BENCH_INPUTS_H
#define VELLICOR_BENCH_BENCH_INPUTS_H

// The inputs every benchmark shares, loaded once before the timed loops: the
// long pair of data/long_pair.fasta (7LESS_DROME, 2554 letters, against
// HD_TAKRU, 3148) and BLOSUM62. A missing file ends the benchmark at once.

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "proteinmatrix/protein_matrix.h"
#include "seqtools/sequence.h"

struct LongPair {
  ProteinSequence first, second;
  double Cells() const { return double(first.Length()) * double(second.Length()); }
};

inline const LongPair& LongProteinPair() {
  static const LongPair pair = [] {
    LongPair loaded;
    std::ifstream file(VELLICOR_BENCH_DATA "/long_pair.fasta");
    file >> loaded.first >> loaded.second;  // the end of the file sets failbit
    if (loaded.first.Length() == 0 || loaded.second.Length() == 0) {
      std::fprintf(stderr, "cannot read %s\n", VELLICOR_BENCH_DATA "/long_pair.fasta");
      std::exit(1);
    }
    return loaded;
  }();
  return pair;
}

inline const ScoreMatrix& Blosum62() {
  static const ScoreMatrix matrix = [] {
    ScoreMatrix loaded(proteinAlphabet, proteinAlphabet);
    if (!GetProteinMatrix("blosum62", loaded)) std::abort();
    return loaded;
  }();
  return matrix;
}

#endif
