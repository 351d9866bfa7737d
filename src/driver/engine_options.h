// The engine's options, declared once: the UCI `option` lines, the xboard
// `feature option=` lines, `setoption` and xboard's `option NAME=VALUE` are all
// served from this one table.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tarvok {

enum class OptionType { Check, Spin, Combo, Button, String };

struct EngineOption {
  std::string name;
  OptionType type;
  int min = 0;  // a spin's range
  int max = 0;
  std::vector<std::string> choices;  // a combo's values, as UCI writes them
  bool uci_only = false;             // an option that only UCI offers (the variant; the threads and the
                                     // table, which xboard sets with cores and memory)
  std::function<std::string()> current;  // the value now, as text ("true"/"false" for a check)
  // Takes a value already checked against the type and range; returns an error
  // text, or an empty one when the value was taken.
  std::function<std::string(const std::string& value)> apply;
  // A tuning build's search parameter: the SPSA perturbation at the end of a run,
  // in the option's units, announced after the options (see print_uci_options).
  int tuning_step = 0;
};

const std::vector<EngineOption>& engine_options();

// "option name NAME type ..." for every option, then, in a tuning build,
// "info string tunable NAME step STEP" for each search parameter, in tuning order.
void print_uci_options();

// feature option="NAME -TYPE ..." for every option xboard has.
void print_xboard_options();

// Sets an option (names and combo values in any case). Returns an empty text,
// or what was wrong; a bad value changes nothing.
std::string set_engine_option(std::string_view name, std::string_view value);

// Every option that a session may have changed back to its start-up value
// (one search thread, the default table size); the style is left to the settings.
void reset_engine_options();

}  // namespace tarvok
