// tarvok-bench: perft speed, fixed-depth search results and speed, engine start-up time
// and peak memory, on fixed positions with a fixed seed. One table at the end (or CSV).
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "driver/bench_positions.h"
#include "bench_run.h"
#include "movegen/perft.h"
#include "strong/network.h"
#include "strong/thread_pool.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace tarvok::bench;

// Matched as a plain substring of the engine's output, so run_startup can stop its clock at a
// prompt with no newline after it.
constexpr const char* Prompt = "Tarvok: enter move >";
constexpr const char* DefaultFairy = "/usr/games/fairy-stockfish";

// Filled by main from the command line, then read by the run and print functions. An empty
// thread_counts means that the thread part has nothing to do.
struct Options {
  bool quick = false;
  bool csv = false;
  bool fairy = true;
  std::string fairy_path = DefaultFairy;
  std::string engine_path;
  int search_depth = 0;  // 0: the default of the mode
  int startup_runs = 10;
  bool perft = true, search = true, strong = true, startup = true;
  std::vector<int> thread_counts;  // --threads: the strong style's fixed-depth search on each count
};

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// A child process with pipes on its standard input and output.
class Child {
 public:
  // True means that fork succeeded, not that the program runs: if execv fails, the child exits
  // with 127 and the parent finds out by reaching the end of its output. args leaves out the
  // program name, which is put first here.
  bool spawn(const std::string& path, const std::vector<std::string>& args = {}) {
    int to_child[2], from_child[2];
    if (pipe(to_child) != 0) return false;
    if (pipe(from_child) != 0) {
      close(to_child[0]);
      close(to_child[1]);
      return false;
    }
    // The pointers refer to the strings of path and args, which outlive this call's use of them.
    // execv needs the null pointer at the end of the list.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(path.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_ = fork();
    if (pid_ < 0) return false;
    if (pid_ == 0) {
      dup2(to_child[0], STDIN_FILENO);
      dup2(from_child[1], STDOUT_FILENO);
      const int null = open("/dev/null", O_WRONLY);
      if (null >= 0) dup2(null, STDERR_FILENO);
      // After dup2 the child needs just its standard descriptors. If it kept its copy of
      // to_child[1], it would hold its own input open and would not see the end when the parent
      // closes its side.
      for (int fd : {to_child[0], to_child[1], from_child[0], from_child[1]}) close(fd);
      execv(path.c_str(), argv.data());
      // _exit skips the exit handlers and stdio flushing, so text buffered by the parent before
      // fork is not written a second time.
      _exit(127);
    }
    // The parent gives up the child's ends. With from_child[1] still open here, read would not
    // report end of output after the child has gone.
    close(to_child[0]);
    close(from_child[1]);
    in_ = to_child[1];
    out_ = from_child[0];
    return true;
  }

  // A short write counts as failure. Because main ignores SIGPIPE, writing to a child that has
  // died gives false here instead of ending the benchmark.
  bool send(const std::string& text) {
    const std::string line = text + "\n";
    return write(in_, line.data(), line.size()) == static_cast<ssize_t>(line.size());
  }

  // Reads until `needle` has appeared in the output; false on end of output or time-out.
  bool read_until(const std::string& needle, double timeout_seconds) {
    const auto start = Clock::now();
    for (;;) {
      // The buffer is searched before reading, so text left over from an earlier chunk counts, and
      // a needle split over two chunks is found once both are appended. Nothing is removed, so the
      // same needle matches again until the text is consumed.
      if (buffer_.find(needle) != std::string::npos) return true;
      const double left = timeout_seconds - seconds_since(start);
      if (left <= 0) return false;
      pollfd p{out_, POLLIN, 0};
      // The extra millisecond keeps the wait from rounding down to zero: with 0.0004 s left, 0.4
      // becomes 0 and then 1. A poll that times out goes back to the deadline test above.
      if (poll(&p, 1, static_cast<int>(left * 1000) + 1) <= 0) continue;
      char chunk[4096];
      const ssize_t n = read(out_, chunk, sizeof chunk);
      if (n <= 0) return false;
      buffer_.append(chunk, static_cast<std::size_t>(n));
    }
  }

  // Reads complete lines until one starts with `prefix`; returns it.
  std::optional<std::string> read_line_starting(const std::string& prefix, double timeout_seconds) {
    const auto start = Clock::now();
    for (;;) {
      std::size_t end;
      // Complete lines are consumed whether they match or not. Those before the match are dropped,
      // and text after it stays in buffer_ for the next call.
      while ((end = buffer_.find('\n')) != std::string::npos) {
        std::string row = buffer_.substr(0, end);
        buffer_.erase(0, end + 1);
        if (!row.empty() && row.back() == '\r') row.pop_back();
        // Limiting rfind to position 0 makes it a starts-with test that does not scan the rest of
        // the row.
        if (row.rfind(prefix, 0) == 0) return row;
      }
      // At this point the buffer holds no newline, so this call has to read more. It gets the
      // remaining time, which makes the time-out cover the whole wait and not each line afresh.
      if (!read_until("\n", timeout_seconds - seconds_since(start))) return std::nullopt;
    }
  }

  void clear_output() { buffer_.clear(); }

  // Closes the input, waits for the end; the child's resource use goes into `usage`.
  int finish(rusage& usage, double timeout_seconds = 10) {
    // Closing the pipe gives the child end of input, a second cue to stop besides a quit command.
    // The -1 keeps a later call from closing the same number again.
    if (in_ >= 0) close(in_);
    in_ = -1;
    const auto start = Clock::now();
    int status = 0;
    for (;;) {
      // wait4 reports the resource use of this one child, where getrusage would combine the
      // children waited for so far. WNOHANG returns at once, so the loop can watch the time-out.
      const pid_t done = wait4(pid_, &status, WNOHANG, &usage);
      if (done == pid_) break;
      if (done < 0) return -1;
      if (seconds_since(start) > timeout_seconds) {
        // SIGKILL cannot be ignored, so the blocking wait that follows can reap the child and fill
        // in its usage.
        kill(pid_, SIGKILL);
        wait4(pid_, &status, 0, &usage);
        break;
      }
      usleep(1000);
    }
    if (out_ >= 0) close(out_);
    out_ = -1;
    // Tells the destructor that no process is left to kill. The returned value is the raw wait
    // status, not an exit code.
    pid_ = -1;
    return status;
  }

  // Covers callers that return early, such as run_fairy_perft after a failed handshake. Killing
  // first keeps the wait in finish short, and finish also closes both pipes.
  ~Child() {
    if (pid_ > 0) {
      rusage usage{};
      kill(pid_, SIGKILL);
      finish(usage, 1);
    }
  }

 private:
  pid_t pid_ = -1;
  int in_ = -1;
  int out_ = -1;
  std::string buffer_;
};

// One measured row of the final table.
struct PerftRow {
  std::string name;
  int depth;
  std::uint64_t nodes;
  double seconds;
  // Meaningful only when fairy_seconds is above 0; the two are set together once an answer has
  // arrived.
  std::uint64_t fairy_nodes = 0;
  double fairy_seconds = 0;  // 0: not measured
};

struct SearchRow {
  std::string name;
  int depth;
  SearchResult result;
};

// When ok is true, milliseconds is sorted and not empty, as median and the minimum and maximum in
// print_table require. A default object has ok false, which also stands for a part that was not
// run.
struct StartupResult {
  bool ok = false;
  std::vector<double> milliseconds;
  long max_rss_kib = 0;
  std::string error;
};

double nps(std::uint64_t nodes, double seconds) { return seconds > 0 ? static_cast<double>(nodes) / seconds : 0; }

// Progress goes to stderr, so standard output can be redirected as a clean table or CSV. The
// format must hold exactly one %s.
void progress(const char* format, const std::string& text) {
  std::fprintf(stderr, format, text.c_str());
  std::fflush(stderr);
}

std::vector<PerftRow> run_perft(const Options& options) {
  std::vector<PerftRow> rows;
  for (const PerftPosition& position : PerftPositions) {
    for (int depth : options.quick ? position.quick_depths : position.depths) {
      progress("perft %s", std::string(position.name) + " depth " + std::to_string(depth) + " ...\n");
      // Loading comes before the clock starts, so the engine reset and the reading of the FEN are
      // not part of the perft time.
      const int side = load_position(position.fen);
      const auto start = Clock::now();
      const std::uint64_t nodes = tarvok::perft(side, depth);
      rows.push_back({position.name, depth, nodes, seconds_since(start)});
    }
  }
  return rows;
}

// fairy-stockfish's own perft on the same rows, in one UCI session.
void run_fairy_perft(const Options& options, std::vector<PerftRow>& rows, std::string& note) {
  // Wherever this function stops early, the remaining rows keep fairy_seconds at 0. They then
  // print without a comparison and do not affect the exit status; note carries the reason into the
  // table.
  if (!options.fairy) {
    note = "fairy-stockfish comparison off (--no-fairy)";
    return;
  }
  if (access(options.fairy_path.c_str(), X_OK) != 0) {
    note = options.fairy_path + " not installed: no comparison";
    return;
  }
  Child fairy;
  // The tests run left to right and stop at the first failure. On the early return, the destructor
  // of fairy ends the process.
  if (!fairy.spawn(options.fairy_path) || !fairy.send("uci") || !fairy.read_line_starting("uciok", 10)) {
    note = "fairy-stockfish did not answer uci";
    return;
  }
  // The variant must be set before the first position, because the FEN is read under the rules in
  // force. The readyok answer shows that the option has been handled.
  fairy.send("setoption name UCI_Variant value knightmate");
  fairy.send("isready");
  if (!fairy.read_line_starting("readyok", 10)) {
    note = "fairy-stockfish did not answer isready";
    return;
  }
  for (PerftRow& row : rows) {
    const char* fen = nullptr;
    // A row keeps the name of its position but not the FEN, so the FEN is looked up again in the
    // table from which run_perft took the name.
    for (const PerftPosition& p : PerftPositions)
      if (row.name == p.name) fen = p.fen;
    progress("fairy-stockfish perft %s", row.name + " depth " + std::to_string(row.depth) + " ...\n");
    fairy.send(std::string("position fen ") + fen);
    // Waiting for readyok keeps the position set-up out of the measured time. Passing the command
    // and its answer through the pipes is still included, which weighs most on short rows.
    fairy.send("isready");
    if (!fairy.read_line_starting("readyok", 10)) break;
    const auto start = Clock::now();
    fairy.send("go perft " + std::to_string(row.depth));
    // The per-move counts printed ahead of the total do not start with this prefix and are
    // dropped. One row may take up to 600 seconds.
    const std::optional<std::string> line = fairy.read_line_starting("Nodes searched:", 600);
    const double seconds = seconds_since(start);
    if (!line) {
      note = "fairy-stockfish perft did not finish";
      break;
    }
    // strtoull skips the blank after the colon, so "Nodes searched: 8902" gives 8902.
    row.fairy_nodes = std::strtoull(line->c_str() + std::strlen("Nodes searched:"), nullptr, 10);
    row.fairy_seconds = seconds;
  }
  fairy.send("quit");
  rusage usage{};
  fairy.finish(usage);
  if (note.empty()) note = "fairy-stockfish: " + options.fairy_path;
}

std::vector<SearchRow> run_searches(const Options& options) {
  // An explicit depth wins over the mode: --depth 6 with --quick searches to 6.
  const int depth = options.search_depth > 0 ? options.search_depth : options.quick ? QuickSearchDepth : SearchDepth;
  std::vector<SearchRow> rows;
  for (const SearchPosition& position : SearchPositions) {
    progress("search %s", std::string(position.name) + " depth " + std::to_string(depth) + " ...\n");
    // Each search starts from a reset engine with the fixed seed, so the order of the positions
    // does not carry over into the node counts.
    const int side = load_position(position.fen);
    rows.push_back({position.name, depth, run_search(side, depth)});
  }
  return rows;
}

// The same positions searched by the strong style; its depth follows --depth only when given.
std::vector<SearchRow> run_strong_searches(const Options& options) {
  const int depth = options.search_depth > 0 ? options.search_depth
                    : options.quick          ? QuickStrongSearchDepth
                                             : StrongSearchDepth;
  std::vector<SearchRow> rows;
  for (const SearchPosition& position : SearchPositions) {
    progress("strong %s", std::string(position.name) + " depth " + std::to_string(depth) + " ...\n");
    const int side = load_position(position.fen);
    rows.push_back({position.name, depth, run_search(side, depth, tarvok::Style::Strong)});
  }
  return rows;
}

// The strong style's fixed-depth search of every position with each number of search threads.
struct ThreadRow {
  int threads = 1;
  // Both figures are sums over SearchPositions, so a row describes one thread count and not one
  // position.
  double seconds = 0;
  long long nodes = 0;
};

std::vector<ThreadRow> run_thread_searches(const Options& options) {
  // Two plies deeper than the usual strong depth, and not reduced by --quick. print_thread_table
  // repeats this expression for its heading, so the two must change together.
  const int depth = options.search_depth > 0 ? options.search_depth : StrongSearchDepth + 2;
  std::vector<ThreadRow> rows;
  for (const int threads : options.thread_counts) {
    ThreadRow row;
    row.threads = threads;
    progress("strong on %s", std::to_string(threads) + " threads, depth " + std::to_string(depth) + " ...\n");
    for (const SearchPosition& position : SearchPositions) {
      const int side = load_position(position.fen);
      // Set after each load, so the thread count does not depend on the state in which
      // load_position leaves the engine.
      tarvok::strong_engine().set_threads(threads);
      const SearchResult result = run_search(side, depth, tarvok::Style::Strong);
      row.seconds += result.seconds;
      row.nodes += tarvok::last_strong_search.nodes;
    }
    rows.push_back(row);
  }
  // Puts the shared engine back on one thread. This also runs when the list is empty.
  tarvok::strong_engine().set_threads(1);
  return rows;
}

// Speed-up is relative to the first row in the order given, not necessarily to one thread: for
// --threads 2,4 taking 8 s and 5 s, the rows show 1.00 and 1.60.
void print_thread_table(const std::vector<ThreadRow>& rows, const Options& options) {
  const int depth = options.search_depth > 0 ? options.search_depth : StrongSearchDepth + 2;
  std::printf("\nStrong style on several threads: every position to depth %d\n", depth);
  std::printf("%-8s %9s %12s %12s %9s\n", "threads", "seconds", "nodes", "nodes/s", "speed-up");
  for (const ThreadRow& r : rows)
    std::printf("%-8d %9.3f %12lld %12.0f %9.2f\n", r.threads, r.seconds, r.nodes, r.seconds > 0 ? r.nodes / r.seconds : 0,
                r.seconds > 0 ? rows.front().seconds / r.seconds : 0);
}

// Replaces the last part of this program's own path: /usr/bin/tarvok-bench has its last slash at
// index 8, so the first 9 characters are kept and the result is /usr/bin/tarvok. readlink adds no
// terminating null, hence the length passed to the string. The fallback name is taken relative to
// the current directory, since access and execv do not search PATH.
std::string default_engine_path() {
  char self[4096];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return "tarvok";
  std::string path(self, static_cast<std::size_t>(n));
  return path.substr(0, path.rfind('/') + 1) + "tarvok";
}

// Starts a new process for each run. One failed run ends the measurement with ok false, even if
// earlier runs gave times.
StartupResult run_startup(const Options& options) {
  StartupResult result;
  const std::string path = options.engine_path.empty() ? default_engine_path() : options.engine_path;
  if (access(path.c_str(), X_OK) != 0) {
    result.error = path + " is not an executable";
    return result;
  }
  progress("start-up of %s ...\n", path);
  for (int run = 0; run < options.startup_runs; ++run) {
    Child engine;
    // The clock starts before spawn, so creating the process and loading the program count as
    // start-up.
    const auto start = Clock::now();
    if (!engine.spawn(path)) {
      result.error = "cannot start " + path;
      return result;
    }
    const bool prompted = engine.read_until(Prompt, 30);
    const double ms = seconds_since(start) * 1000;
    // The time is already taken, so shutting down is not counted. quit and finish come before the
    // test of prompted, so the process is reaped in either case.
    engine.send("quit");
    rusage usage{};
    engine.finish(usage);
    if (!prompted) {
      result.error = path + " showed no prompt";
      return result;
    }
    result.milliseconds.push_back(ms);
    // Linux gives ru_maxrss in KiB. The largest value over the runs is kept, not an average.
    result.max_rss_kib = std::max(result.max_rss_kib, static_cast<long>(usage.ru_maxrss));
  }
  std::sort(result.milliseconds.begin(), result.milliseconds.end());
  result.ok = !result.milliseconds.empty();
  return result;
}

// Needs a sorted list with at least one element; the callers check startup.ok first. Ten runs give
// the mean of elements 4 and 5, five runs give element 2.
double median(const std::vector<double>& sorted) {
  const std::size_t n = sorted.size();
  return n % 2 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
}

// Needs at least one row, which print_table checks. The rows share one depth, so the first
// supplies the heading.
void print_strong_table(const std::vector<SearchRow>& rows) {
  std::printf("\nStrong style, fixed-depth search (depth %d, no time limit)\n", rows.front().depth);
  std::printf("%-10s %-7s %7s %10s %8s %11s\n", "position", "move", "score", "nodes", "seconds", "nodes/s");
  double total_seconds = 0;
  long long total_nodes = 0;
  for (const SearchRow& r : rows) {
    const SearchResult& s = r.result;
    total_seconds += s.seconds;
    total_nodes += s.node_count;
    std::printf("%-10s %-7s %7d %10d %8.3f %11.0f\n", r.name.c_str(), s.move.c_str(), s.score, s.node_count, s.seconds,
                s.seconds > 0 ? s.node_count / s.seconds : 0);
  }
  // The sum of the node counts is the strong style's fingerprint.
  std::printf("%-10s %-7s %7s %10lld %8.3f %11.0f\n", "total", "", "", total_nodes, total_seconds,
              total_seconds > 0 ? total_nodes / total_seconds : 0);
}

// An empty vector stands for a part that was not run and hides its section. The start-up section
// needs options.startup instead, because a default StartupResult looks like a failed one.
void print_table(const std::vector<PerftRow>& perft_rows, const std::string& fairy_note,
                 const std::vector<SearchRow>& search_rows, const std::vector<SearchRow>& strong_rows,
                 const StartupResult& startup, const Options& options) {
  std::printf("\nTarvok benchmark%s, seed %u\n", options.quick ? " (--quick)" : "", BenchSeed);
  if (!perft_rows.empty()) {
    // One compared row is enough to add the comparison columns; rows without a comparison simply
    // end earlier.
    const bool fairy = std::any_of(perft_rows.begin(), perft_rows.end(), [](const PerftRow& r) { return r.fairy_seconds > 0; });
    std::printf("\nPerft\n");
    std::printf("%-10s %5s %12s %9s %12s", "position", "depth", "nodes", "seconds", "nodes/s");
    if (fairy) std::printf(" | %9s %12s %9s", "fs sec", "fs nodes/s", "tarvok/fs");
    std::printf("\n");
    for (const PerftRow& r : perft_rows) {
      std::printf("%-10s %5d %12llu %9.3f %12.0f", r.name.c_str(), r.depth, static_cast<unsigned long long>(r.nodes),
                  r.seconds, nps(r.nodes, r.seconds));
      if (r.fairy_seconds > 0) {
        const double fs = nps(r.fairy_nodes, r.fairy_seconds);
        // The last column is Tarvok's speed divided by the other engine's: 30 million against 20
        // million nodes per second prints 1.500, so above 1 Tarvok is faster.
        std::printf(" | %9.3f %12.0f %9.3f", r.fairy_seconds, fs, fs > 0 ? nps(r.nodes, r.seconds) / fs : 0);
        if (r.fairy_nodes != r.nodes) std::printf("  COUNT DIFFERS: fairy-stockfish %llu", static_cast<unsigned long long>(r.fairy_nodes));
      }
      std::printf("\n");
    }
    if (!fairy_note.empty()) std::printf("(%s)\n", fairy_note.c_str());
  }
  if (!search_rows.empty()) {
    std::printf("\nFixed-depth search (depth %d, no time limit; nodes/s = (nodes + tt hits) / s)\n", search_rows.front().depth);
    std::printf("%-10s %-7s %6s %10s %10s %10s %8s %11s\n", "position", "move", "score", "nodes", "tt hits", "tt adds",
                "seconds", "nodes/s");
    double total_seconds = 0;
    long long total_nodes = 0;
    for (const SearchRow& r : search_rows) {
      const SearchResult& s = r.result;
      // Widened before the addition, so the sum of two int counters cannot overflow.
      const long long visited = static_cast<long long>(s.node_count) + s.tt_hits;
      total_seconds += s.seconds;
      total_nodes += visited;
      std::printf("%-10s %-7s %6d %10d %10d %10d %8.3f %11.0f\n", r.name.c_str(), s.move.c_str(), s.score, s.node_count,
                  s.tt_hits, s.tt_adds, s.seconds, s.seconds > 0 ? visited / s.seconds : 0);
    }
    // The total rate comes from the sums, not from averaging the rows: 1000 visits in 1 s and 9000
    // in 3 s give 2500 per second, not 2000.
    std::printf("%-10s %-7s %6s %10s %10s %10s %8.3f %11.0f\n", "total", "", "", "", "", "", total_seconds,
                total_seconds > 0 ? total_nodes / total_seconds : 0);
  }
  if (!strong_rows.empty()) print_strong_table(strong_rows);
  if (options.startup) {
    std::printf("\nEngine process\n");
    if (startup.ok) {
      std::printf("start-up to first prompt: median %.2f ms (min %.2f, max %.2f, %zu runs)\n", median(startup.milliseconds),
                  startup.milliseconds.front(), startup.milliseconds.back(), startup.milliseconds.size());
      std::printf("peak memory (ru_maxrss): %ld KiB\n", startup.max_rss_kib);
    } else {
      std::printf("not measured: %s\n", startup.error.c_str());
    }
  }
}

// Machine-readable output: one "row,metric,value" line per figure.
void print_csv(const std::vector<PerftRow>& perft_rows, const std::vector<SearchRow>& search_rows,
               const std::vector<SearchRow>& strong_rows, const StartupResult& startup) {
  std::printf("row,metric,value\n");
  for (const PerftRow& r : perft_rows) {
    const std::string row = "perft " + r.name + " d" + std::to_string(r.depth);
    std::printf("%s,nodes,%llu\n", row.c_str(), static_cast<unsigned long long>(r.nodes));
    std::printf("%s,seconds,%.6f\n", row.c_str(), r.seconds);
    std::printf("%s,nps,%.0f\n", row.c_str(), nps(r.nodes, r.seconds));
    // The two fs lines are left out for a row without a comparison, so a reader of the CSV must
    // allow for their absence.
    if (r.fairy_seconds > 0) {
      std::printf("%s,fs_nodes,%llu\n", row.c_str(), static_cast<unsigned long long>(r.fairy_nodes));
      std::printf("%s,fs_nps,%.0f\n", row.c_str(), nps(r.fairy_nodes, r.fairy_seconds));
    }
  }
  for (const SearchRow& r : search_rows) {
    const SearchResult& s = r.result;
    const std::string row = "search " + r.name + " d" + std::to_string(r.depth);
    // nps is based on this sum while the nodes line gives node_count alone, so nps times seconds
    // matches nodes plus tt_hits.
    const long long visited = static_cast<long long>(s.node_count) + s.tt_hits;
    std::printf("%s,move,%s\n", row.c_str(), s.move.c_str());
    std::printf("%s,score,%d\n", row.c_str(), s.score);
    std::printf("%s,nodes,%d\n", row.c_str(), s.node_count);
    std::printf("%s,tt_hits,%d\n", row.c_str(), s.tt_hits);
    std::printf("%s,seconds,%.6f\n", row.c_str(), s.seconds);
    std::printf("%s,nps,%.0f\n", row.c_str(), s.seconds > 0 ? visited / s.seconds : 0);
  }
  for (const SearchRow& r : strong_rows) {
    const SearchResult& s = r.result;
    const std::string row = "strong " + r.name + " d" + std::to_string(r.depth);
    std::printf("%s,move,%s\n", row.c_str(), s.move.c_str());
    std::printf("%s,score,%d\n", row.c_str(), s.score);
    std::printf("%s,nodes,%d\n", row.c_str(), s.node_count);
    std::printf("%s,seconds,%.6f\n", row.c_str(), s.seconds);
  }
  if (startup.ok) {
    std::printf("startup,ms,%.3f\n", median(startup.milliseconds));
    std::printf("memory,maxrss_kib,%ld\n", startup.max_rss_kib);
  }
}

// Returns the exit status for main to pass on: 2 when a reason is given, 0 for plain help.
int usage(const char* why) {
  if (why) std::fprintf(stderr, "tarvok-bench: %s\n", why);
  std::fprintf(stderr,
               "usage: tarvok-bench [--quick] [--csv] [--engine PATH] [--fairy PATH | --no-fairy]\n"
               "                    [--depth N] [--runs N] [--only perft|search|strong|startup|threads]\n"
               "                    [--threads 1,2,4,8] [--eval network|hand]\n"
               "  --quick        smaller depths (a smoke run of a few seconds)\n"
               "  --csv          print row,metric,value lines instead of the table\n"
               "  --engine PATH  the tarvok binary whose start-up is timed (default: beside this program)\n"
               "  --fairy PATH   fairy-stockfish for the perft comparison (default %s)\n"
               "  --no-fairy     no fairy-stockfish comparison\n"
               "  --depth N      search depth of both styles (default %d, %d with --quick;\n"
               "                 strong style %d, %d with --quick)\n"
               "  --runs N       start-up runs (default 10)\n"
               "  --only PART    run one part alone (threads: the strong search on 1, 2, 4 and 8 threads)\n"
               "  --threads LIST also time the strong search to a fixed depth on each number of threads\n"
               "  --eval E       the strong style's evaluation: network (default) or hand\n",
               DefaultFairy, SearchDepth, QuickSearchDepth, StrongSearchDepth, QuickStrongSearchDepth);
  return why ? 2 : 0;
}

// Accepts a decimal number that fills the whole text and lies within low and high. "12x" leaves
// end before the terminator, an empty text leaves it at the start, and a number too large for long
// is clamped by strtol and then fails the range test. value is written only on success, so a
// default survives a rejected text.
bool parse_count(const char* text, int low, int high, int& value) {
  char* end = nullptr;
  const long v = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || v < low || v > high) return false;
  value = static_cast<int>(v);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  signal(SIGPIPE, SIG_IGN);  // an engine that dies must not take the benchmark with it
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // An option that needs a value but comes last matches no branch and ends in the final else,
    // hence the words "or incomplete" there.
    const bool has_value = i + 1 < argc;
    if (arg == "--quick") options.quick = true;
    else if (arg == "--csv") options.csv = true;
    else if (arg == "--no-fairy") options.fairy = false;
    else if (arg == "--help" || arg == "-h") return usage(nullptr);
    else if (arg == "--engine" && has_value) options.engine_path = argv[++i];
    else if (arg == "--fairy" && has_value) options.fairy_path = argv[++i];
    else if (arg == "--depth" && has_value) {
      if (!parse_count(argv[++i], 1, 20, options.search_depth)) return usage("--depth takes 1 to 20");
    } else if (arg == "--runs" && has_value) {
      if (!parse_count(argv[++i], 1, 1000, options.startup_runs)) return usage("--runs takes 1 to 1000");
    } else if (arg == "--eval" && has_value) {
      const std::string eval = argv[++i];
      if (eval != "network" && eval != "hand") return usage("--eval takes network or hand");
      // Asking for the network turns it on only if network_valid agrees; otherwise use_network is
      // false, as with hand.
      tarvok::strong_engine().options.use_network = eval == "network" && tarvok::strong::network_valid();
    } else if (arg == "--threads" && has_value) {
      std::string list = argv[++i];
      // The test uses <= so that an empty last field is still parsed and rejected. For "1,2" start
      // goes 0, 2, 4 and the loop ends past size 3; for "1," it reaches 2, which equals the size,
      // and the empty field fails.
      for (std::size_t start = 0; start <= list.size();) {
        const std::size_t comma = std::min(list.find(',', start), list.size());
        int threads = 0;
        if (!parse_count(list.substr(start, comma - start).c_str(), 1, 256, threads))
          return usage("--threads takes a list such as 1,2,4,8 (each 1 to 256)");
        options.thread_counts.push_back(threads);
        start = comma + 1;
      }
    } else if (arg == "--only" && has_value) {
      const std::string part = argv[++i];
      if (part != "perft" && part != "search" && part != "strong" && part != "startup" && part != "threads")
        return usage("--only takes perft, search, strong, startup or threads");
      // The four flags are overwritten together, so the last --only decides. For threads they all
      // become false, which leaves just the thread searches.
      options.perft = part == "perft";
      options.search = part == "search";
      options.strong = part == "strong";
      options.startup = part == "startup";
      if (part == "threads" && options.thread_counts.empty()) options.thread_counts = {1, 2, 4, 8};
    } else {
      return usage(("unknown or incomplete option " + arg).c_str());
    }
  }

  // The parts run one after another because the in-process ones share the engine's global state.
  // run_fairy_perft needs the finished rows of run_perft to fill in.
  std::vector<PerftRow> perft_rows;
  std::string fairy_note;
  if (options.perft) {
    perft_rows = run_perft(options);
    run_fairy_perft(options, perft_rows, fairy_note);
  }
  std::vector<SearchRow> search_rows;
  if (options.search) search_rows = run_searches(options);
  std::vector<SearchRow> strong_rows;
  if (options.strong) strong_rows = run_strong_searches(options);
  StartupResult startup;
  if (options.startup) startup = run_startup(options);
  const std::vector<ThreadRow> thread_rows = run_thread_searches(options);

  if (options.csv) print_csv(perft_rows, search_rows, strong_rows, startup);
  else print_table(perft_rows, fairy_note, search_rows, strong_rows, startup, options);
  if (!thread_rows.empty() && !options.csv) print_thread_table(thread_rows, options);

  // The exit status is 1 if a requested start-up measurement failed, a search chose no move, or
  // the perft counts of the two engines differ. A missing fairy-stockfish is no failure, since its
  // seconds stay 0.
  bool failed = options.startup && !startup.ok;
  for (const SearchRow& r : search_rows) failed = failed || !r.result.ok;
  for (const SearchRow& r : strong_rows) failed = failed || !r.result.ok;
  for (const PerftRow& r : perft_rows) failed = failed || (r.fairy_seconds > 0 && r.fairy_nodes != r.nodes);
  return failed ? 1 : 0;
}
