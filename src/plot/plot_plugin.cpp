// The plugin's one entry: the table of the picture functions (see
// plot/api/plot_plugin.h for why pictures are a plugin, and why no exception
// leaves it).

#include "plot/api/plot_plugin.h"

#include <cstdio>
#include <exception>
#include <new>

#include "plot/plot.h"

namespace {
// Runs `draw`; an error becomes its message in `error` and false.
template <typename Draw>
bool Caught(char (&error)[plotErrorSize], Draw draw) {
  try {
    draw();
    return true;
  } catch (const ExceptionBase& failure) {
    std::snprintf(error, plotErrorSize, "%s", failure.Message().c_str());
  } catch (const std::bad_alloc&) {
    std::snprintf(error, plotErrorSize, "vellicor: out of memory");
  } catch (const std::exception& failure) {
    std::snprintf(error, plotErrorSize, "vellicor: %s", failure.what());
  }
  return false;
}

bool Posteriors(const std::string& path, const PosteriorTable& table, const std::string& firstId,
                const std::string& secondId, const std::vector<std::pair<int, int>>& optimalPath,
                char (&error)[plotErrorSize]) {
  return Caught(error, [&] { PlotPosteriors(path, table, firstId, secondId, optimalPath); });
}

bool TemperatureScan(const std::string& path, const std::vector<double>& temperatures,
                     const std::vector<double>& vellicors, double optScore, const std::string& ids,
                     char (&error)[plotErrorSize]) {
  return Caught(error, [&] { PlotTemperatureScan(path, temperatures, vellicors, optScore, ids); });
}
}  // namespace

extern "C" __attribute__((visibility("default"))) const PlotFunctions* VellicorPlotFunctions() {
  static const PlotFunctions functions{plotPluginVersion, &Posteriors, &TemperatureScan, &ReleasePlotCaches};
  return &functions;
}
