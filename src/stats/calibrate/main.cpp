// Makes karlin_altschul_table.inc: lambda, K and H of the optimal score and of
// the vellicor on a grid of temperatures, for the common matrices and gap
// penalties, fitted by maximum likelihood to the scores of random pairs
// (null_simulation.h) at several lengths, so that the length adjustment is
// fitted with them.
//
//   vellicor-calibrate OUTPUT [threads [pairs]]
//   vellicor-calibrate --natural [threads [pairs]]   the tail of ln Z at T = 1/lambda_u
//
// Defaults: 8 threads, 2000 pairs per length. On stderr, per entry, the fit
// and, per length, the model's median score beside the sample's, and for
// the temperature 1/lambda_u (the matrix's own scale) lambda*T, which theory
// puts at 1.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "proteinmatrix/protein_matrix.h"
#include "stats/background.h"
#include "stats/gumbel.h"
#include "stats/karlin_altschul.h"
#include "stats/null_simulation.h"

namespace {
struct Setting {
  const char* matrix;
  int open, ext;
};

// The usual penalties of each matrix (BLAST+'s defaults and supported pairs,
// ssearch36's defaults), and the program's default blosum62 11/1. The
// catalogue's blosum80 is the Blocks one in 1/3 bits, on which BLAST+'s 10/1
// (for its half-bit blosum80) scores random pairs in proportion to their
// length: its usual penalties here are ssearch36's 10/2, and 14/2.
constexpr Setting settings[] = {
    {"blosum45", 14, 2}, {"blosum45", 15, 2}, {"blosum50", 13, 2}, {"blosum50", 10, 2},
    {"blosum62", 11, 1}, {"blosum80", 10, 2}, {"blosum80", 14, 2}, {"blosum90", 10, 1},
    {"pam30", 9, 1},     {"pam70", 10, 1},    {"pam250", 14, 2},
};
const std::vector<unsigned> lengths = {64, 128, 256, 512};
constexpr double gridTemperatures[] = {0.25, 0.5, 1, 1.5, 2, 3, 5};

// The score of median E-value ln 2 at length L under the fit.
double ModelMedian(const KarlinAltschul& p, double length) {
  double low = 0, high = 1e6;  // E decreases in the score
  for (int step = 0; step < 100; ++step) {
    const double middle = (low + high) / 2;
    (KarlinAltschulEValue(p, middle, length, length, 1) > std::log(2.0) ? low : high) = middle;
  }
  return low;
}

double SampleMedian(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}
// The slope of the tail of ln Z at T = 1/lambda_u, length by length (the
// Gumbel fit of T ln Z at one length: lambda_L * T; and the slope of the
// exponential fitted to ln Z beyond its top 5 %), as the gap penalties grow
// towards the ungapped model, as a Markdown table on stdout.
int NaturalTemperatureSlopes(unsigned threads, unsigned pairs) {
  const Setting gapped[] = {{"blosum62", 11, 1}, {"blosum62", 15, 2},      {"blosum62", 20, 2},
                            {"blosum62", 30, 5}, {"blosum62", 1000, 1000}, {"blosum50", 13, 2},
                            {"blosum50", 30, 5}, {"blosum50", 1000, 1000}};
  std::printf("| matrix | open/ext | T = 1/lambda_u |");
  for (const unsigned length : lengths) std::printf(" lambda T at %u (Gumbel, top 5 %%) |", length);
  std::printf("\n|---|---|---|");
  for (std::size_t l = 0; l < lengths.size(); ++l) std::printf("---|");
  std::printf("\n");
  for (const Setting& setting : gapped) {
    ScoreMatrix matrix(proteinAlphabet, proteinAlphabet);
    if (!GetProteinMatrix(setting.matrix, matrix)) return 1;
    const double natural = 1 / UngappedLambda(matrix, ProteinBackground());
    const NullSimulation simulation{matrix, setting.open, setting.ext, natural, lengths, pairs, threads};
    const std::vector<NullScore> scores = SimulateNullScores(simulation);
    std::printf("| %s | %d/%d | %.4f |", setting.matrix, setting.open, setting.ext, natural);
    for (std::size_t l = 0; l < lengths.size(); ++l) {
      std::vector<double> values;
      for (std::size_t j = 0; j < pairs; ++j) values.push_back(scores[l * pairs + j].score);
      // The tail beyond the top 5 %: ln Z - ln Z_threshold is exponential
      // with the slope 1 / (mean excess) if the tail is e^{-slope ln Z}.
      std::sort(values.begin(), values.end());
      const std::size_t from = values.size() - values.size() / 20;
      double excess = 0;
      for (std::size_t j = from; j < values.size(); ++j) excess += (values[j] - values[from - 1]) / natural;
      excess /= static_cast<double>(values.size() - from);
      std::printf(" %.3f, tail %.2f |", natural / FitGumbel(values).scale, 1 / excess);
    }
    std::printf("\n");
    std::fflush(stdout);
  }
  return 0;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && std::string(argv[1]) == "--natural")
    return NaturalTemperatureSlopes(argc > 2 ? static_cast<unsigned>(std::atoi(argv[2])) : 8,
                                    argc > 3 ? static_cast<unsigned>(std::atoi(argv[3])) : 1000);
  if (argc < 2 || argc > 4) {
    std::fprintf(stderr,
                 "usage: vellicor-calibrate OUTPUT [threads [pairs]] | --natural [threads [pairs]]\n");
    return 2;
  }
  const unsigned threads = argc > 2 ? static_cast<unsigned>(std::atoi(argv[2])) : 8;
  const unsigned pairs = argc > 3 ? static_cast<unsigned>(std::atoi(argv[3])) : 2000;
  if (threads < 1 || pairs < 10) {
    std::fprintf(stderr, "vellicor-calibrate: threads must be at least 1, pairs at least 10\n");
    return 2;
  }
  std::string text;
  char line[512];
  std::snprintf(line, sizeof line,
                "// Generated by vellicor-calibrate (src/stats/calibrate/main.cpp): do not edit.\n"
                "//   vellicor-calibrate karlin_altschul_table.inc %u %u\n"
                "// {matrix, open, ext, temperature (0: the optimal score), {lambda, K, H}}, fitted to\n"
                "// %u random pairs of each length 64, 128, 256, 512 (null_simulation.h).\n",
                threads, pairs, pairs);
  text += line;
  const auto started = std::chrono::steady_clock::now();
  for (const Setting& setting : settings) {
    ScoreMatrix matrix(proteinAlphabet, proteinAlphabet);
    if (!GetProteinMatrix(setting.matrix, matrix)) {
      std::fprintf(stderr, "vellicor-calibrate: no matrix %s\n", setting.matrix);
      return 1;
    }
    const double natural = 1 / UngappedLambda(matrix, ProteinBackground());
    std::vector<double> temperatures = {0};
    for (const double t : gridTemperatures) temperatures.push_back(t);
    temperatures.push_back(natural);
    std::sort(temperatures.begin(), temperatures.end());
    for (const double temperature : temperatures) {
      const NullSimulation simulation{matrix,  setting.open, setting.ext, temperature,
                                      lengths, pairs,        threads};
      const std::vector<NullScore> scores = SimulateNullScores(simulation);
      const KarlinAltschul fit = FitSimulation(simulation, scores);
      // Kept only where the fit holds at every length: the share of pairs
      // it gives p < 0.05 within [0.025, 0.1].
      bool calibrated = std::isfinite(fit.lambda) && std::isfinite(fit.k) && std::isfinite(fit.h);
      std::string byLength;
      for (std::size_t l = 0; l < lengths.size(); ++l) {
        std::vector<double> values;
        for (std::size_t j = 0; j < pairs; ++j) values.push_back(scores[l * pairs + j].score);
        double below = 0;
        for (const double x : values)
          below += -std::expm1(-KarlinAltschulEValue(fit, x, lengths[l], lengths[l], 1)) < 0.05 ? 1 : 0;
        below /= static_cast<double>(values.size());
        calibrated = calibrated && below > 0.025 && below < 0.1;
        std::snprintf(line, sizeof line, " | %u: median %.2f/%.2f p<.05 %.3f lambda %.4f", lengths[l],
                      SampleMedian(values), ModelMedian(fit, lengths[l]), below, 1 / FitGumbel(values).scale);
        byLength += line;
      }
      std::fprintf(stderr, "%s%s %d/%d T=%-6.4g lambda %.5g K %.5g H %.5g lambda*T %.4f%s",
                   calibrated ? "" : "(dropped) ", setting.matrix, setting.open, setting.ext, temperature,
                   fit.lambda, fit.k, fit.h, fit.lambda * temperature, byLength.c_str());
      std::snprintf(line, sizeof line, "{\"%s\", %d, %d, %.6g, {%.6g, %.6g, %.6g}},\n", setting.matrix,
                    setting.open, setting.ext, temperature, fit.lambda, fit.k, fit.h);
      if (calibrated) text += line;
      std::fprintf(stderr, "  %.0fs\n",
                   std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
    }
  }
  std::ofstream out(argv[1]);
  out << text;
  out.close();
  if (!out) {
    std::fprintf(stderr, "vellicor-calibrate: could not write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
