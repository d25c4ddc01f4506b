#ifndef VELLICOR_PROTEINMATRIX_PROTEIN_MATRIX_H
#define VELLICOR_PROTEINMATRIX_PROTEIN_MATRIX_H

// The built-in catalogue of 76 named protein substitution matrices, compiled
// in (catalogue.inc, generated from the published tables in data/); nothing is
// read at run time. Every table is 24 x 24 in proteinAlphabet's code order
// A R N D C Q E G H I L K M F P S T W Y V B Z X -, symmetric, with zeros in
// the row and column of the gap '-'.

#include <string>
#include <vector>

#include "seqtools/alphabet_vector.h"

// Copies the table called `name` into `matrix` and returns true. Names are
// compared exactly and case-sensitively ("blosum62", "pam120cdi"); any other
// name returns false and leaves `matrix` untouched. `matrix` must span
// proteinAlphabet both ways (rows and columns 0..23 are written); a matrix
// over another alphabet throws Alphabet::MatchError, whatever the name.
bool GetProteinMatrix(const std::string& name, ScoreMatrix& matrix);

// Whether GetProteinMatrix has a table called `name`, without copying it.
bool HasProteinMatrix(const std::string& name);

// The 76 names, in the order GetProteinMatrix compares them.
std::vector<std::string> ProteinMatrixNames();

#endif
