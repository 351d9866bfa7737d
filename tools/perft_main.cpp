// tarvok-perft DEPTH [FEN]: counts the legal move tree with a divide by root move.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "driver/new_game_tables.h"
#include "movegen/perft.h"
#include "position/fen.h"
#include "position/new_game.h"
#include "position/random.h"

namespace {
int usage(const char* why) {
  std::fprintf(stderr, "tarvok-perft: %s\nusage: tarvok-perft DEPTH [FEN]   (DEPTH 1 to 12; FEN default: start position)\n", why);
  return 2;
}
}  // namespace

int main(int argc, char** argv) {
  using namespace tarvok;
  if (argc < 2) return usage("missing depth");
  const std::string depth_text = argv[1];
  if (depth_text.empty() || depth_text.size() > 2 || depth_text.find_first_not_of("0123456789") != std::string::npos)
    return usage("depth must be a number");
  const int depth = std::atoi(depth_text.c_str());
  if (depth < 1 || depth > 12) return usage("depth must be 1 to 12");
  std::string fen = StartFen;
  if (argc > 2) {
    fen = argv[2];
    for (int i = 3; i < argc; ++i) fen += std::string(" ") + argv[i];
  }
  set_fixed_seed(1);
  build_new_game();
  const FenResult loaded = load_fen(fen);
  if (!loaded.ok) return usage(("bad FEN: " + loaded.error).c_str());
  const auto start = std::chrono::steady_clock::now();
  const std::uint64_t total = print_divide(loaded.side_to_move, depth);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("Time: %.3f s\nNodes per second: %.0f\n", seconds, seconds > 0 ? total / seconds : 0.0);
  return 0;
}
