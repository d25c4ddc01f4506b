// The plugin's one entry: the table of the picture functions (see
// plot_api/plot_plugin.h for why pictures are a plugin).

#include "plot_api/plot_plugin.h"

#include "plot/plot.h"

extern "C" __attribute__((visibility("default"))) const PlotFunctions* VellicorPlotFunctions() {
  static const PlotFunctions functions{plotPluginVersion, &PlotPosteriors, &PlotTemperatureScan,
                                       &ReleasePlotCaches};
  return &functions;
}
