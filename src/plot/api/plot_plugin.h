#ifndef VELLICOR_PLOT_API_PLOT_PLUGIN_H
#define VELLICOR_PLOT_API_PLOT_PLUGIN_H

// The pictures live in a plugin, a shared library that the program loads
// only when a run draws one: cairo and the libraries under it (fontconfig,
// freetype, X11, ...) cost about a millisecond and a half of start-up, more
// than a whole run on two proteins, so no other run pays for them. The
// plugin exports one C function that hands out this table; its contracts
// are those of the functions of the same names in plot/plot.h, but for
// errors: no exception crosses between the program and the plugin (each has
// its own C++ runtime), so a function that fails returns false and leaves
// its one-line message, cut to fit, in `error`. Arguments are only read.

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "posterior/posterior.h"

// Raised by the table's version when its layout changes.
constexpr int plotPluginVersion = 2;

// Room for an error's message, with its terminating NUL.
constexpr std::size_t plotErrorSize = 1024;

struct PlotFunctions {
  int version;
  bool (*plotPosteriors)(const std::string& path, const PosteriorTable& table, const std::string& firstId,
                         const std::string& secondId, const std::vector<std::pair<int, int>>& optimalPath,
                         char (&error)[plotErrorSize]);
  bool (*plotTemperatureScan)(const std::string& path, const std::vector<double>& temperatures,
                              const std::vector<double>& vellicors, double optScore, const std::string& ids,
                              char (&error)[plotErrorSize]);
  void (*releasePlotCaches)();
};

// The plugin's file name and the name of its one exported function.
constexpr const char* plotPluginFile = "libvellicor-plot.so";
constexpr const char* plotPluginEntry = "VellicorPlotFunctions";
using PlotPluginEntry = const PlotFunctions* (*)();

#endif
