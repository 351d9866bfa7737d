#include "driver/engine_options.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>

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

bool same_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// xboard shows combo values as written here: capitalised.
std::string capitalised(std::string text) {
  if (!text.empty()) text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
  return text;
}

#ifdef TARVOK_TUNE
// A tuning build's search parameters, one spin each under the parameter's name.
void add_tunable(std::vector<EngineOption>& options, const char* name, int& value, int min, int max, int step) {
  options.push_back({name, OptionType::Spin, min, max, {}, false, [&value] { return std::to_string(value); },
                     [&value](const std::string& text) {
                       value = std::stoi(text);
                       return std::string();
                     },
                     step});
}

// A reduction factor, set in hundredths; every search computes its reductions from it.
void add_tunable_hundredths(std::vector<EngineOption>& options, const char* name, double& value, int min, int max,
                            int step) {
  options.push_back({name, OptionType::Spin, min, max, {}, false,
                     [&value] { return std::to_string(std::lround(value * 100)); },
                     [&value](const std::string& text) {
                       value = std::stoi(text) / 100.0;
                       return std::string();
                     },
                     step});
}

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

std::vector<EngineOption> make_options() {
  std::vector<EngineOption> options;
  options.push_back({"UCI_Variant", OptionType::Combo, 0, 0, {"knightmate"}, true,
                     [] { return std::string("knightmate"); }, [](const std::string&) { return std::string(); }});
  options.push_back({"Style", OptionType::Combo, 0, 0, {"classic", "strong"}, false,
                     [] { return std::string(play_style == Style::Strong ? "strong" : "classic"); },
                     [](const std::string& value) {
                       play_style = value == "strong" ? Style::Strong : Style::Classic;
                       return std::string();
                     }});
  // The strong style's evaluation: the embedded network, or the hand-written
  // terms that it replaced, kept for comparison. Read when a search starts.
  options.push_back({"Evaluation", OptionType::Combo, 0, 0, {"network", "hand"}, false,
                     [] { return std::string(strong_engine().options.use_network ? "network" : "hand"); },
                     [](const std::string& value) {
                       if (value == "network" && !strong::network_valid())
                         return std::string("the embedded network is not valid; the evaluation stays hand");
                       strong_engine().options.use_network = value == "network";
                       return std::string();
                     }});
  // A network file in place of the embedded network, for testing a network
  // without rebuilding; empty for the embedded one. A file that cannot be used
  // leaves the network in use as it was.
  options.push_back({"EvalFile", OptionType::String, 0, 0, {}, false, [] { return strong::network_file(); },
                     [](const std::string& value) { return strong::load_network_file(value); }});
  // The classic style always searches on one thread. xboard has its own
  // settings for the threads and the table, which it sends as cores and
  // memory after the engine's options: neither is offered to it as an option.
  options.push_back({"Threads", OptionType::Spin, 1, strong::MaxSearchThreads, {}, true,
                     [] { return std::to_string(strong_engine().threads()); },
                     [](const std::string& value) {
                       strong_engine().set_threads(std::stoi(value));
                       return std::string();
                     }});
  options.push_back({"Hash", OptionType::Spin, 1, strong::MaxTableMb, {}, true,
                     [] { return std::to_string(strong_engine().table().megabytes()); },
                     [](const std::string& value) {
                       std::string error;
                       strong_engine().table().resize(std::stoi(value), error);
                       return error;
                     }});
  options.push_back({"Clear Hash", OptionType::Button, 0, 0, {}, false, [] { return std::string(); },
                     [](const std::string&) {
                       strong_engine().table().clear(strong_engine().threads());
                       return std::string();
                     }});
  // xboard turns pondering on and off with hard and easy.
  options.push_back({"Ponder", OptionType::Check, 0, 0, {}, true,
                     [] { return std::string(ponder_enabled ? "true" : "false"); },
                     [](const std::string& value) {
                       ponder_enabled = value == "true";
                       return std::string();
                     }});
  options.push_back({"MultiPV", OptionType::Spin, 1, strong::MaxMultiPv, {}, false,
                     [] { return std::to_string(strong_engine().options.multipv); },
                     [](const std::string& value) {
                       strong_engine().options.multipv = std::stoi(value);
                       return std::string();
                     }});
  options.push_back({"Skill Level", OptionType::Spin, 0, strong::MaxSkillLevel, {}, false,
                     [] { return std::to_string(strong_engine().options.strength.skill_level); },
                     [](const std::string& value) {
                       strong_engine().options.strength.skill_level = std::stoi(value);
                       return std::string();
                     }});
  options.push_back({"UCI_LimitStrength", OptionType::Check, 0, 0, {}, false,
                     [] { return std::string(strong_engine().options.strength.limit_strength ? "true" : "false"); },
                     [](const std::string& value) {
                       strong_engine().options.strength.limit_strength = value == "true";
                       return std::string();
                     }});
  options.push_back({"UCI_Elo", OptionType::Spin, strong::min_limit_elo(), strong::max_limit_elo(), {}, false,
                     [] { return std::to_string(strong_engine().options.strength.limit_elo); },
                     [](const std::string& value) {
                       strong_engine().options.strength.limit_elo = std::stoi(value);
                       return std::string();
                     }});
#ifdef TARVOK_TUNE
  add_tunables(options);
#endif
  return options;
}

const EngineOption* find_option(std::string_view name) {
  for (const EngineOption& option : engine_options())
    if (same_ignoring_case(option.name, name)) return &option;
  return nullptr;
}

// The value in the option's own form, or an error.
std::string checked_value(const EngineOption& option, std::string_view value, std::string& error) {
  switch (option.type) {
    case OptionType::Button:
      return std::string();
    case OptionType::String:
      // UCI writes an empty default as <empty>.
      return value == "<empty>" ? std::string() : std::string(value);
    case OptionType::Check:
      if (same_ignoring_case(value, "true") || value == "1") return "true";
      if (same_ignoring_case(value, "false") || value == "0") return "false";
      error = option.name + " is true or false, not " + std::string(value);
      return std::string();
    case OptionType::Spin: {
      long long number = 0;
      const char* end = value.data() + value.size();
      const auto [rest, problem] = std::from_chars(value.data(), end, number);
      if (value.empty() || problem != std::errc() || rest != end || number < option.min || number > option.max) {
        error = option.name + " must be a whole number from " + std::to_string(option.min) + " to " +
                std::to_string(option.max) + ", not " + std::string(value);
        return std::string();
      }
      return std::to_string(number);
    }
    case OptionType::Combo:
      for (const std::string& choice : option.choices)
        if (same_ignoring_case(choice, value)) return choice;
      if (option.choices.size() == 1) {
        error = option.name + " is " + option.choices[0] + " only, not " + std::string(value);
        return std::string();
      }
      error = option.name + " is ";
      for (std::size_t i = 0; i < option.choices.size(); ++i)
        error += (i == 0 ? "" : i + 1 == option.choices.size() ? " or " : ", ") + option.choices[i];
      error += ", not " + std::string(value);
      return std::string();
  }
  return std::string();
}

}  // namespace

const std::vector<EngineOption>& engine_options() {
  static const std::vector<EngineOption> options = make_options();
  return options;
}

void print_uci_options() {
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
        const std::string now = option.current();
        line += "string default " + (now.empty() ? std::string("<empty>") : now);
        break;
      }
    }
    std::printf("%s\n", line.c_str());
  }
  for (const EngineOption& option : engine_options())
    if (option.tuning_step > 0) std::printf("info string tunable %s step %d\n", option.name.c_str(), option.tuning_step);
}

void print_xboard_options() {
  for (const EngineOption& option : engine_options()) {
    if (option.uci_only) continue;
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
        for (std::size_t i = 0; i < option.choices.size(); ++i)
          line += (i == 0 ? " " : " /// ") + std::string(option.choices[i] == now ? "*" : "") +
                  capitalised(option.choices[i]);
        break;
      }
      case OptionType::Button:
        line += "button";
        break;
      case OptionType::String:
        line += "file " + option.current();
        break;
    }
    std::printf("%s\"\n", line.c_str());
  }
}

std::string set_engine_option(std::string_view name, std::string_view value) {
  const EngineOption* option = find_option(name);
  if (!option) return "no option " + std::string(name);
  std::string error;
  const std::string checked = checked_value(*option, value, error);
  if (!error.empty()) return error;
  return option->apply(checked);
}

void reset_engine_options() {
  strong_engine().set_threads(1);
  std::string error;
  if (strong_engine().table().megabytes() != strong::DefaultTableMb) strong_engine().table().resize(strong::DefaultTableMb, error);
}

}  // namespace tarvok
