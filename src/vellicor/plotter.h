#ifndef VELLICOR_VELLICOR_PLOTTER_H
#define VELLICOR_VELLICOR_PLOTTER_H

// The picture functions of the plugin (plot_api/plot_plugin.h), loaded at the
// first call from the program's own directory, or from ../lib/vellicor
// beside it as installed. Throws PlotterMissing ("vellicor: cannot draw
// pictures: ..." and the loader's reason) when it is not there or not the
// version this program was built with. The library stays loaded for the
// life of the process; safe to call from several threads.

#include "exceptions/exception_base.h"
#include "plot_api/plot_plugin.h"

class PlotterMissing : public ExceptionBase {
 public:
  explicit PlotterMissing(const std::string& reason);
};

const PlotFunctions& Plotter();

#endif
