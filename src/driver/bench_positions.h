// The fixed positions of the benchmark, shared with the test that pins their search results.
// The middle-game and endgame positions come from fairy-stockfish self-play games. Their
// perft counts agree with fairy-stockfish's: the perft rows at every depth the benchmark
// runs, the search-only positions to depth 4.
#pragma once

#include <array>

namespace tarvok::bench {

// Every run starts from this seed, so evaluation noise and hash keys repeat exactly.
inline constexpr unsigned int BenchSeed = 12345;

struct PerftPosition {
  const char* name;
  const char* fen;
  std::array<int, 2> depths;        // the two depths of a full run
  std::array<int, 2> quick_depths;  // the two depths of --quick
};

// Perft 6 of a middle game is several billion nodes, so the middle games stop at depth 5.
inline constexpr std::array<PerftPosition, 3> PerftPositions{{
    {"start", "rmbqkbmr/pppppppp/8/8/8/8/PPPPPPPP/RMBQKBMR w KQkq - 0 1", {5, 6}, {4, 5}},
    {"middle1", "r1b1k2r/1m2bp1m/1ppp1q2/p5pB/P2MP3/2P1B3/1PQ2PPP/2KR2MR w kq - 0 13", {4, 5}, {3, 4}},
    {"middle2", "rm1b1rk1/4qpmp/2p1p1p1/1pPp4/p2PP3/2QM4/PP1BMPPP/3R1RK1 w - - 3 16", {4, 5}, {3, 4}},
}};

struct SearchPosition {
  const char* name;
  const char* fen;
};

inline constexpr std::array<SearchPosition, 8> SearchPositions{{
    {"start", "rmbqkbmr/pppppppp/8/8/8/8/PPPPPPPP/RMBQKBMR w KQkq - 0 1"},
    {"opening", "rmbqkbmr/pp1p1ppp/2p5/4p3/3PP3/8/PPP2PPP/RMBQKBMR w KQkq - 0 3"},
    {"middle1", "r1b1k2r/1m2bp1m/1ppp1q2/p5pB/P2MP3/2P1B3/1PQ2PPP/2KR2MR w kq - 0 13"},
    {"middle2", "rm1b1rk1/4qpmp/2p1p1p1/1pPp4/p2PP3/2QM4/PP1BMPPP/3R1RK1 w - - 3 16"},
    {"middle3", "1r4mr/pmk5/b1pq1p2/2p1pPp1/4P3/P1PP3P/1MQ2MB1/2KR3R w - - 2 21"},
    {"endgame1", "4rb2/1pm1k3/5p2/p2p3P/b2B4/2PMM3/1P2K3/6R1 w - - 2 36"},
    {"endgame2", "8/5m2/3k4/p1p2pp1/P1P5/1P3MP1/5P1P/4K3 w - - 0 40"},
    {"mating", "8/8/8/3k4/8/8/3MR3/4K3 w - - 0 60"},
}};

// Search depth of a full run, of --quick, and of the pinned-results test.
inline constexpr int SearchDepth = 7;
inline constexpr int QuickSearchDepth = 4;
inline constexpr int PinnedSearchDepth = 4;

// The same for the strong style, which goes deeper in the same time.
inline constexpr int StrongSearchDepth = 10;
inline constexpr int QuickStrongSearchDepth = 6;
inline constexpr int PinnedStrongSearchDepth = 7;

}  // namespace tarvok::bench
