// The benchmark as a command: `tarvok bench` and `bench` in a session search
// the fixed benchmark positions with the strong style and print the nodes in
// all, which sign the build, and the speed.
#pragma once

#include <string>

#include "strong/table.h"

namespace tarvok {

// The depth to which each position is searched.
inline constexpr int BenchCommandDepth = 10;

// What the benchmark searches with: the table's size in MB, the search
// threads and the depth. The defaults give the node count that signs a build.
struct BenchSettings {
  int hash_mb = strong::DefaultTableMb;
  int threads = 1;
  int depth = BenchCommandDepth;
};

// Searches every benchmark position to the settings' depth with a strong
// engine of its own, from an empty table and ordering memory for each, one
// line per position, then "Nodes searched: N" and "Nodes/second: N" (the nodes
// over the time spent searching, the emptying of the tables left out). The
// session and its engine are untouched. False, with an error line, when the
// table cannot be had.
bool run_bench(const BenchSettings& settings = {});

// True when the command line is `tarvok bench` (the first argument).
bool bench_requested(int argc, char** argv);

// Reads the numbers that may follow `tarvok bench`, as other engines take
// them: the hash in MB (1 to MaxTableMb), the threads (1 to MaxSearchThreads)
// and the depth (1 to MaxIterationDepth), each optional from the right. An
// empty text when they are good, else what is wrong (the settings are then
// not to be used).
std::string read_bench_arguments(int argc, char** argv, BenchSettings& settings);

}  // namespace tarvok
