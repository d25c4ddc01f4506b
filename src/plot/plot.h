#ifndef VELLICOR_PLOT_PLOT_H
#define VELLICOR_PLOT_PLOT_H

// Pictures of a pair's posteriors and of a temperature scan, drawn with cairo
// into a file whose format its extension names: ".svg", ".png" or ".pdf"
// (lower case). Every picture is 900 x 900 (pixels for PNG, points for SVG
// and PDF). Errors are PlotError, one line naming the file; a file that
// cannot be written completely may be left behind, partial.
// No shared state of our own (cairo's font caches are its own, thread-safe).

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "exceptions/exception_base.h"
#include "plot/api/plot_plugin.h"

class PlotError : public ExceptionBase {
 public:
  explicit PlotError(std::string text) : ExceptionBase(std::move(text)) {}
};

constexpr int plotWidth = 900;
constexpr int plotHeight = 900;

// Where PlotPosteriors puts the heat map of a rows x columns table: residue
// pair (i, j), 0-based, is centred at (left + (j + 0.5)*residuePixels,
// top + (i + 0.5)*residuePixels). Residues are grouped in bins of bin x bin
// pairs so that the drawn grid, gridRows x gridColumns, is at most 640 cells
// either way; a bin shows the largest posterior in it.
struct PosteriorMapFrame {
  double left = 0, top = 0;
  double residuePixels = 0;
  std::size_t bin = 1;
  std::size_t gridRows = 0, gridColumns = 0;
};
PosteriorMapFrame PosteriorMapFrameOf(std::size_t rows, std::size_t columns);

// Below this largest posterior the map looks nearly empty (its cells pale
// yellow at most), and the caption says so.
constexpr double faintPosterior = 0.25;

// The lines under the map: the table's size, T and expected aligned pairs
// (the sum of all posteriors), the binning when there is one; and, when
// every posterior is below faintPosterior on the linear scale, a line saying
// the map is faint, with the largest posterior and that sum (the total
// posterior mass, which is the expected aligned pairs); on the log scale, a
// line saying so.
std::vector<std::string> PosteriorCaption(const PlotPosteriorView& table, const PosteriorMapFrame& frame);

// The colour of a probability (clamped to 0..1) on the map and its scale:
// white at 0 through yellow, orange and red to dark purple at 1.
struct Rgb {
  double red, green, blue;
};
Rgb ProbabilityColour(double probability);

// Where a probability lies on the colour ramp, 0 to 1: the probability
// itself, or with `logScale` 1 + log10(p)/4, each decade from
// logScaleFloor = 1e-4 to 1 a quarter of the ramp (below the floor 0).
constexpr double logScaleFloor = 1e-4;
double ScalePosition(double probability, bool logScale);
// The colour of the optimal path drawn over the map: a blue the scale never uses.
constexpr Rgb pathColour{0.0, 0.45, 1.0};

// The heat map of `table` (the PosteriorViewOf a posterior table; first
// sequence down, second across, its ids and 1-based residue ticks on the
// axes), the colour scale 0..1 beside it, and
// the letter pairs of `optimalPath` (0-based (i, j), increasing; may be
// empty) joined by a line over it. Throws PlotError for an unknown
// extension, a path pair outside the table, or a file that cannot be written.
void PlotPosteriors(const std::string& path, const PlotPosteriorView& table, const std::string& firstId,
                    const std::string& secondId, const std::vector<std::pair<int, int>>& optimalPath);

// The vellicor's excess over the optimal score (its limit as T falls to 0)
// against the temperature, both on log axes, points joined in the order
// given; an excess of 0 or less (as printed digits may give at a low T) is
// drawn on the floor of the axis, a decade at or below the least positive
// one. With `null` (as many values as temperatures, or none), the shuffles'
// mean excess ± its sd as a grey band and its mean as a grey line under the
// pair's curve (a part of the band at or below 0 on the floor). `ids`
// titles the picture. A `null` of another length, or not finite, is refused. Throws PlotError
// for an unknown extension, no points, vectors of different lengths, a
// temperature that is not positive and finite, a value that is not finite,
// or a file that cannot be written.
// The shuffles' excess at each temperature of a scan (both empty: none).
struct ScanNull {
  std::vector<double> mean, sd;
};
void PlotTemperatureScan(const std::string& path, const std::vector<double>& temperatures,
                         const std::vector<double>& vellicors, double optScore, const std::string& ids,
                         const ScanNull& null = {});

// Frees the caches that cairo and fontconfig keep for the life of the process
// once text was drawn, so that a leak check at exit sees none. Call with no
// picture being drawn on any thread; drawing again afterwards is allowed.
void ReleasePlotCaches();

#endif
