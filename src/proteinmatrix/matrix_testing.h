#ifndef VELLICOR_PROTEINMATRIX_MATRIX_TESTING_H
#define VELLICOR_PROTEINMATRIX_MATRIX_TESTING_H

// Catalogue matrices for the tests: a name the catalogue does not hold fails
// the test that asks for it.

#include <gtest/gtest.h>

#include "proteinmatrix/protein_matrix.h"

inline ScoreMatrix CatalogueMatrix(const char* name) {
  ScoreMatrix matrix(proteinAlphabet, proteinAlphabet);
  EXPECT_TRUE(GetProteinMatrix(name, matrix)) << "no matrix " << name;
  return matrix;
}

inline ScoreMatrix Blosum62() { return CatalogueMatrix("blosum62"); }

#endif
