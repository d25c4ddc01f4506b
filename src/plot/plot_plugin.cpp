// The plugin's one entry: the table of the picture functions (see
// api/plot_plugin.h for why pictures are a plugin, and why only C types and
// no exception cross its boundary).

#include "plot/api/plot_plugin.h"

#include <cstdio>
#include <exception>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "plot/plot.h"

namespace {
// Runs `draw`: 1, or 0 with the error's message in `error`.
template <typename Draw>
int Caught(char* error, Draw draw) {
  try {
    draw();
    // On success `error` is left as it was, so it means something only after a 0.
    return 1;
  } catch (const ExceptionBase& failure) {
    // The "%s" keeps a percent sign in the message, say from a file name, from being read as a
    // format; a longer text is cut to fit, still terminated.
    std::snprintf(error, plotErrorSize, "%s", failure.Message().c_str());
  } catch (const std::bad_alloc&) {
    // This handler must stay ahead of the one for std::exception, its base class, which would
    // otherwise take it.
    std::snprintf(error, plotErrorSize, "vellicor: out of memory");
  } catch (const std::exception& failure) {
    std::snprintf(error, plotErrorSize, "vellicor: %s", failure.what());
  }
  return 0;
}

int Posteriors(const char* file, const PlotPosteriorView* posteriors, const char* firstId,
               const char* secondId, const PlotResiduePair* path, size_t pathLength,
               char error[plotErrorSize]) {
  // The copying is done inside the lambda so that a failed allocation also comes back as 0.
  return Caught(error, [&] {
    std::vector<std::pair<int, int>> optimalPath;
    optimalPath.reserve(pathLength);
    for (size_t k = 0; k < pathLength; ++k) optimalPath.emplace_back(path[k].first, path[k].second);
    PlotPosteriors(file, *posteriors, firstId, secondId, optimalPath);
  });
}

int TemperatureScan(const char* file, const double* temperatures, const double* vellicors, size_t count,
                    double optScore, const double* nullMean, const double* nullSd, const char* ids,
                    char error[plotErrorSize]) {
  return Caught(error, [&] {
    ScanNull null;
    // Unless both arrays are given, `null` stays empty and no band is drawn; `count` is the length
    // of all four arrays.
    if (nullMean != nullptr && nullSd != nullptr) {
      null.mean.assign(nullMean, nullMean + count);
      null.sd.assign(nullSd, nullSd + count);
    }
    PlotTemperatureScan(file, std::vector<double>(temperatures, temperatures + count),
                        std::vector<double>(vellicors, vellicors + count), optScore, ids, null);
  });
}

void ReleaseCaches() { ReleasePlotCaches(); }
}  // namespace

// C linkage keeps the name unmangled for dlsym.
extern "C" __attribute__((visibility("default"))) const PlotFunctions* VellicorPlotFunctions() {
  // The initialisers are positional, so they must follow the order of the struct's fields.
  static const PlotFunctions functions{plotPluginVersion, &Posteriors, &TemperatureScan, &ReleaseCaches};
  return &functions;
}
