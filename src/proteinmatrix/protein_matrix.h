#ifndef VELLICOR_PROTEINMATRIX_PROTEIN_MATRIX_H
#define VELLICOR_PROTEINMATRIX_PROTEIN_MATRIX_H

#include <string>

#include "seqtools/alphabet_vector.h"

// Copies the catalogue table `name` into `matrix` (over proteinAlphabet both
// ways); false, and the matrix untouched, for a name outside the catalogue.
bool GetProteinMatrix(const std::string& name, ScoreMatrix& matrix);

#endif
