#include "vellicor/run.h"

#include <iostream>
#include <optional>
#include <string>

#include "output/atomic_file.h"
#include "output/output_error.h"
#include "stats/karlin_altschul_fit.h"
#include "vellicor/mode_table.h"
#include "vellicor/output_columns.h"
#include "vellicor/pair_source.h"
#include "vellicor/pictures.h"
#include "vellicor/result_writer.h"
#include "vellicor/run_model.h"
#include "vellicor/run_pairs.h"
#include "vellicor/search_statistics.h"

namespace {
// The file of the targets, as blast7's "# Database:" line names it.
std::string DatabaseName(const Options& options) {
  if (!options.target.empty()) return ShownName(options.target);
  if (options.files.size() == 2) return ShownName(options.files[1]);
  return ShownName(options.Input());
}
}  // namespace

int Run(int argc, const char* const* argv, std::istream& in, std::ostream& out) {
  return Run(argc, argv, in, out, std::cerr);
}

int Run(int argc, const char* const* argv, std::istream& in, std::ostream& out, std::ostream& errors) {
  Options options;
  if (const auto status = ParseCommandLine(argc, argv, options, out)) {
    CheckOutput(out);
    return *status;
  }
  if (const auto hint = MatrixNameHint(options.scoreMatrix)) errors << *hint << std::endl;
  const RunModel model(options);
  for (const std::string& warning : options.warnings) errors << warning << std::endl;

  const PairSet pairs = ReadPairSet(options, in, errors);
  // A temperature whose weights leave the range fails every pair alike: say so once.
  if (!pairs.Single() && DescriptorOf(model.mode).usesWeights) model.Weights();

  // --output appears only complete: an error or an interrupt leaves an
  // earlier file of that name as it was.
  std::optional<AtomicFile> file;
  if (!options.output.empty()) file.emplace(options.output);
  std::ostream& sink = file ? file->Stream() : out;

  PairRunSettings settings;
  settings.threads = options.threads;
  settings.progress = !options.quiet;
  settings.shardIndex = options.shardIndex;
  settings.shardCount = options.shardCount;
  settings.evalueTargets = EvalueTargets(options, pairs.SearchedTargets());
  if (WantsPictures(options))
    settings.beforeWriter = [&](const PairLabel& label, const PairResult& result) {
      WritePictures(options, model, label, std::get<TemperatureResult>(result));
    };

  // A search's E-values and bits without shuffles (temperature mode, many
  // pairs); the run says where they come from, and when they are missing.
  settings.hits = HitListOf(options, pairs.Single());
  const PairSpace::Slice slice =
      ShardOf(pairs.Space(), options.shardIndex, options.shardCount, settings.hits);
  std::optional<SearchStatistics> search = SearchStatisticsOf(model, options, pairs, slice.end - slice.begin);
  RunDescription run;
  run.search = search ? &*search : nullptr;
  run.commandLine.assign(argv, argv + argc);
  run.version = VELLICOR_VERSION;
  run.evalues = settings.evalueTargets > 0;
  run.verbose = options.verbose;
  run.tsvHeader = options.header;
  // The text report is the default of a single pair on standard output; TSV
  // that of the others.
  std::optional<PairLabel> reportPair;
  if (pairs.Single() && options.output.empty()) reportPair.emplace(pairs.Label({0, 0}));
  run.reportPair = reportPair ? &*reportPair : nullptr;
  const std::string format = options.format.value_or(reportPair ? "text" : "tsv");
  if (options.columns) {
    run.columns = ColumnWords(*options.columns);
    if (!FormatIsTabular(format))
      throw CommandLineError("vellicor: --columns picks the columns of --format tsv, blast6 or blast7 (not " +
                             format + ")\n");
    if (run.columns.empty()) throw CommandLineError("vellicor: --columns names no column\n");
  }
  run.database = DatabaseName(options);
  // The writer refuses a run it cannot write before the run says anything.
  const auto writer = MakeResultWriter(format, sink, model, run);
  if (search) {
    settings.search = &*search;
    if (options.verbose) errors << "vellicor: statistics: " << search->Describe() << std::endl;
    if (search->Missing())
      errors << "vellicor: no E-values without shuffles for " << search->MissingScores() << " with "
             << options.scoreMatrix << ' ' << options.open << '/' << options.ext
             << (model.maxWord ? " and --word" : "") << ": not in the table, and "
             << (slice.end - slice.begin) << (slice.end - slice.begin == 1 ? " pair is" : " pairs are")
             << " too few to fit (" << minRunFitPairs << " needed); "
             << (model.shuffles > 0
                     ? "their bits print nan (their E-values are the shuffles')"
                     : "their bits and E-values print nan (--shuffles N gives E-values from shuffles)")
             << std::endl;
  }

  const int status = RunPairs(model, pairs, *writer, sink, settings, errors);
  if (file) file->Commit();
  return status;
}
