// Runs whole engine sessions in-process: options, a seed and the text of
// standard input go in, the real game loop plays every turn, and after every
// turn the position is checked. The fuzzer, the fuzz regression test and the
// self-play soak all drive the engine through this one harness.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "position/position.h"

namespace tarvok::harness {

struct SessionLimits {
  int depth_cap = 2;           // max_depth is lowered to this before every turn
  long long time_budget_cap = 5000;  // time_budget (milliseconds) is lowered to this before every turn
  int perft_depth_cap = 2;     // the perft command refuses deeper counts
  // Turns in a row without reading input before the run counts as hung. A
  // game the engine plays against itself with draw claims off ends at the
  // history limit at the latest, so the limit lies just above it.
  int idle_turn_limit = HistorySize + 10;
  // The input cut into pieces at SegmentMark bytes, each arriving during the
  // next search (see input_from_memory).
  bool input_in_pieces = false;
};

struct SessionReport {
  std::string failure;      // empty when every check passed
  int turns = 0;            // turns of the game loop
  int moves_played = 0;     // moves made by the loop (typed and searched)
  int engine_moves = 0;     // of those, the ones the search chose
  bool ended_by_quit = false;  // quit or end of input ended the session
};

// One session: `options` are the command-line arguments after the program
// name, `seed` fixes the engine's random numbers (0 is replaced by 1), `input`
// is what standard input holds. Engine output goes wherever stdout points.
// After every turn the position must pass the consistency check; every move
// the loop makes must be in the legal list of the side that makes it and
// leave room in the history.
SessionReport run_session(const std::vector<std::string>& options, unsigned seed, std::string_view input,
                          const SessionLimits& limits = {});

// The fuzzer's view of a byte string: byte 0 chooses the options (bit 0
// xboard mode, bit 1 -d, bit 2 -pW, bit 3 -x; the high four bits 15 -pC,
// 14 -pC -pS, 13 -pS, 12 -r, 11 -S, 10 -s, 8 and 9 -t1), byte 1 the seed
// (its low six bits), the strong style (bit 6) and a UCI session (bit 7: the
// input starts with uci, in place of xboard), the rest is standard input, cut
// into pieces at SegmentMark bytes that arrive while the engine searches.
// Every search is held at depth 2, at 1 when the engine plays both sides, and
// at the time cap.
SessionReport run_fuzz_input(const std::uint8_t* data, std::size_t size);

// While alive, file descriptor 1 writes to /dev/null.
class SilencedStdout {
 public:
  SilencedStdout();
  ~SilencedStdout();
  SilencedStdout(const SilencedStdout&) = delete;
  SilencedStdout& operator=(const SilencedStdout&) = delete;

 private:
  int saved_ = -1;
};

// How a finished game ended, read from the final position; the fifty-move
// rule and repetition count only when draw claims are on.
enum class GameResult { Mate, Stalemate, FiftyMoves, Repetition, HistoryLimit, Unfinished };
const char* result_name(GameResult result);
GameResult classify_final_position(bool draw_claims);

}  // namespace tarvok::harness
