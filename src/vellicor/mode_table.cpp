#include "vellicor/mode_table.h"

namespace {
// The value of -t and --shuffle is read into Options::temperatures by the
// parser (a list or a range for -t), the value of -k here.
void NoValue(const OptionValue&, Options&) {}

std::vector<ModeDescriptor> MakeModes() {
  std::vector<ModeDescriptor> modes;
  modes.push_back({Mode::temperature, "temperature", "temperature mode",
                   OptionRow{"t", "temperature", ValueType::numbers, "floating point number", "1",
                             "temperature mode at temperature T; a scan over a list of temperatures "
                             "(0.5,1,2) or COUNT temperatures from LOW to HIGH on a log scale "
                             "(LOW:HIGH:COUNT, e.g. 0.1:100:13)",
                             NoValue}});
  OptionRow kbest{
      "k",
      "kbest",
      ValueType::integer,
      "integer",
      "100",
      "sum of k-best",
      [](const OptionValue& value, Options& options) { options.kbest = static_cast<int>(value.integer); }};
  kbest.low = 0;
  kbest.limitText = "must not be negative (got {})";
  modes.push_back({Mode::kbest, "kbest", "k-best mode", kbest});
  modes.push_back(
      {Mode::shuffle, "shuffle", "shuffle mode",
       OptionRow{"", "shuffle", ValueType::number, "floating point number", "1", "Temperature",
                 [](const OptionValue& value, Options& options) { options.temperatures = {value.number}; }}});
  modes.push_back(
      {Mode::entropy, "entropy", "entropy mode",
       OptionRow{"", "entropy", ValueType::none, "", "", "shuffle input for entropy test", NoValue}});
  return modes;
}
}  // namespace

const std::vector<ModeDescriptor>& ModeTable() {
  static const std::vector<ModeDescriptor> modes = MakeModes();
  return modes;
}

const ModeDescriptor& DescriptorOf(Mode mode) {
  for (const ModeDescriptor& descriptor : ModeTable())
    if (descriptor.mode == mode) return descriptor;
  return ModeTable().front();
}
