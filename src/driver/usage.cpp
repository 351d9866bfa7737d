/*
 * Prints fixed help or version text to standard output after a scan of the command line. It does
 * not end the program itself: the return value tells the caller that an answer went out, and
 * stopping is left to the caller.
 */
#include "driver/usage.h"

#include <cstdio>
#include <string_view>

#include "driver/version.h"

namespace tarvok {

namespace {

// The adjacent literals join into one string, so each line has to carry its own line break.
constexpr std::string_view Usage =
    "Usage: tarvok [OPTION]...\n"
    "       tarvok bench [HASH [THREADS [DEPTH]]]\n"
    "A chess engine for Knightmate: the royal King leaps like a knight, the two\n"
    "Manns step like an orthodox king. It plays at the console (you are White),\n"
    "speaks the xboard/WinBoard protocol (variant knightmate), and speaks UCI\n"
    "when the first command is uci.\n"
    "\n"
    "  -pW          the engine plays White\n"
    "  -pC          the engine plays both sides\n"
    "  -pS          force mode: the engine plays neither side\n"
    "  -t<seconds>  seconds per move, e.g. -t10\n"
    "  -d           no draw claims\n"
    "  -r           no resigning (it never resigns anyway)\n"
    "  -x           ignore the interrupt signal\n"
    "  -s, -S       show the board; -S also the statistics (both on by default)\n"
    "  --style=S    play style S: classic (the default) or strong\n"
    "  --eval=E     the strong style's evaluation E: network (the default) or hand\n"
    "  --help       print this help and exit\n"
    "  --version    print the version and exit\n"
    "  bench        (first) search the benchmark positions, print the nodes and exit;\n"
    "               then optionally the hash in MB (64), threads (1) and depth (10)\n"
    "\n"
    "At the console type moves such as e2e4 (a promotion e7e8q, m for the Mann),\n"
    "or a command: list, go, undo, new, set_depth N, st N, setboard FEN, perft N,\n"
    "quit. The manual page tarvok(6) describes them all.\n";

}  // namespace

// Other dashed options are passed over: "-t10 --help" prints the help, while "bench --help" stops
// at bench and returns false.
bool answer_information_option(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // The emptiness test comes first because an empty argument has no arg[0] to read; such an
    // argument ends the scan too.
    if (arg.empty() || arg[0] != '-') break;
    if (arg == "--help") {
      std::fwrite(Usage.data(), 1, Usage.size(), stdout);
      return true;
    }
    if (arg == "--version") {
      // The precision bounds the output by the view's length, so no terminating zero is needed;
      // printf takes it as an int.
      std::printf("%.*s\n", static_cast<int>(EngineName.size()), EngineName.data());
      return true;
    }
  }
  return false;
}

}  // namespace tarvok
