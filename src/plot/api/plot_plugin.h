#ifndef VELLICOR_PLOT_API_PLOT_PLUGIN_H
#define VELLICOR_PLOT_API_PLOT_PLUGIN_H

// The pictures live in a plugin, a shared library that the program loads
// only when a run draws one: cairo and the libraries under it (fontconfig,
// freetype, X11, ...) cost about a millisecond and a half of start-up, more
// than a whole run on two proteins, so no other run pays for them. The
// plugin exports one C function that hands out this table; its contracts
// are those of the functions of the same names in plot/plot.h, but for
// errors and types. The program and the plugin may each have their own C++
// runtime (the program links its own in), so only C types cross between
// them: no exception (a function that fails returns 0 and leaves its
// one-line message, cut to fit, in `error`), no std::string, no container.
// Arguments are only read, and only during the call.

#include <stddef.h>

#include "posterior/posterior.h"

// Raised by the table's version when its layout changes.
constexpr int plotPluginVersion = 5;

// Room for an error's message, with its terminating NUL.
constexpr size_t plotErrorSize = 1024;

// The posteriors a map shows, as the plugin reads them: a rows x columns
// table of probabilities, row-major, and the figures of its caption.
struct PlotPosteriorView {
  size_t rows;
  size_t columns;
  const double* probability;  // rows * columns values; null when either is 0
  double temperature;
  double expectedPairs;
  int logScale;  // 0: colours linear in the probability; 1: in its logarithm, 1e-4 to 1
};

// A letter pair of the optimal path, 0-based.
struct PlotResiduePair {
  int first;
  int second;
};

extern "C" {
struct PlotFunctions {
  int version;
  // NUL-terminated strings; `path` holds pathLength pairs.
  int (*plotPosteriors)(const char* file, const PlotPosteriorView* posteriors, const char* firstId,
                        const char* secondId, const PlotResiduePair* path, size_t pathLength,
                        char error[plotErrorSize]);
  // `count` temperatures and as many vellicors; `nullMean` and `nullSd`
  // (both null, or `count` values each) the shuffles' excess at each.
  int (*plotTemperatureScan)(const char* file, const double* temperatures, const double* vellicors,
                             size_t count, double optScore, const double* nullMean, const double* nullSd,
                             const char* ids, char error[plotErrorSize]);
  void (*releasePlotCaches)(void);
};
typedef const PlotFunctions* (*PlotPluginEntry)(void);
}

// The plugin's file name and the name of its one exported function.
constexpr const char* plotPluginFile = "libvellicor-plot.so";
constexpr const char* plotPluginEntry = "VellicorPlotFunctions";

// The view of `table`, valid while the table lives unchanged.
inline PlotPosteriorView PosteriorViewOf(const PosteriorTable& table, bool logScale = false) {
  return {
      table.rows,        table.columns,       table.probability.empty() ? nullptr : table.probability.data(),
      table.temperature, table.expectedPairs, logScale ? 1 : 0};
}

#endif
