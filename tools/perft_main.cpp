// tarvok-perft [--board classic|strong] DEPTH [FEN]: counts the legal move tree
// with a divide by root move, on the classic board (the default) or the strong
// style's bitboard board.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "driver/new_game_tables.h"
#include "movegen/perft.h"
#include "position/fen.h"
#include "position/new_game.h"
#include "position/random.h"
#include "strong/board/movegen.h"
#include "strong/board/position.h"

namespace {
// Returns 2, which main hands on as the exit status for every refused argument.
int usage(const char* why) {
  std::fprintf(stderr, "tarvok-perft: %s\nusage: tarvok-perft [--board classic|strong] DEPTH [FEN]   (DEPTH 1 to 12; FEN default: start position)\n", why);
  return 2;
}

// The divide on the strong board, printed as print_divide prints it.
std::uint64_t strong_divide(tarvok::strong::Position& pos, int depth) {
  using namespace tarvok::strong;
  MoveList list;
  generate_legal(pos, list);
  std::uint64_t total = 0;
  for (int i = 0; i < list.size; ++i) {
    const Move m = list.moves[static_cast<std::size_t>(i)].move;
    // The move is undone before the next one is played, so each root move starts from the same
    // position and pos comes back unchanged.
    pos.do_move(m);
    const std::uint64_t nodes = perft(pos, depth - 1);
    pos.undo_move(m);
    std::printf("%s: %llu\n", move_text(m).c_str(), static_cast<unsigned long long>(nodes));
    total += nodes;
  }
  std::printf("Nodes: %llu\n", static_cast<unsigned long long>(total));
  return total;
}
}  // namespace

int main(int argc, char** argv) {
  using namespace tarvok;
  bool strong_board = false;
  // The option is recognised only as the first argument. Dropping two arguments afterwards puts
  // DEPTH at argv[1] in both forms.
  if (argc > 1 && std::string(argv[1]) == "--board") {
    if (argc < 3) return usage("--board needs classic or strong");
    const std::string board = argv[2];
    if (board != "classic" && board != "strong") return usage("--board must be classic or strong");
    strong_board = board == "strong";
    argv += 2;
    argc -= 2;
  }
  if (argc < 2) return usage("missing depth");
  const std::string depth_text = argv[1];
  // Two digits at most keep atoi within range, and a sign or a trailing letter is refused here.
  // "0" and "13" pass this test and fail the range check below.
  if (depth_text.empty() || depth_text.size() > 2 || depth_text.find_first_not_of("0123456789") != std::string::npos)
    return usage("depth must be a number");
  const int depth = std::atoi(depth_text.c_str());
  if (depth < 1 || depth > 12) return usage("depth must be 1 to 12");
  std::string fen = StartFen;
  if (argc > 2) {
    fen = argv[2];
    // An unquoted FEN arrives as several arguments, so they are joined again with single spaces.
    for (int i = 3; i < argc; ++i) fen += std::string(" ") + argv[i];
  }
  std::uint64_t total = 0;
  auto start = std::chrono::steady_clock::now();
  if (strong_board) {
    strong::Position pos;
    const std::string error = pos.set_fen(fen);
    if (!error.empty()) return usage(("bad FEN: " + error).c_str());
    // The clock is started again once the position is ready, so the speed covers the count and not
    // the set-up.
    start = std::chrono::steady_clock::now();
    total = strong_divide(pos, depth);
  } else {
    // The order counts: the seed is fixed before the builders run, so that random numbers they
    // draw repeat from run to run, and the FEN is loaded after them.
    set_fixed_seed(1);
    build_new_game();
    const FenResult loaded = load_fen(fen);
    if (!loaded.ok) return usage(("bad FEN: " + loaded.error).c_str());
    start = std::chrono::steady_clock::now();
    total = print_divide(loaded.side_to_move, depth);
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // A count too quick for the clock to measure prints a speed of 0 instead of dividing by zero.
  std::printf("Time: %.3f s\nNodes per second: %.0f\n", seconds, seconds > 0 ? total / seconds : 0.0);
  return 0;
}
