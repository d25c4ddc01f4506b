#include "vellicor/run.h"

#include <algorithm>
#include <functional>
#include <iostream>
#include <string>

#include "output/output_error.h"
#include "seqio/input_source.h"
#include "seqio/record_reader.h"
#include "vellicor/batch.h"
#include "vellicor/input_census.h"
#include "vellicor/modes.h"
#include "vellicor/pair_reader.h"
#include "vellicor/pictures.h"
#include "vellicor/run_model.h"
#include "vellicor/text_report.h"

namespace {
// Reads the pair reader's records from the input `name` ("-": `in`), gzip or
// plain, into `first` and, when `second` is given, `second`; counts the
// records on the way and warns about input that is probably a mistake: more
// records than are compared, none at all, a compared record without letters
// or with what look like nucleotides.
void ReadPairFrom(const std::string& name, std::istream& in, ProteinSequence& first, ProteinSequence* second,
                  std::string ids[2], std::ostream& errors) {
  InputSource source(name, in);
  InputCensus census(source.Stream());
  std::istream counted(&census);
  counted.exceptions(std::ios::badbit);  // an error of the input leaves as its own exception
  ProteinSequence unused;
  ReadFastaPair(counted, first, second ? *second : unused);
  census.Drain();
  ids[0] = census.Id(1);
  if (second) ids[1] = census.Id(2);

  const std::string shown = ShownName(name);
  const std::size_t used = second ? 2 : 1, records = census.Records();
  const auto warn = [&] { return std::ref(errors << "vellicor: warning: " << shown); };
  if (records > used) {
    warn().get() << " holds " << records << " records; only the "
                 << (used == 2 ? "first two are" : "first is") << " compared (see --all-vs-all)" << std::endl;
  } else if (records == 0) {
    warn().get() << (census.TextWithoutHeader() ? ": no FASTA header found" : " holds no records")
                 << std::endl;
  } else if (records < used) {
    warn().get() << " holds 1 record; the second sequence is empty" << std::endl;
  }
  const ProteinSequence* compared[] = {&first, second};
  for (std::size_t k = 0; k < std::min(records, used); ++k) {
    if (compared[k]->Length() == 0) {
      warn().get() << " record " << k + 1 << " has no letters" << std::endl;
    } else if (LooksLikeNucleotides(*compared[k])) {
      warn().get() << " record " << k + 1 << " looks like nucleotides; the program compares proteins"
                   << std::endl;
    }
  }
}

// The pair of a single-pair run: the first two records of one input, or the
// first record of each of two files. `ids` receives the records' ids
// ("seq1", "seq2" for a record without one).
void ReadPair(const Options& options, std::istream& in, ProteinSequence& first, ProteinSequence& second,
              std::string ids[2], std::ostream& errors) {
  if (options.files.size() == 2) {
    std::string secondIds[2];
    ReadPairFrom(options.files[0], in, first, nullptr, ids, errors);
    ReadPairFrom(options.files[1], in, second, nullptr, secondIds, errors);
    ids[1] = secondIds[0];
  } else {
    ReadPairFrom(options.Input(), in, first, &second, ids, errors);
  }
  if (ids[0].empty()) ids[0] = "seq1";
  if (ids[1].empty()) ids[1] = "seq2";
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
  if (options.Batch() || options.format.value_or(OutputFormat::text) != OutputFormat::text ||
      !options.output.empty()) {
    return RunBatch(options, model, std::vector<std::string>(argv, argv + argc), in, out, errors);
  }

  ProteinSequence first, second;
  std::string ids[2];
  ReadPair(options, in, first, second, ids, errors);

  TextReport report(out);
  if (options.verbose) {
    report.Header(first, second, model);
    report.Algorithms(model);
    CheckOutput(out);
  }
  PairWorkspace workspace;
  PairResult result =
      ComputePair(model, first, second, workspace, options.threads ? options.threads : AvailableCores());
  if (auto* temperature = std::get_if<TemperatureResult>(&result))
    if (temperature->significance) temperature->significance->targets = options.databaseSize;
  const PairLabel label{ids[0], ids[1], first, second};
  if (WantsPictures(options)) WritePictures(options, model, label, std::get<TemperatureResult>(result));
  report.Result(result, label, model);
  CheckOutput(out);
  return 0;
}
