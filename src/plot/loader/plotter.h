#ifndef VELLICOR_PLOT_LOADER_PLOTTER_H
#define VELLICOR_PLOT_LOADER_PLOTTER_H

// The pictures of the plugin (plot/api/plot_plugin.h), loaded at the first
// call from the program's own directory, or from ../lib/vellicor
// beside it as installed. Throws PlotterMissing ("vellicor: cannot draw
// pictures: ..." and the loader's reason) when it is not there or not the
// version this program was built with. The library stays loaded for the
// life of the process; safe to call from several threads.

#include "exceptions/exception_base.h"
#include "plot/api/plot_plugin.h"

class PlotterMissing : public ExceptionBase {
 public:
  explicit PlotterMissing(const std::string& reason);
};

// A picture that could not be drawn: the plugin's one line.
class PictureError : public ExceptionBase {
 public:
  explicit PictureError(const char* text) : ExceptionBase(text) {}
};

// The plugin's pictures, with its errors thrown as PictureError; the map's
// colours on a log scale with `logScale`.
void PlotPosteriorMap(const std::string& path, const PosteriorTable& table, const std::string& firstId,
                      const std::string& secondId, const std::vector<std::pair<int, int>>& optimalPath,
                      bool logScale = false);
void PlotScan(const std::string& path, const std::vector<double>& temperatures,
              const std::vector<double>& vellicors, double optScore, const std::string& ids,
              const std::vector<double>& nullMean = {}, const std::vector<double>& nullSd = {});
void ReleasePictureCaches();

#endif
