/*
 * Writes the posterior table, its JSON summary and the picture of one pair, each through an
 * AtomicFile that is committed only after its writer has returned. WritePictures() first decides
 * between a scan curve and a posterior map, then whether the posteriors are held as a table or
 * streamed row by row. The table, once computed, serves the TSV, the summary and the map alike. An
 * exception on the way leaves the files after it unwritten, while those already committed stay.
 */
#include "vellicor/pictures.h"

#include <cerrno>
#include <fstream>
#include <nlohmann/json.hpp>
#include <utility>
#include <vector>

#include "output/atomic_file.h"
#include "plot/loader/plotter.h"
#include "posterior/posterior.h"
#include "traceback/alignment.h"
#include "vellicor/number_format.h"

namespace {

// Runs `write` on a stream to `name` and puts the file in place only when
// every byte reached it.
template <typename Write>
void WriteFile(const std::string& name, Write write) {
  // An exception from `write` skips Commit().
  AtomicFile file(name);
  write(file.Stream());
  file.Commit();
}

// Draws with `draw(path)` into a file put in place only when complete; the
// plugin's messages name the file as it was given, not the temporary one.
template <typename Draw>
void DrawFile(const std::string& name, Draw draw) {
  AtomicFile file(name, "plot file");
  try {
    draw(file.WritePath());
  } catch (const PictureError& error) {
    // Only the first mention of the temporary path is replaced; a message without it is passed on
    // with its text unchanged.
    std::string text = error.Message();
    const std::size_t at = text.find(file.WritePath());
    if (at != std::string::npos) text.replace(at, file.WritePath().size(), name);
    throw PictureError(text.c_str());
  }
  file.Commit();
}

// The aligned residue pairs of an alignment, as 0-based or at least non-negative indices: a column
// with a negative index on either side is dropped.
std::vector<std::pair<int, int>> PairsOf(const Alignment& alignment) {
  std::vector<std::pair<int, int>> pairs;
  for (const AlignedColumn& column : alignment.columns)
    if (column.first >= 0 && column.second >= 0) pairs.emplace_back(column.first, column.second);
  return pairs;
}

// Reading the formatted text back gives the JSON the digits of FormatNumber() instead of the full
// double. The text must be valid JSON, since parse() throws on anything else.
nlohmann::ordered_json NumbersOf(const std::vector<double>& values) {
  nlohmann::ordered_json numbers = nlohmann::ordered_json::array();
  for (const double value : values) numbers.push_back(nlohmann::ordered_json::parse(FormatNumber(value)));
  return numbers;
}

}  // namespace

bool WantsPictures(const Options& options) {
  return !options.posterior.empty() || !options.posteriorSummary.empty() || !options.plot.empty();
}

void WritePictures(const Options& options, const RunModel& model, const PairLabel& label,
                   const TemperatureResult& result) {
  const Sequence& first = label.querySequence;
  const Sequence& second = label.targetSequence;
  // The posteriors use weight set 0 alone, even when `result` holds several vellicors; the summary
  // sets them beside result.vellicors.front().
  const BoltzmannWeight& weights = model.Weights(0);
  const bool scanPicture = !options.plot.empty() && result.vellicors.size() > 1;
  // The map and the summary take the whole table whatever its size. The memory limit decides only
  // when neither is asked for.
  const bool table = (!options.plot.empty() && !scanPicture) || !options.posteriorSummary.empty() ||
                     PosteriorBytes(first.Length(), second.Length()) <= posteriorMemoryLimitBytes;

  // A scan with --plot alone skips this block, so no posteriors are computed for it.
  if (!options.posterior.empty() || !options.posteriorSummary.empty() ||
      (!options.plot.empty() && !scanPicture)) {
    PosteriorTable posteriors;
    if (table) {
      posteriors = ComputePosteriors(first, second, weights, model.open, model.ext);
      if (!options.posterior.empty())
        WriteFile(options.posterior, [&](std::ostream& out) {
          WritePosteriorTsv(out, posteriors, first, second, options.posteriorMin, options.header);
        });
    } else {  // pairs too large for the table: the rows streamed straight to the file
      // Without a table there is neither a summary nor a map to write, so options.posterior is
      // what led here and its name is not empty. The file is opened before the computation because
      // each row is written as it arrives.
      WriteFile(options.posterior, [&](std::ostream& out) {
        if (options.header) WritePosteriorTsvHeader(out);
        posteriors = StreamPosteriors(
            first, second, weights, model.open, model.ext, [&](std::size_t i, const double* row) {
              WritePosteriorTsvRow(out, i, row, first, second, options.posteriorMin);
            });
      });
    }
    if (!options.posteriorSummary.empty()) {
      const nlohmann::ordered_json summary = {
          {"query", label.query},
          {"target", label.target},
          {"temperature", nlohmann::ordered_json::parse(FormatNumber(posteriors.temperature))},
          {"vellicor", nlohmann::ordered_json::parse(FormatNumber(result.vellicors.front().vellicor))},
          {"expected_aligned_pairs", nlohmann::ordered_json::parse(FormatNumber(posteriors.expectedPairs))},
          {"query_aligned", NumbersOf(posteriors.firstAligned)},
          {"target_aligned", NumbersOf(posteriors.secondAligned)}};
      WriteFile(options.posteriorSummary, [&](std::ostream& out) {
        // A record name with invalid UTF-8 would make dump() throw by default; `replace` puts the
        // replacement character in its place. The indent of -1 keeps the object on one line.
        out << summary.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << '\n';
      });
    }
    if (!options.plot.empty() && !scanPicture) {
      // The optimal alignment is computed here just for the overlay, from the matrix and gap
      // penalties rather than from the weights.
      const Alignment optimal = OptimalLocalAlignment(first, second, model.matrix, model.open, model.ext);
      DrawFile(options.plot, [&](const std::string& path) {
        PlotPosteriorMap(path, posteriors, label.query, label.target, PairsOf(optimal),
                         options.plotScale == "log");
      });
    }
  }
  if (scanPicture) {
    std::vector<double> temperatures, vellicors;
    for (const VellicorAt& row : result.vellicors) {
      temperatures.push_back(row.temperature);
      vellicors.push_back(row.vellicor);
    }
    std::vector<double> nullMean, nullSd;  // with --shuffles: the shuffles' excess
    // Without significance both vectors stay empty and are passed to PlotScan() like that.
    if (result.significance)
      for (const NullSummary& excess : result.significance->excess) {
        nullMean.push_back(excess.mean);
        nullSd.push_back(excess.sd);
      }
    DrawFile(options.plot, [&](const std::string& path) {
      PlotScan(path, temperatures, vellicors, result.optScore, label.query + " / " + label.target, nullMean,
               nullSd);
    });
  }
  // Reached only after the drawing has succeeded, for the map and the scan alike.
  if (!options.plot.empty()) ReleasePictureCaches();
}
