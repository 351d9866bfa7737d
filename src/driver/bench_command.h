// The benchmark as a command: `tarvok bench` and `bench` in a session search
// the fixed benchmark positions with the strong style and print the nodes in
// all, which sign the build, and the speed.
#pragma once

namespace tarvok {

// The depth to which each position is searched.
inline constexpr int BenchCommandDepth = 10;

// Searches every benchmark position to BenchCommandDepth from empty tables, one
// line per position, then "Nodes searched: N" and "Nodes/second: N". The
// position, the style and the limits of the session are as before afterwards;
// the strong style's table is emptied.
void run_bench();

// True when the command line is `tarvok bench` (the first argument).
bool bench_requested(int argc, char** argv);

}  // namespace tarvok
