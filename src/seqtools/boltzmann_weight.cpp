#include "seqtools/boltzmann_weight.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <sstream>
#include <utility>
#include <vector>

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
  // A matrix holds a few dozen distinct scores among its hundreds of cells:
  // one exponential per score, the same value for every cell that has it
  // (every program start builds these weights). Scores within
  // [nearLow, nearLow + nearCount) are found by index, any other in a list.
  constexpr int nearLow = -32, nearCount = 64;
  std::array<xdouble, nearCount> nearWeights;
  std::array<bool, nearCount> nearKnown{};
  std::vector<std::pair<int, xdouble>> farWeights;
  for (int a = 0; a < rowCount; ++a) {
    for (int b = 0; b < columnCount; ++b) {
      const int score = matrix[a][b];
      const double v = invT * static_cast<double>(score);
      if (std::isnan(v)) throw UndefinedWeight(score, temperature);
      if (score >= nearLow && score < nearLow + nearCount) {
        const std::size_t at = static_cast<std::size_t>(score - nearLow);
        if (!nearKnown[at]) {
          nearWeights[at] = ExpToXdouble(v);
          nearKnown[at] = true;
        }
        (*this)[a][b] = nearWeights[at];
        continue;
      }
      auto known = farWeights.begin();
      while (known != farWeights.end() && known->first != score) ++known;
      if (known == farWeights.end()) known = farWeights.insert(known, {score, ExpToXdouble(v)});
      (*this)[a][b] = known->second;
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
