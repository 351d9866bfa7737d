/*
 * Runs the fixed benchmark positions through a strong engine of its own and adds up nodes and
 * search time. read_bench_arguments fills the settings that run_bench takes, while the session's
 * bench command calls it with the defaults.
 */
#include "driver/bench_command.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>

#include "control/clock.h"
#include "driver/bench_positions.h"
#include "strong/engine.h"
#include "strong/search_request.h"
#include "strong/thread_pool.h"

namespace tarvok {

bool run_bench(const BenchSettings& settings) {
  strong::Engine engine;
  std::string error;
  // Allocated and touched before the clock runs.
  if (!engine.table().resize(settings.hash_mb, error)) {
    std::printf("Error (bench): %s\n", error.c_str());
    return false;
  }
  engine.set_threads(settings.threads);
  long long total = 0;
  Millis searching = 0;
  int index = 0;
  for (const bench::SearchPosition& position : bench::SearchPositions) {
    ++index;
    strong::SearchRequest request;
    // set_fen returns an error text; a position it rejects is skipped but keeps its number, and
    // adds neither nodes nor time.
    if (!request.position.set_fen(position.fen).empty()) continue;
    request.limits.depth = settings.depth;
    engine.new_game();
    const Millis start = now_ms();
    request.limits.start_ms = start;
    const strong::SearchResult result = engine.search(request);
    searching += now_ms() - start;
    total += result.nodes;
    std::printf("bench %d/%d %-9s %-6s %lld nodes\n", index, static_cast<int>(bench::SearchPositions.size()),
                position.name, result.has_move ? strong::move_text(result.best).c_str() : "-", result.nodes);
  }
  std::printf("Nodes searched: %lld\n", total);
  // 3000000 nodes in 1500 ms print 2000000. A total of 0 ms counts as 1, which avoids dividing by
  // zero.
  std::printf("Nodes/second: %lld\n", total * 1000 / (searching > 0 ? searching : 1));
  return true;
}

bool bench_requested(int argc, char** argv) { return argc >= 2 && std::strcmp(argv[1], "bench") == 0; }

namespace {

// A whole argument of decimal digits, from `low` to `high`.
bool read_bounded(const char* text, int low, int high, int& value) {
  const char* end = text + std::strlen(text);
  int read = 0;
  const auto [stop, fault] = std::from_chars(text, end, read);
  // Overflow sets fault, and trailing text as in 12x leaves stop short of end; either way value
  // keeps its old number.
  if (fault != std::errc{} || stop != end || read < low || read > high) return false;
  value = read;
  return true;
}

}  // namespace

std::string read_bench_arguments(int argc, char** argv, BenchSettings& settings) {
  struct Field {
    const char* name;
    int low, high;
    // A reference, so a good number lands directly in the caller's settings, even if a later
    // argument then fails.
    int& value;
  };
  const Field fields[] = {{"hash size in MB", 1, strong::MaxTableMb, settings.hash_mb},
                          {"number of threads", 1, strong::MaxSearchThreads, settings.threads},
                          {"depth", 1, strong::MaxIterationDepth, settings.depth}};
  constexpr int FieldCount = static_cast<int>(sizeof fields / sizeof fields[0]);
  // argc also counts the program and the word bench. The check keeps fields[i - 2] in range: bench
  // 64 2 has argc 4, sets hash and threads and leaves the depth.
  if (argc - 2 > FieldCount) return "bench takes at most a hash size in MB, a number of threads and a depth";
  for (int i = 2; i < argc; ++i) {
    const Field& field = fields[i - 2];
    if (!read_bounded(argv[i], field.low, field.high, field.value))
      return std::string("bench: the ") + field.name + " must be from " + std::to_string(field.low) +
             " to " + std::to_string(field.high) + ", not \"" + argv[i] + "\"";
  }
  return {};
}

}  // namespace tarvok
