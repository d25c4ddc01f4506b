#include "vellicor/run.h"

#include <iostream>
#include <optional>
#include <string>

#include "output/atomic_file.h"
#include "output/output_error.h"
#include "vellicor/pair_source.h"
#include "vellicor/pictures.h"
#include "vellicor/result_writer.h"
#include "vellicor/run_model.h"
#include "vellicor/run_pairs.h"

namespace {
// The text report of one pair is the default of a single-pair run on
// standard output; text elsewhere is a block per pair; TSV is the default of
// the others.
WriterKind WriterOf(const Options& options, const PairSet& pairs) {
  const bool report = pairs.Single() && options.output.empty();
  switch (options.format.value_or(report ? OutputFormat::text : OutputFormat::tsv)) {
    case OutputFormat::tsv:
      return WriterKind::tsv;
    case OutputFormat::json:
      return WriterKind::json;
    case OutputFormat::text:
      break;
  }
  return report ? WriterKind::report : WriterKind::text;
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
  if (!pairs.Single() && (model.mode == Mode::temperature || model.mode == Mode::shuffle)) model.Weights();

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

  RunDescription run;
  run.commandLine.assign(argv, argv + argc);
  run.version = VELLICOR_VERSION;
  run.evalues = settings.evalueTargets > 0;
  run.verbose = options.verbose;
  std::optional<PairLabel> single;  // the pair the text report is headed with
  if (pairs.Single()) single.emplace(pairs.Label({0, 0}));
  const auto writer =
      MakeResultWriter(WriterOf(options, pairs), sink, model, run, single ? &*single : nullptr);
  const int status = RunPairs(model, pairs, *writer, sink, settings, errors);
  if (file) file->Commit();
  return status;
}
