/*
 * Turns parsed options into the settings a run computes with. The score matrix is resolved first,
 * from the built-in table or else a file, so a bad name throws before any other member is set.
 * Options that the chosen mode doesn't use are then dropped, and the Boltzmann weights are built,
 * one per temperature. A failure there is stored and surfaces only when the weights are asked for.
 */
#include "vellicor/run_model.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>
#include <utility>

#include "proteinmatrix/matrix_file.h"
#include "proteinmatrix/protein_matrix.h"
#include "vellicor/mode_table.h"
#include "vellicor/option_table.h"
#include "vellicor/output_columns.h"

UnknownMatrix::UnknownMatrix(const std::string& name) {
  std::stringstream text;
  text << "protein matrix " << name << " not  valid";
  SetMessage(text);
}

namespace {
bool NamesRegularFile(const std::string& name) {
  struct stat status {};
  return !name.empty() && ::stat(name.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}
}  // namespace

// A built-in name wins over a file of the same name.
ScoreMatrix ResolveMatrix(const std::string& name) {
  ScoreMatrix matrix(proteinAlphabet, proteinAlphabet);
  if (GetProteinMatrix(name, matrix)) return matrix;
  if (!NamesRegularFile(name)) throw UnknownMatrix(name);
  std::ifstream file(name);
  if (!file.is_open()) throw UnknownMatrix(name);
  ReadMatrixFile(file, name, matrix);
  return matrix;
}

// A name that resolves as it stands, even as a file, gets no hint. Run prints the hint before
// building the model, so it appears even when the matrix is then refused.
std::optional<std::string> MatrixNameHint(const std::string& name) {
  if (HasProteinMatrix(name) || NamesRegularFile(name)) return {};
  std::string lower = name;
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char letter) { return static_cast<char>(std::tolower(letter)); });
  if (!HasProteinMatrix(lower)) return {};
  return "vellicor: warning: matrix names are lower case: did you mean " + lower + "? (see --list-matrices)";
}

namespace {
// Whether the option `name` is given and used in the mode of `options`.
bool Used(const Options& options, const char* name, bool given) {
  // `name` must be in the option table, as the lookup is dereferenced unchecked. With --shuffles
  // 100 in a mode lacking that option, the model gets 0.
  return given && (FindOption(std::string("--") + name)->modes & ModeBit(options.mode)) != 0;
}

// The BLAST tables are made of the optimal alignment, and --columns may name
// alignment columns: the run computes the alignments as with --align.
bool ColumnsAskAlignment(const Options& options) {
  // Explicit columns decide alone, even for a blast format.
  if (options.columns) return ColumnsNeedAlignment(ColumnWords(*options.columns));
  return options.format && options.format->rfind("blast", 0) == 0;
}
}  // namespace

RunModel::RunModel(const Options& options) : RunModel(options, ResolveMatrix(options.scoreMatrix)) {}

RunModel::RunModel(const Options& options, ScoreMatrix given)
    : mode(options.mode),
      matrixName(options.scoreMatrix),
      matrix(std::move(given)),
      open(options.open),
      ext(options.ext),
      temperatures(options.temperatures),
      kbest(options.kbest),
      // Both word sizes were refused on the command line when negative.
      minWord(static_cast<unsigned>(options.minw)),
      align(Used(options, "align", options.align) || ColumnsAskAlignment(options)),
      alignFormat(options.alignFormat),
      shuffles(Used(options, "shuffles", options.shuffles > 0) ? options.shuffles : 0),
      shuffleWindow(options.shuffleWindow),
      algorithms(DescriptorOf(options.mode).algorithms(options)) {
  if (Used(options, "word", options.wordGiven)) maxWord = static_cast<unsigned>(options.word);
  if (DescriptorOf(mode).usesWeights) {
    try {
      // weights[k] belongs to temperatures[k].
      for (const double temperature : temperatures) weights.emplace_back(matrix, temperature);
    } catch (...) {
      weightsError = std::current_exception();
    }
  }
}

const BoltzmannWeight& RunModel::Weights(std::size_t k) const {
  // Checked before indexing, since a failed build may leave the list partly filled; every k then
  // meets the same error.
  if (weightsError) std::rethrow_exception(weightsError);
  return weights.at(k);
}
