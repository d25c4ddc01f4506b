#include "proteinmatrix/protein_matrix.h"

#include <cstdint>

namespace {

constexpr int tableSize = 24;  // proteinAlphabet's letters, the gap included

// The name inline rather than a pointer: a table holding no address needs
// no relocation when the program loads, so its 175 KB stay read-only pages
// of the file, only the one looked up read; with pointers the loader wrote
// every page of them at every start (a longer name does not compile).
struct CatalogueTable {
  char name[16];
  std::int32_t scores[tableSize][tableSize];
};

#include "proteinmatrix/catalogue.inc"

static_assert(sizeof(catalogue) / sizeof(catalogue[0]) == 76, "the catalogue holds 76 matrices");

}  // namespace

bool GetProteinMatrix(const std::string& name, ScoreMatrix& matrix) {
  // A table is laid out for proteinAlphabet's 24 codes; copied into a matrix
  // over any other alphabet it would mean nothing, or write past its rows.
  if (&matrix.RowAlphabet() != &proteinAlphabet)
    throw Alphabet::MatchError(matrix.RowAlphabet(), proteinAlphabet);
  if (&matrix.ColumnAlphabet() != &proteinAlphabet)
    throw Alphabet::MatchError(matrix.ColumnAlphabet(), proteinAlphabet);
  for (const CatalogueTable& entry : catalogue) {
    if (name != entry.name) continue;
    for (int row = 0; row < tableSize; ++row)
      for (int column = 0; column < tableSize; ++column) matrix[row][column] = entry.scores[row][column];
    return true;
  }
  return false;
}

std::vector<std::string> ProteinMatrixNames() {
  std::vector<std::string> names;
  names.reserve(sizeof(catalogue) / sizeof(catalogue[0]));
  for (const CatalogueTable& entry : catalogue) names.emplace_back(entry.name);
  return names;
}
