#include "seqtools/boltzmann_weight.h"

#include <cmath>
#include <sstream>

BoltzmannWeight::UndefinedWeight::UndefinedWeight(int score, double forTemperature) {
  std::stringstream text;
  text << "Boltzmann weight of score " << score << " at temperature " << forTemperature << " is undefined";
  SetMessage(text);
}

BoltzmannWeight::BoltzmannWeight(const ScoreMatrix& matrix, double forTemperature)
    : AlphabetMatrix<xdouble>(matrix.RowAlphabet(), matrix.ColumnAlphabet()),
      temperature(forTemperature),
      scoreMatrix(matrix) {
  // One reciprocal, then a product per pair: the weights are exactly
  // ExpToXdouble(invT * score), which the printed digits depend on.
  const double invT = 1.0 / temperature;
  const int rowCount = RowAlphabet().Size();
  const int columnCount = ColumnAlphabet().Size();
  for (int a = 0; a < rowCount; ++a) {
    for (int b = 0; b < columnCount; ++b) {
      const double v = invT * static_cast<double>(matrix[a][b]);
      if (std::isnan(v)) throw UndefinedWeight(matrix[a][b], temperature);
      (*this)[a][b] = ExpToXdouble(v);
    }
  }
}

xdouble BoltzmannWeight::Average(const Frequencies& first, const Frequencies& second) const {
  CheckAxes(first.counts.GetAlphabet(), second.counts.GetAlphabet());
  const int rowCount = RowAlphabet().Size();
  const int columnCount = ColumnAlphabet().Size();
  xdouble sum(0.0);
  for (int a = 0; a < rowCount; ++a) {
    for (int b = 0; b < columnCount; ++b) {
      xdouble term(first.probabilities[a] * second.probabilities[b]);
      term = term * (*this)[a][b];
      sum = sum + term;
    }
  }
  return sum;
}
