/*
 * Builds one table of engine options on first use and serves the listings, lookups and changes
 * from it. Each entry carries its range or choices, a reader that turns the live setting into text
 * and a writer that stores a new one, so the settings themselves stay where the engine uses them.
 * A change passes through three steps: the name is looked up, the text is refused or brought into
 * the option's own form, and only then does the writer run. The writers depend on that order, as
 * they parse and compare without checking again. The values found when the table was built are
 * kept beside it, to tell later which have changed.
 */
#include "driver/engine_options.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

#include "control/search_limits.h"
#include "control/settings.h"
#include "control/style.h"
#include "driver/strong_play.h"
#include "strong/network.h"
#include "strong/search_params.h"
#include "strong/strength.h"
#include "strong/table.h"
#include "strong/thread_pool.h"

namespace tarvok {

namespace {

// The lengths are compared first, so the loop can index both texts with one position. The casts to
// unsigned char are needed because tolower is undefined for the negative values that bytes above
// 127 have where char is signed.
bool same_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// The WebAssembly build runs in one Web Worker: without shared memory it
// searches on that one thread; with it, on as many as its pool of workers
// can start while a search blocks the worker (the helpers and as many
// table-clearing threads again: PTHREAD_POOL_SIZE in web/CMakeLists.txt).
#if defined(__EMSCRIPTEN__) && defined(__EMSCRIPTEN_PTHREADS__)
constexpr int MostThreads = 4;
#elif defined(__EMSCRIPTEN__)
constexpr int MostThreads = 1;
#else
// This is the upper end of the Threads option, so a larger request is cut down to it before
// set_threads is called.
constexpr int MostThreads = strong::MaxSearchThreads;
#endif

// xboard shows combo values as written here: capitalised.
std::string capitalised(std::string text) {
  // The test for an empty text comes first because there is no letter to change then. "classic" is
  // shown as "Classic", and that spelling can be sent back because combo values are matched in any
  // case.
  if (!text.empty()) text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
  return text;
}

#ifdef TARVOK_TUNE
// A non-empty text here also marks the option as one that
// changed_options_the_classic_style_ignores may name.
constexpr const char* StrongParameter = "it is a search parameter of the strong style";

// A tuning build's search parameters, one spin each under the parameter's name.
void add_tunable(std::vector<EngineOption>& options, const char* name, int& value, int min, int max, int step) {
  // Both lambdas refer to the caller's variable, not to a copy, so it has to live as long as the
  // table does.
  options.push_back({.name = name, .type = OptionType::Spin, .min = min, .max = max,
                     .classic_ignores = StrongParameter, .current = [&value] { return std::to_string(value); },
                     .apply = [&value](const std::string& text) {
                       // stoi cannot fail here: checked_value hands over plain decimal digits,
                       // already clamped to a range of ints.
                       value = std::stoi(text);
                       return std::string();
                     },
                     .tuning_step = step});
}

// A reduction factor, set in hundredths; every search computes its reductions from it.
void add_tunable_hundredths(std::vector<EngineOption>& options, const char* name, double& value, int min, int max,
                            int step) {
  // Reading back has to round, since a product with 100 can fall just short: 29 is stored as 0.29,
  // and 0.29 * 100 gives 28.999..., which a plain cast would show as 28.
  options.push_back({.name = name, .type = OptionType::Spin, .min = min, .max = max,
                     .classic_ignores = StrongParameter,
                     .current = [&value] { return std::to_string(std::lround(value * 100)); },
                     .apply = [&value](const std::string& text) {
                       value = std::stoi(text) / 100.0;
                       return std::string();
                     },
                     .tuning_step = step});
}

// The parameter list is a macro that calls one of the two helpers below for each entry. The option
// takes its name from the variable's own spelling, and the list's value column is not used: what
// is shown as default is what the variable holds at that moment.
void add_tunables(std::vector<EngineOption>& options) {
#define TARVOK_ADD_WHOLE(name, value, min, max, step) \
  add_tunable(options, #name, strong::params::name, min, max, step);
#define TARVOK_ADD_HUNDREDTHS(name, value, min, max, step) \
  add_tunable_hundredths(options, #name, strong::params::name, min, max, step);
  TARVOK_TUNABLE_PARAMS(TARVOK_ADD_WHOLE, TARVOK_ADD_HUNDREDTHS)
#undef TARVOK_ADD_WHOLE
#undef TARVOK_ADD_HUNDREDTHS
}
#endif

// These are the two spellings that checked_value gives for a check, so the writers can compare
// with "true" exactly.
std::string true_or_false(bool value) { return value ? "true" : "false"; }

// The order of the entries is the order in which both protocols list them. A combo's reader must
// return one of its choices letter for letter, because the xboard listing compares the two to mark
// the selected one.
std::vector<EngineOption> make_options() {
  std::vector<EngineOption> options;
  // With a single choice there is nothing to store. The option announces the variant, and
  // checked_value refuses any other value before the empty writer is reached.
  options.push_back({.name = "UCI_Variant", .type = OptionType::Combo, .choices = {"knightmate"}, .uci_only = true,
                     .current = [] { return std::string("knightmate"); },
                     .apply = [](const std::string&) { return std::string(); }});
  // There is no classic_ignores text here, as this option is the one that selects the style.
  options.push_back({.name = "Style", .type = OptionType::Combo, .choices = {"classic", "strong"},
                     .current = [] { return std::string(play_style == Style::Strong ? "strong" : "classic"); },
                     .apply = [](const std::string& value) {
                       play_style = value == "strong" ? Style::Strong : Style::Classic;
                       return std::string();
                     }});
  // The strong style's evaluation: the embedded network, or the hand-written
  // terms that it replaced, kept for comparison. Read when a search starts.
  options.push_back({.name = "Evaluation", .type = OptionType::Combo, .choices = {"network", "hand"},
                     .classic_ignores = "it has an evaluation of its own",
                     .current = [] { return std::string(strong_engine().options.use_network ? "network" : "hand"); },
                     .apply = [](const std::string& value) {
                       // Tested before anything is stored, so a refusal leaves use_network as it
                       // was. The hand-written terms need no such test.
                       if (value == "network" && !strong::network_valid())
                         return std::string("the embedded network is not valid; the evaluation stays hand");
                       strong_engine().options.use_network = value == "network";
                       return std::string();
                     }});
  // A network file in place of the embedded network, for testing a network
  // without rebuilding; empty for the embedded one. A file that cannot be used
  // leaves the network in use as it was.
  options.push_back({.name = "EvalFile", .type = OptionType::String,
                     .classic_ignores = "it has an evaluation of its own",
                     .current = [] { return strong::network_file(); },
                     .apply = [](const std::string& value) { return strong::load_network_file(value); }});
  // The classic style always searches on one thread. xboard has its own
  // settings for the threads and the table, which it sends as cores and
  // memory after the engine's options: neither is offered to it as an option.
  options.push_back({.name = "Threads", .type = OptionType::Spin, .min = 1, .max = MostThreads,
                     .uci_only = true, .classic_ignores = "it searches on one thread",
                     .current = [] { return std::to_string(strong_engine().threads()); },
                     .apply = [](const std::string& value) {
                       // The number is already between 1 and MostThreads. The other spins rely on
                       // the same clamping when they call stoi.
                       strong_engine().set_threads(std::stoi(value));
                       return std::string();
                     }});
  options.push_back({.name = "Hash", .type = OptionType::Spin, .min = 1, .max = strong::MaxTableMb, .uci_only = true,
                     .classic_ignores = "it keeps a table of its own of 2,000,000 entries",
                     .current = [] { return std::to_string(strong_engine().table().megabytes()); },
                     .apply = [](const std::string& value) {
                       std::string error;
                       strong_engine().table().resize(std::stoi(value), error);
                       // The text that resize leaves here becomes the result of set_engine_option,
                       // so a failed resize reaches the user. The reader asks the table for its
                       // size, not for the number last requested.
                       return error;
                     }});
  options.push_back({.name = "Clear Hash", .type = OptionType::Button,
                     .classic_ignores = "its own table is emptied at every new game",
                     .current = [] { return std::string(); },
                     .apply = [](const std::string&) {
                       // A button holds no value, so the writer is the action itself and its
                       // argument is ignored.
                       strong_engine().table().clear(strong_engine().threads());
                       return std::string();
                     }});
  // xboard turns pondering on and off with hard and easy.
  options.push_back({.name = "Ponder", .type = OptionType::Check, .uci_only = true,
                     .classic_ignores = "it does not ponder",
                     .current = [] { return true_or_false(ponder_enabled != 0); },
                     .apply = [](const std::string& value) {
                       ponder_enabled = value == "true";
                       return std::string();
                     }});
  options.push_back({.name = "MultiPV", .type = OptionType::Spin, .min = 1, .max = strong::MaxMultiPv,
                     .classic_ignores = "it shows one line",
                     .current = [] { return std::to_string(strong_engine().options.multipv); },
                     .apply = [](const std::string& value) {
                       strong_engine().options.multipv = std::stoi(value);
                       return std::string();
                     }});
  options.push_back({.name = "Skill Level", .type = OptionType::Spin, .min = 0, .max = strong::MaxSkillLevel,
                     .classic_ignores = "it always plays at its own strength",
                     .current = [] { return std::to_string(strong_engine().options.strength.skill_level); },
                     .apply = [](const std::string& value) {
                       strong_engine().options.strength.skill_level = std::stoi(value);
                       return std::string();
                     }});
  options.push_back({.name = "UCI_LimitStrength", .type = OptionType::Check,
                     .classic_ignores = "it always plays at its own strength",
                     .current = [] { return true_or_false(strong_engine().options.strength.limit_strength); },
                     .apply = [](const std::string& value) {
                       strong_engine().options.strength.limit_strength = value == "true";
                       return std::string();
                     }});
  options.push_back({.name = "UCI_Elo", .type = OptionType::Spin, .min = strong::min_limit_elo(),
                     .max = strong::max_limit_elo(), .classic_ignores = "it always plays at its own strength",
                     .current = [] { return std::to_string(strong_engine().options.strength.limit_elo); },
                     .apply = [](const std::string& value) {
                       // Stored whether or not UCI_LimitStrength is on: the two are separate
                       // fields, so an interface may send them in either order.
                       strong_engine().options.strength.limit_elo = std::stoi(value);
                       return std::string();
                     }});
  // Kept back from the clock of every move (and from a fixed time per move),
  // for an interface or a network that is slow to pass the move on.
  options.push_back({.name = "Move Overhead", .type = OptionType::Spin, .min = 0, .max = MaxMoveOverheadMs,
                     .uci_only = true, .current = [] { return std::to_string(move_overhead_ms); },
                     .apply = [](const std::string& value) {
                       // Without a classic_ignores text, a change of this option is not reported
                       // as ignored by the classic style.
                       move_overhead_ms = std::stoi(value);
                       return std::string();
                     }});
  options.push_back({.name = "UCI_ShowWDL", .type = OptionType::Check, .uci_only = true,
                     .classic_ignores = "it has no model of wins, draws and losses",
                     .current = [] { return true_or_false(strong_engine().options.show_wdl); },
                     .apply = [](const std::string& value) {
                       strong_engine().options.show_wdl = value == "true";
                       return std::string();
                     }});
  // An interface analysing rather than playing: the strength limits are set aside.
  options.push_back({.name = "UCI_AnalyseMode", .type = OptionType::Check, .uci_only = true,
                     .classic_ignores = "it analyses as it plays",
                     .current = [] { return true_or_false(strong_engine().options.analyse_mode); },
                     .apply = [](const std::string& value) {
                       strong_engine().options.analyse_mode = value == "true";
                       return std::string();
                     }});
  // The endgame tables' directory; xboard names it with egtpath.
  options.push_back({.name = "TablebasePath", .type = OptionType::String, .uci_only = true,
                     .classic_ignores = "it reads no endgame tables",
                     .current = [] {
                       // An empty path is shown as <empty>, which checked_value turns back into an
                       // empty text, so what is read here can be set again unchanged.
                       const std::string& path = strong_engine().tablebases.path();
                       return path.empty() ? std::string("<empty>") : path;
                     },
                     .apply = [](const std::string& value) {
                       set_tablebase_path(value);
                       return std::string();
                     }});
#ifdef TARVOK_TUNE
  // Added last, so the ordinary options keep their places in the listings of a tuning build.
  add_tunables(options);
#endif
  return options;
}

// The two vectors run in parallel: entry i of one belongs to entry i of the other, so neither may
// be reordered or extended alone.
struct OptionTable {
  std::vector<EngineOption> options = make_options();
  std::vector<std::string> start_values;  // each option's value when the table was built

  OptionTable() {
    // The options are already built when this body runs, as member initialisers come first. A
    // setting changed before the table's first use counts as its start value.
    for (const EngineOption& option : options) start_values.push_back(option.current());
  }
};

const OptionTable& option_table() {
  // Built at the first call, not during program start, so the readers do not run while globals of
  // other files may still be unset. The table is never changed afterwards, so pointers and
  // references into it stay valid until the process exits.
  static const OptionTable table;
  return table;
}


// A whole number with an optional sign; one beyond the range of long long
// reads as its nearest end. False when the text is no whole number.
bool read_whole_number(std::string_view text, long long& number) {
  // The sign is remembered and then removed, so only digits may follow. A lone "-" leaves an empty
  // text and is refused, and so is "+-5".
  const bool negative = !text.empty() && text[0] == '-';
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) text.remove_prefix(1);
  if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos) return false;
  unsigned long long magnitude = 0;
  const auto [rest, problem] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
  constexpr unsigned long long Largest = static_cast<unsigned long long>(std::numeric_limits<long long>::max());
  // from_chars leaves magnitude at 0 when the digits do not fit, so the error has to be checked as
  // well as the size. Twenty nines overflow the unsigned type and would otherwise read as 0; here
  // they become Largest.
  if (problem != std::errc() || magnitude > Largest) magnitude = Largest;
  // The magnitude is at most Largest, so the cast and the negation both fit in long long.
  number = negative ? -static_cast<long long>(magnitude) : static_cast<long long>(magnitude);
  return rest != nullptr;
}

// The value in the option's own form, or an error; a spin's number outside
// the range is taken as the nearest end, and `note` says so.
std::string checked_value(const EngineOption& option, std::string_view value, std::string& error,
                          std::string& note) {
  // The caller must pass in empty texts and judge failure by `error`, not by the result: an empty
  // result is also a proper value for a button or a string.
  switch (option.type) {
    case OptionType::Button:
      return std::string();
    case OptionType::String:
      // UCI writes an empty default as <empty>.
      return value == "<empty>" ? std::string() : std::string(value);
    case OptionType::Check:
      // The digits are accepted because xboard writes a check as 1 or 0.
      if (same_ignoring_case(value, "true") || value == "1") return "true";
      if (same_ignoring_case(value, "false") || value == "0") return "false";
      error = option.name + " is true or false, not " + std::string(value);
      return std::string();
    case OptionType::Spin: {
      long long number = 0;
      if (!read_whole_number(value, number)) {
        error = option.name + " must be a whole number from " + std::to_string(option.min) + " to " +
                std::to_string(option.max) + ", not " + std::string(value);
        return std::string();
      }
      // Clamping in long long comes before any narrowing, so a huge number ends at the limit
      // instead of wrapping. For Move Overhead, -5 becomes 0 and the note says that it is out of
      // range; a number inside the range leaves the note empty.
      const long long kept = std::clamp<long long>(number, option.min, option.max);
      if (kept != number)
        note = option.name + " " + std::string(value) + " is out of range (" + std::to_string(option.min) + " to " +
               std::to_string(option.max) + "): set to " + std::to_string(kept);
      // Written afresh from the number, so "+08" is passed on as "8".
      return std::to_string(kept);
    }
    case OptionType::Combo:
      // The choice's own spelling is returned, so "STRONG" reaches the writer as "strong" and its
      // exact comparison works.
      for (const std::string& choice : option.choices)
        if (same_ignoring_case(choice, value)) return choice;
      if (option.choices.size() == 1) {
        error = option.name + " is " + option.choices[0] + " only, not " + std::string(value);
        return std::string();
      }
      error = option.name + " is ";
      // The last choice is joined with "or" and earlier ones with commas. For Style, i = 0 adds
      // "classic" and i = 1 is already the last, which gives "Style is classic or strong, not
      // fast".
      for (std::size_t i = 0; i < option.choices.size(); ++i)
        error += (i == 0 ? "" : i + 1 == option.choices.size() ? " or " : ", ") + option.choices[i];
      error += ", not " + std::string(value);
      return std::string();
  }
  return std::string();
}

}  // namespace

const std::vector<EngineOption>& engine_options() { return option_table().options; }

// An unknown name gives a null pointer, which callers must test for.
const EngineOption* find_engine_option(std::string_view name) {
  for (const EngineOption& option : engine_options())
    if (same_ignoring_case(option.name, name)) return &option;
  return nullptr;
}

std::vector<std::string> changed_options_the_classic_style_ignores() {
  std::vector<std::string> names;
  const OptionTable& table = option_table();
  // Values are compared as text with those at the start, so an option changed and then set back is
  // not named. Buttons are left out because they have no value to compare.
  for (std::size_t i = 0; i < table.options.size(); ++i) {
    const EngineOption& option = table.options[i];
    if (!option.classic_ignores.empty() && option.type != OptionType::Button &&
        option.current() != table.start_values[i])
      names.push_back(option.name);
  }
  return names;
}

void print_uci_options() {
  // The default on each line is the value in force now, so a listing printed after a change shows
  // the changed value.
  for (const EngineOption& option : engine_options()) {
    std::string line = "option name " + option.name + " type ";
    switch (option.type) {
      case OptionType::Check:
        line += "check default " + option.current();
        break;
      case OptionType::Spin:
        line += "spin default " + option.current() + " min " + std::to_string(option.min) + " max " +
                std::to_string(option.max);
        break;
      case OptionType::Combo:
        line += "combo default " + option.current();
        for (const std::string& choice : option.choices) line += " var " + choice;
        break;
      case OptionType::Button:
        line += "button";
        break;
      case OptionType::String: {
        // UCI needs a word after "default", so an empty text is spelt out. A reader that already
        // returns <empty> passes through unchanged.
        const std::string now = option.current();
        line += "string default " + (now.empty() ? std::string("<empty>") : now);
        break;
      }
    }
    std::printf("%s\n", line.c_str());
  }
  // A second pass, so that the tuning lines follow the complete list. Ordinary options keep a step
  // of 0 and are skipped.
  for (const EngineOption& option : engine_options())
    if (option.tuning_step > 0) std::printf("info string tunable %s step %d\n", option.name.c_str(), option.tuning_step);
}

void print_xboard_options() {
  for (const EngineOption& option : engine_options()) {
    if (option.uci_only) continue;
    // The quotation mark opened here is closed by the printf at the end of the loop body, so each
    // case adds only the type and its values.
    std::string line = "feature option=\"" + option.name + " -";
    switch (option.type) {
      case OptionType::Check:
        line += "check " + std::string(option.current() == "true" ? "1" : "0");
        break;
      case OptionType::Spin:
        line += "spin " + option.current() + " " + std::to_string(option.min) + " " + std::to_string(option.max);
        break;
      case OptionType::Combo: {
        line += "combo";
        const std::string now = option.current();
        // The star marks the selected choice and " /// " separates them. With the classic style in
        // force, Style becomes "-combo *Classic /// Strong".
        for (std::size_t i = 0; i < option.choices.size(); ++i)
          line += (i == 0 ? " " : " /// ") + std::string(option.choices[i] == now ? "*" : "") +
                  capitalised(option.choices[i]);
        break;
      }
      case OptionType::Button:
        line += "button";
        break;
      case OptionType::String:
        // Each string option goes out as a file name, which suits EvalFile, the one string not
        // marked uci_only. A string of another kind would need its own form here.
        line += "file " + option.current();
        break;
    }
    std::printf("%s\"\n", line.c_str());
  }
}

// Returns an empty text on success. `note` may be null; it is written only on success, and is
// emptied when the value did not have to be clamped.
std::string set_engine_option(std::string_view name, std::string_view value, std::string* note) {
  const EngineOption* option = find_engine_option(name);
  if (!option) return "no option " + std::string(name);
  std::string error, clamped;
  const std::string checked = checked_value(*option, value, error, clamped);
  // Leaves before the writer runs, so a refused value touches no setting.
  if (!error.empty()) return error;
  // The writer can still refuse a well-formed value, as when a network file cannot be used, and
  // its text is then returned in the same way.
  error = option->apply(checked);
  if (error.empty() && note) *note = clamped;
  return error;
}

// Sets the engine directly, without going through the option table.
void reset_engine_options() {
  strong_engine().set_threads(1);
  move_overhead_ms = 0;
  std::string error;
  // A table that already has the default size is left alone, together with the entries it holds.
  if (strong_engine().table().megabytes() != strong::DefaultTableMb) strong_engine().table().resize(strong::DefaultTableMb, error);
}

}  // namespace tarvok
