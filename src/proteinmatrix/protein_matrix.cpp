#include "proteinmatrix/protein_matrix.h"

// The catalogue lands with its generator; until then no name is known.
bool GetProteinMatrix(const std::string& /*name*/, ScoreMatrix& /*matrix*/) { return false; }
