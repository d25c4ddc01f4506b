#ifndef VELLICOR_PLOT_API_PLOT_PLUGIN_H
#define VELLICOR_PLOT_API_PLOT_PLUGIN_H

// The pictures live in a plugin, a shared library that the program loads
// only when a run draws one: cairo and the libraries under it (fontconfig,
// freetype, X11, ...) cost about a millisecond and a half of start-up, more
// than a whole run on two proteins, so no other run pays for them. The
// plugin exports one C function that hands out this table; its contracts
// are those of the functions of the same names in plot/plot.h.

#include <string>
#include <utility>
#include <vector>

#include "posterior/posterior.h"

// Raised by the table's version when its layout changes.
constexpr int plotPluginVersion = 1;

struct PlotFunctions {
  int version;
  void (*plotPosteriors)(const std::string& path, const PosteriorTable& table, const std::string& firstId,
                         const std::string& secondId, const std::vector<std::pair<int, int>>& optimalPath);
  void (*plotTemperatureScan)(const std::string& path, const std::vector<double>& temperatures,
                              const std::vector<double>& vellicors, double optScore, const std::string& ids);
  void (*releasePlotCaches)();
};

// The plugin's file name and the name of its one exported function.
constexpr const char* plotPluginFile = "libvellicor-plot.so";
constexpr const char* plotPluginEntry = "VellicorPlotFunctions";
using PlotPluginEntry = const PlotFunctions* (*)();

#endif
