// Fuzz target: ReadMatrixFile on any bytes. It either reads a table or
// throws one MatrixFileError line naming the file; a table it reads has every
// value within the bound and survives WriteMatrixFile and a second reading
// unchanged.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "proteinmatrix/matrix_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::istringstream input(std::string(reinterpret_cast<const char*>(data), size));
  ScoreMatrix matrix(proteinAlphabet, proteinAlphabet);
  try {
    ReadMatrixFile(input, "fuzz", matrix);
  } catch (const MatrixFileError& error) {
    if (error.Message().rfind("vellicor: matrix file 'fuzz'", 0) != 0) std::abort();
    if (error.Message().find('\n') != std::string::npos) std::abort();
    return 0;
  }
  const int letters = proteinAlphabet.Size();
  for (int a = 0; a < letters; ++a) {
    for (int b = 0; b < letters; ++b) {
      if (matrix[a][b] > matrixFileBound || matrix[a][b] < -matrixFileBound) std::abort();
    }
  }
  std::stringstream written;
  WriteMatrixFile(written, matrix, "again");
  ScoreMatrix again(proteinAlphabet, proteinAlphabet);
  ReadMatrixFile(written, "written", again);
  for (int a = 0; a < letters; ++a) {
    if (again[a].values != matrix[a].values) std::abort();
  }
  return 0;
}
