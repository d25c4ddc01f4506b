#include "proteinmatrix/protein_matrix.h"

#include <cstddef>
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

constexpr std::size_t catalogueSize = sizeof(catalogue) / sizeof(catalogue[0]);
static_assert(catalogueSize == 76, "the catalogue holds 76 matrices");

// The names again, side by side in 1.2 KB: a lookup compares them there
// rather than across the 175 KB of tables, one page per 2.3 KB entry.
struct CatalogueNames {
  char names[catalogueSize][sizeof(CatalogueTable::name)];
};
constexpr CatalogueNames MakeNames() {
  CatalogueNames names{};
  for (std::size_t k = 0; k < catalogueSize; ++k)
    for (std::size_t at = 0; at < sizeof(CatalogueTable::name); ++at)
      names.names[k][at] = catalogue[k].name[at];
  return names;
}
constexpr CatalogueNames catalogueNames = MakeNames();

// The entry called `name`, or nullptr.
const CatalogueTable* Find(const std::string& name) {
  for (std::size_t k = 0; k < catalogueSize; ++k)
    if (name == catalogueNames.names[k]) return &catalogue[k];
  return nullptr;
}

}  // namespace

bool GetProteinMatrix(const std::string& name, ScoreMatrix& matrix) {
  // A table is laid out for proteinAlphabet's 24 codes; copied into a matrix
  // over any other alphabet it would mean nothing, or write past its rows.
  if (&matrix.RowAlphabet() != &proteinAlphabet)
    throw Alphabet::MatchError(matrix.RowAlphabet(), proteinAlphabet);
  if (&matrix.ColumnAlphabet() != &proteinAlphabet)
    throw Alphabet::MatchError(matrix.ColumnAlphabet(), proteinAlphabet);
  const CatalogueTable* const entry = Find(name);
  if (entry == nullptr) return false;
  for (int row = 0; row < tableSize; ++row)
    for (int column = 0; column < tableSize; ++column) matrix[row][column] = entry->scores[row][column];
  return true;
}

bool HasProteinMatrix(const std::string& name) { return Find(name) != nullptr; }

std::vector<std::string> ProteinMatrixNames() {
  std::vector<std::string> names;
  names.reserve(catalogueSize);
  for (const auto& name : catalogueNames.names) names.emplace_back(name);
  return names;
}
