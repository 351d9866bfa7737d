// The benchmark as a command: `tarvok bench` and `bench` in a session search
// the fixed benchmark positions with the strong style and print the nodes in
// all, which sign the build, and the speed.
#pragma once

namespace tarvok {

// The depth to which each position is searched.
inline constexpr int BenchCommandDepth = 10;

// Searches every benchmark position to BenchCommandDepth with a strong engine
// of its own, from an empty table and ordering memory for each, one line per
// position, then "Nodes searched: N" and "Nodes/second: N" (the nodes over
// the time spent searching, the emptying of the tables left out). The session
// and its engine are untouched.
void run_bench();

// True when the command line is `tarvok bench` (the first argument).
bool bench_requested(int argc, char** argv);

}  // namespace tarvok
