/*
 * Builds the list of run modes on first use and looks a mode's descriptor up in it. Each
 * descriptor joins an option row to plain function pointers, so that command line, report and
 * computation work from one entry. The compute lambdas capture nothing; they only fit the
 * differing signatures of the Compute functions to the common one.
 */
#include "vellicor/mode_table.h"

namespace {
// The value of -t is read into Options::temperatures by the parser (one
// temperature, a list or a range).
void NoValue(const OptionValue&, Options&) {}

// The order of the pushes is the order of ModeTable(). Temperature mode must stay first, because
// DescriptorOf falls back to the front entry.
std::vector<ModeDescriptor> MakeModes() {
  std::vector<ModeDescriptor> modes;
  modes.push_back(
      {Mode::temperature, "temperature", "temperature mode",
       OptionRow{"t", "temperature", ValueType::numbers, "floating point number",
                 "temperature mode at temperature T; a scan over a list of temperatures (0.5,1,2) or COUNT "
                 "temperatures from LOW to HIGH on a log scale (LOW:HIGH:COUNT, e.g. 0.1:100:13)",
                 NoValue},
       true,
       [](const Options& options) -> std::vector<AlgorithmLine> {
         // With --word 5 the line reads "finite-temper-align word-size=5". The flag decides, not
         // the number, so that a given size of 0 is named as well.
         if (options.wordGiven)
           return {{"finite-temper-align word-size=" + std::to_string(options.word), true}};
         return {{"finite-temper-align", true}};
       },
       [](const RunModel& model, const ProteinSequence& first, const ProteinSequence& second,
          PairWorkspace& workspace, unsigned shuffleThreads) -> PairResult {
         // The only mode that passes the shuffle threads on; the other lambdas leave that
         // parameter unnamed.
         return ComputeTemperature(model, first, second, workspace, shuffleThreads);
       }});

  OptionRow kbest{
      "k",
      "kbest",
      ValueType::integer,
      "integer",
      "sum of k-best",
      [](const OptionValue& value, Options& options) { options.kbest = static_cast<int>(value.integer); }};
  kbest.low = 0;
  kbest.limitText = "must not be negative (got {})";
  modes.push_back(
      {Mode::kbest, "kbest", "k-best mode", kbest, false,
       [](const Options&) -> std::vector<AlgorithmLine> {
         return {{"k-best-align", false}};
       },
       [](const RunModel& model, const ProteinSequence& first, const ProteinSequence& second, PairWorkspace&,
          unsigned) -> PairResult { return ComputeKBest(model, first, second); }});

  // Shuffle mode writes its first line before the weights are built, so that
  // a temperature at which they leave the range ends the report after it.
  modes.push_back(
      {Mode::shuffle, "shuffle", "shuffle mode",
       OptionRow{"", "shuffle", ValueType::number, "floating point number", "Temperature",
                 [](const OptionValue& value, Options& options) { options.temperatures = {value.number}; }},
       true,
       [](const Options&) -> std::vector<AlgorithmLine> {
         return {{"finite-temper-align shuffled", false}, {"finite-temper-align", true}};
       },
       [](const RunModel& model, const ProteinSequence& first, const ProteinSequence& second,
          PairWorkspace& workspace,
          unsigned) -> PairResult { return ComputeShuffle(model, first, second, workspace); }});

  // Entropy mode works on the two sequences alone: no weights, no algorithm lines, and neither the
  // model nor the workspace is used.
  modes.push_back({Mode::entropy, "entropy", "entropy mode",
                   OptionRow{"", "entropy", ValueType::none, "", "shuffle input for entropy test", NoValue},
                   false, [](const Options&) { return std::vector<AlgorithmLine>{}; },
                   [](const RunModel&, const ProteinSequence& first, const ProteinSequence& second,
                      PairWorkspace&, unsigned) -> PairResult { return ComputeEntropy(first, second); }});
  return modes;
}
}  // namespace

// Built once, at the first call, which C++ makes safe among threads. The list never changes
// afterwards, so pointers to its rows, such as those AllOptionRows keeps, stay valid.
const std::vector<ModeDescriptor>& ModeTable() {
  static const std::vector<ModeDescriptor> modes = MakeModes();
  return modes;
}

// A linear search over a handful of rows. A mode that has no row gets the first descriptor, not an
// error.
const ModeDescriptor& DescriptorOf(Mode mode) {
  for (const ModeDescriptor& descriptor : ModeTable())
    if (descriptor.mode == mode) return descriptor;
  return ModeTable().front();
}
