#ifndef VELLICOR_VELLICOR_MODE_TABLE_H
#define VELLICOR_VELLICOR_MODE_TABLE_H

// The run modes, each declared once: its name in the writers and messages,
// the option that chooses it (a row like those of option_table.h; exactly one
// of them is given), and what it computes for a pair.

#include <vector>

#include "vellicor/option_table.h"
#include "vellicor/options.h"

struct ModeDescriptor {
  Mode mode;
  const char* name;  // JSON's "mode": "temperature"
  const char* text;  // in messages: "temperature mode"
  OptionRow option;  // -t, -k, --shuffle, --entropy
};

// In TCLAP's order of the exclusive mode options.
const std::vector<ModeDescriptor>& ModeTable();
const ModeDescriptor& DescriptorOf(Mode mode);

#endif
