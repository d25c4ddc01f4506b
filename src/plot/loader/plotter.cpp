/*
 * Loads the picture library on first need and passes drawing requests to it through a table of C
 * functions. The public functions turn containers into pointers and counts that stay valid for the
 * call, then raise PictureError from the message buffer when the library returns 0. Failure to
 * find or accept the library is a PlotterMissing instead.
 */
#include "plot/loader/plotter.h"

#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

PlotterMissing::PlotterMissing(const std::string& reason)
    : ExceptionBase("vellicor: cannot draw pictures: " + reason) {}

namespace {
// The directory of the running program, from /proc/self/exe.
std::string ProgramDirectory() {
  char path[PATH_MAX];
  // readlink adds no terminating NUL, so the string is built from the returned length.
  const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) return ".";
  const std::string program(path, static_cast<std::size_t>(length));
  const std::size_t slash = program.rfind('/');
  return slash == std::string::npos ? "." : program.substr(0, slash);
}

const PlotFunctions* Load() {
  const std::string directory = ProgramDirectory();
  std::string reasons;
  // Beside the program first, then the installed layout: from /usr/bin, the second is
  // /usr/bin/../lib/vellicor. Only a failed dlopen moves on; a library that loads but does not
  // match ends the search.
  for (const std::string& path :
       {directory + "/" + plotPluginFile, directory + "/../lib/vellicor/" + plotPluginFile}) {
    // RTLD_NOW makes an unresolved function fail here, where it can be reported, not in the middle
    // of a drawing.
    void* library = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
      const char* error = ::dlerror();
      reasons += (reasons.empty() ? "" : "; ") + std::string(error != nullptr ? error : path.c_str());
      continue;
    }
    const auto entry = reinterpret_cast<PlotPluginEntry>(::dlsym(library, plotPluginEntry));
    const PlotFunctions* functions = entry != nullptr ? entry() : nullptr;
    if (functions == nullptr || functions->version != plotPluginVersion)
      throw PlotterMissing(path + " is not the plugin of this version of the program");
    // The library is never closed, since the table and its functions live inside it.
    return functions;
  }
  throw PlotterMissing(reasons);
}
}  // namespace

namespace {
const PlotFunctions& Plotter() {
  static const PlotFunctions* const functions = Load();  // a failed load is retried at the next call
  return *functions;
}
}  // namespace

void PlotPosteriorMap(const std::string& path, const PosteriorTable& table, const std::string& firstId,
                      const std::string& secondId, const std::vector<std::pair<int, int>>& optimalPath,
                      bool logScale) {
  std::vector<PlotResiduePair> pairs;
  pairs.reserve(optimalPath.size());
  for (const auto& [i, j] : optimalPath) pairs.push_back({i, j});
  const PlotPosteriorView view = PosteriorViewOf(table, logScale);
  char error[plotErrorSize] = {};
  if (!Plotter().plotPosteriors(path.c_str(), &view, firstId.c_str(), secondId.c_str(), pairs.data(),
                                pairs.size(), error))
    throw PictureError(error);
}

void PlotScan(const std::string& path, const std::vector<double>& temperatures,
              const std::vector<double>& vellicors, double optScore, const std::string& ids,
              const std::vector<double>& nullMean, const std::vector<double>& nullSd) {
  // One non-empty vector is enough to require both: 5 temperatures with 5 means and no deviations
  // are refused.
  const bool null = !nullMean.empty() || !nullSd.empty();
  if (temperatures.size() != vellicors.size() ||
      (null && (nullMean.size() != temperatures.size() || nullSd.size() != temperatures.size())))
    throw PictureError(  // the plugin reads as many of each
        ("vellicor: cannot plot to '" + path + "': temperatures and vellicors differ in number").c_str());
  char error[plotErrorSize] = {};
  if (!Plotter().plotTemperatureScan(path.c_str(), temperatures.data(), vellicors.data(), temperatures.size(),
                                     optScore, null ? nullMean.data() : nullptr,
                                     null ? nullSd.data() : nullptr, ids.c_str(), error))
    throw PictureError(error);
}

// Called before any picture, this loads the library too, and can throw PlotterMissing.
void ReleasePictureCaches() { Plotter().releasePlotCaches(); }
