#ifndef VELLICOR_PROTEINMATRIX_MATRIX_TESTING_H
#define VELLICOR_PROTEINMATRIX_MATRIX_TESTING_H

// Matrices for the tests. A catalogue matrix: a name the catalogue does not
// hold fails the test that asks for it. A random one from a seeded DRand48.

#include <gtest/gtest.h>

#include "proteinmatrix/protein_matrix.h"
#include "seqtools/drand48.h"

inline ScoreMatrix CatalogueMatrix(const char* name) {
  ScoreMatrix matrix(proteinAlphabet, proteinAlphabet);
  EXPECT_TRUE(GetProteinMatrix(name, matrix)) << "no matrix " << name;
  return matrix;
}

inline ScoreMatrix Blosum62() { return CatalogueMatrix("blosum62"); }

// Every entry int(random.Next() * 13) - 6, row by row: -6..6, and the matrix
// not symmetric.
inline ScoreMatrix RandomMatrix(DRand48& random) {
  ScoreMatrix matrix(proteinAlphabet, proteinAlphabet);
  for (int a = 0; a < proteinAlphabet.Size(); ++a)
    for (int b = 0; b < proteinAlphabet.Size(); ++b) matrix[a][b] = static_cast<int>(random.Next() * 13) - 6;
  return matrix;
}

#endif
