#ifndef VELLICOR_VELLICOR_OPTION_TABLE_H
#define VELLICOR_VELLICOR_OPTION_TABLE_H

// Every option of the command line, declared once: its TCLAP declaration
// (flag, name, value type and name, help; the defaults are those of Options), where its value goes in
// Options, the checks of its value and the modes and options it goes with.
// The parser (options.cpp), the usage text, the "not used in this mode"
// warnings and the command-line fuzz target all read this table. The mode
// options (-t, -k, --shuffle, --entropy) are rows of the mode table
// (modes.h) in the same form.
//
// A check runs once the mode is known, in table order, only for an option
// the command line gives: the value's limits, the options it needs, the
// modes it is used in (outside them a warning, or for an option that would
// change what is written, a refusal), the options it does not go with.

#include <cfloat>
#include <cstdint>
#include <string>
#include <vector>

#include "vellicor/options.h"

// How TCLAP reads an option's value.
enum class ValueType {
  none,     // a switch
  text,     // a word, kept as written
  integer,  // an int, with TCLAP's parse errors
  number,   // a double, with TCLAP's parse errors
  numbers,  // a word that the option's own parse reads as numbers (-t)
};

// A set of modes, one bit per Mode.
using ModeSet = std::uint32_t;
constexpr ModeSet ModeBit(Mode mode) { return ModeSet{1} << static_cast<unsigned>(mode); }
constexpr ModeSet allModes =
    ModeBit(Mode::temperature) | ModeBit(Mode::kbest) | ModeBit(Mode::shuffle) | ModeBit(Mode::entropy);

// The value of an option as the parser read it.
struct OptionValue {
  bool given = false;
  std::string text;  // text and numbers
  long long integer = 0;
  double number = 0.0;
  bool on = false;  // a switch
};

// An option this one does not go with, where both are used: the refusal.
struct Conflict {
  const char* option;  // its long name
  const char* message;
};

struct OptionRow {
  using Store = void (*)(const OptionValue& value, Options& options);
  OptionRow(const char* flagLetter, const char* longName, ValueType valueType, const char* nameOfValue,
            const char* helpText, Store storeValue)
      : flag(flagLetter),
        name(longName),
        type(valueType),
        valueName(nameOfValue),
        help(helpText),
        store(storeValue) {}

  const char* flag;  // one letter, or "" for none
  const char* name;  // the long name, without "--"
  ValueType type;
  const char* valueName;  // TCLAP's name of the value ("integer"); unused by a switch
  const char* help;
  Store store;                         // where the value goes in Options
  std::vector<std::string> allowed{};  // the only values TCLAP takes (its value name lists them)

  // Checks, when the option is given. A value outside [low, high] (or not a
  // number) is refused with "vellicor: --NAME " + limitText, "{}" in it
  // standing for the value.
  double low = -DBL_MAX, high = DBL_MAX;  // a value beyond them, an infinity, is refused
  std::string limitText{};                // empty: no limits
  const char* belowLowNote = nullptr;     // appended to the refusal of a value below `low`
  bool needsText = false;                 // an empty value is refused: "--NAME needs a file name"
  const char* needs = nullptr;            // refused without this option: "--NAME goes with --NEEDS"
  ModeSet modes = allModes;               // the modes that use it
  const char* refusedOutside = nullptr;   // the refusal in other modes; none: a warning there
  const char* usedOnlyWith = nullptr;     // within its modes, used only with this option (a warning)
  std::vector<Conflict> conflicts;

  // For the command-line fuzz target: a value naming a file (the target
  // reads standard input only); the most the target asks of a count that
  // multiplies a run's work (0: any).
  bool namesFile = false;
  long long fuzzCeiling = 0;
};

// The options other than the modes, in TCLAP's declaration order (its usage
// text lists them in reverse).
const std::vector<OptionRow>& OptionTable();

// The row of the option written `word` ("-t", "--temperature"), mode rows
// included; nullptr for none.
const OptionRow* FindOption(const std::string& word);

// Every row: the modes' and the others'.
const std::vector<const OptionRow*>& AllOptionRows();

#endif
