// tarvok-soak: the engine plays itself, game after game, through the real game
// loop. Each game starts with a few random opening moves (typed in force mode,
// drawn from a generator seeded by the game's number), then "go" hands both
// sides to the engine until the game ends. Every move is checked against the
// legal moves of its side and the position against its own records after every
// turn; the summary gives game lengths, how the games ended and the longest one.
//
//   tarvok-soak [--games N] [--depth D | --depth A-B] [--first-seed S]
//               [--jobs J] [--no-claims-every K] [--style classic|strong]
//               [--threads T] [--verbose]
//
// Exit status 0 when every game passed every check and ended by a rule of the game.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "control/settings.h"
#include "driver/game_loop.h"
#include "eval/piece_square.h"
#include "movegen/generate.h"
#include "movegen/perft.h"
#include "position/attack.h"
#include "position/make_move.h"
#include "position/new_game.h"
#include "position/position.h"
#include "position/random.h"
#include "support/command_harness.h"

namespace {

using namespace tarvok;
using tarvok::harness::GameResult;

// Defaults for a run without arguments. Equal depth_low and depth_high mean one fixed depth;
// otherwise each game draws its own from the range, both ends included.
struct Options {
  int games = 500;
  int depth_low = 2;
  int depth_high = 2;
  unsigned first_seed = 1;
  int jobs = 1;
  int no_claims_every = 10;  // every K-th game runs with -d, so only mate, stalemate and the history limit end it
  bool strong = false;       // the engine plays with --style=strong
  int threads = 1;           // search threads (the strong style uses them)
  bool verbose = false;
};

// What one game leaves behind. A child process fills it and the parent gets it back as a line of
// text, so a new field must be added to encode and decode at the same place. An empty failure
// means that the game passed.
struct GameRecord {
  int number = 0;
  unsigned seed = 0;
  int depth = 0;
  bool claims = true;
  int plies = 0;
  int moves_checked = 0;
  int engine_moves = 0;
  GameResult result = GameResult::Unfinished;
  double seconds = 0;
  std::string opening;
  std::string failure;
};

// Returns 2, so that a run that could not start differs from a soak that ran and failed, which
// gives 1.
int usage(const char* why) {
  std::fprintf(stderr,
               "tarvok-soak: %s\nusage: tarvok-soak [--games N] [--depth D|A-B] [--first-seed S] [--jobs J]"
               " [--no-claims-every K] [--style classic|strong] [--threads T] [--verbose]\n",
               why);
  return 2;
}

// Accepts only text that is a number to its last character: "12x" stops at the x and is refused,
// as is an empty string. The range is checked while the value is still a long, before the cast
// could cut it. On failure value keeps what it had.
bool parse_number(const char* text, int low, int high, int& value) {
  char* end = nullptr;
  const long v = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || v < low || v > high) return false;
  value = static_cast<int>(v);
  return true;
}

// Random legal opening moves from the start position, as typed text.
std::vector<std::string> random_opening(std::mt19937& rng, unsigned seed) {
  // The moves are really played on the global board here, because the legal moves of each ply
  // depend on the ones before.
  reset_engine(seed);
  std::vector<std::string> moves;
  // Gives 2 to 6 plies, as the remainder runs from 0 to 4.
  const int plies = 2 + static_cast<int>(rng() % 5);
  int side = White;
  for (int i = 0; i < plies; ++i) {
    MoveList list;
    list.last = -1;
    generate_moves(side, list);
    // The side to move has no legal move, so the opening ends early. This also keeps the remainder
    // below from dividing by zero, since last + 1 would be 0.
    if (list.last < 0) break;
    const Move& m = list.moves[rng() % static_cast<unsigned>(list.last + 1)];
    moves.push_back(move_text(m));
    make_move(side, m);
    side = OpponentOf[side];
  }
  return moves;
}

// Plays one game from start to finish in this process. The options and the number decide the seed,
// depth, opening and claim setting, so the way games are shared among jobs does not change them.
// The opening is first worked out on the board, then typed again as session input, followed by the
// depth and "go". The result is read from the global state that the session leaves behind.
GameRecord play_game(const Options& o, int number) {
  GameRecord g;
  g.number = number;
  // With --first-seed 1, game 41 has seed 42. Running --first-seed 42 --games 1 with the same
  // --depth draws the same random numbers again, but as game 0, so a game played with -d also
  // needs --no-claims-every 1.
  g.seed = o.first_seed + static_cast<unsigned>(number);
  std::mt19937 rng(g.seed);
  // For 2-4 the remainder is taken by 3 and the depth is 2, 3 or 4. The depth is drawn before the
  // opening, even when it is fixed; changing that order would give every seed a different game.
  g.depth = o.depth_low + static_cast<int>(rng() % static_cast<unsigned>(o.depth_high - o.depth_low + 1));
  // With the default of 10, games 9, 19, 29 and so on run without claims. The first test also
  // guards the remainder when K is 0, which turns the feature off.
  g.claims = !(o.no_claims_every > 0 && number % o.no_claims_every == o.no_claims_every - 1);

  const std::vector<std::string> opening = random_opening(rng, g.seed);
  // The whole session is written in advance, one command per line. For two threads and depth 2 it
  // reads: cores 2, force, the opening moves, sd 2, go.
  std::string input = o.threads > 1 ? "cores " + std::to_string(o.threads) + "\nforce\n" : "force\n";
  for (const std::string& m : opening) {
    input += m + "\n";
    g.opening += (g.opening.empty() ? "" : " ") + m;
  }
  input += "sd " + std::to_string(g.depth) + "\ngo\n";

  std::vector<std::string> args{"-pC", "-pS"};
  if (!g.claims) args.push_back("-d");
  if (o.strong) args.push_back("--style=strong");
  harness::SessionLimits limits;
  limits.depth_cap = g.depth;
  limits.time_budget_cap = DefaultTimeBudget;

  const auto start = std::chrono::steady_clock::now();
  harness::SessionReport report;
  {
    harness::SilencedStdout quiet;
    report = harness::run_session(args, g.seed, input, limits);
  }
  g.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // GameState still holds the finished game, so the ply count and the final position must be read
  // before another game is set up in this process.
  g.plies = GameState.ply;
  g.moves_checked = report.moves_played;
  g.engine_moves = report.engine_moves;
  g.result = harness::classify_final_position(g.claims);
  g.failure = report.failure;
  // Each check runs only while failure is empty, so the first reason found is the one reported. A
  // failure from the session itself comes before the checks on how the game ended.
  if (g.failure.empty() && !report.ended_by_quit) g.failure = "the session did not end at the end of its input";
  if (g.failure.empty() && !game_over) g.failure = "the engine stopped playing before the game was over";
  if (g.failure.empty() && g.result == GameResult::Unfinished) g.failure = "the game ended by no rule";
  // Every ply must come from exactly one counted move; a difference means that the two records of
  // the game have drifted apart.
  if (g.failure.empty() && g.moves_checked != g.plies)
    g.failure = std::to_string(g.moves_checked) + " moves made for " + std::to_string(g.plies) + " plies";
  return g;
}

// One record per line, fields separated by tabs (the opening and failure have no tabs).
std::string encode(const GameRecord& g) {
  std::ostringstream out;
  // The bool is written as 1 or 0, and decode compares it with "1". The result travels as its
  // number.
  out << g.number << '\t' << g.seed << '\t' << g.depth << '\t' << g.claims << '\t' << g.plies << '\t'
      << g.moves_checked << '\t' << g.engine_moves << '\t' << static_cast<int>(g.result) << '\t' << g.seconds << '\t'
      << g.opening << '\t' << g.failure << '\n';
  return out.str();
}

// Reads the fields in the order in which encode writes them. A false return makes the parent drop
// the line, and the game then counts as missing.
bool decode(const std::string& line, GameRecord& g) {
  std::vector<std::string> f;
  std::string field;
  std::istringstream in(line);
  while (std::getline(in, field, '\t')) f.push_back(field);
  // A passed game ends in a tab with nothing after it, and getline yields no field for that, so
  // such a line has 10 fields. Only a failed game has the eleventh, its reason.
  if (f.size() < 10) return false;
  g.number = std::stoi(f[0]);
  g.seed = static_cast<unsigned>(std::stoul(f[1]));
  g.depth = std::stoi(f[2]);
  g.claims = f[3] == "1";
  g.plies = std::stoi(f[4]);
  g.moves_checked = std::stoi(f[5]);
  g.engine_moves = std::stoi(f[6]);
  g.result = static_cast<GameResult>(std::stoi(f[7]));
  g.seconds = std::stod(f[8]);
  g.opening = f[9];
  g.failure = f.size() > 10 ? f[10] : "";
  return true;
}

void print_game(const GameRecord& g) {
  std::printf("game %d seed %u depth %d%s: %d plies, %s, %.2f s, opening %s%s%s\n", g.number, g.seed, g.depth,
              g.claims ? "" : " (-d)", g.plies, harness::result_name(g.result), g.seconds, g.opening.c_str(),
              g.failure.empty() ? "" : ", FAILED: ", g.failure.c_str());
}

// Plays games job, job + jobs, ... and writes their records to `fd`.
void run_share(const Options& o, int job, int fd) {
  for (int n = job; n < o.games; n += o.jobs) {
    // The record is sent as soon as its game ends, so games already finished still reach the
    // parent if a later one crashes the process.
    const std::string line = encode(play_game(o, n));
    const char* p = line.data();
    std::size_t left = line.size();
    while (left > 0) {
      // write may take fewer bytes than it was given, so the loop goes on from where it stopped.
      // On an error the rest of the share is given up, and the parent finds those games missing.
      const ssize_t written = write(fd, p, left);
      if (written <= 0) return;
      p += written;
      left -= static_cast<std::size_t>(written);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // Null when this is the last argument. Only --verbose stands alone; every other option
    // consumes the next argument, which the ++i below skips.
    const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
    if (a == "--verbose") {
      o.verbose = true;
      continue;
    }
    if (!value) return usage(("missing value after " + a).c_str());
    ++i;
    if (a == "--games") {
      if (!parse_number(value, 1, 1000000, o.games)) return usage("--games takes 1 to 1000000");
    } else if (a == "--depth") {
      const std::string v = value;
      // "3" has no dash, so both ends become 3, while "2-4" splits into 2 and 4. "-3" leaves an
      // empty lower end, which parse_number refuses.
      const std::size_t dash = v.find('-');
      const std::string low = v.substr(0, dash);
      const std::string high = dash == std::string::npos ? low : v.substr(dash + 1);
      if (!parse_number(low.c_str(), 1, 8, o.depth_low) || !parse_number(high.c_str(), 1, 8, o.depth_high) ||
          o.depth_low > o.depth_high)
        return usage("--depth takes D or A-B with 1 <= A <= B <= 8");
    } else if (a == "--first-seed") {
      // parse_number writes an int, hence the detour. The upper limit fits in one, and adding the
      // highest game number still fits in unsigned.
      int seed = 0;
      if (!parse_number(value, 1, 2000000000, seed)) return usage("--first-seed takes a positive number");
      o.first_seed = static_cast<unsigned>(seed);
    } else if (a == "--jobs") {
      if (!parse_number(value, 1, 64, o.jobs)) return usage("--jobs takes 1 to 64");
    } else if (a == "--style") {
      const std::string v = value;
      if (v != "classic" && v != "strong") return usage("--style takes classic or strong");
      o.strong = v == "strong";
    } else if (a == "--threads") {
      if (!parse_number(value, 1, 256, o.threads)) return usage("--threads takes 1 to 256");
    } else if (a == "--no-claims-every") {
      if (!parse_number(value, 0, 1000000, o.no_claims_every)) return usage("--no-claims-every takes 0 or more");
    } else {
      return usage(("unknown option " + a).c_str());
    }
  }
  // More processes than games would leave some with nothing to play.
  if (o.jobs > o.games) o.jobs = o.games;

  const auto start = std::chrono::steady_clock::now();
  std::vector<GameRecord> games;
  // fork copies the buffer of stdout, so text still waiting there could be printed once more by
  // each child.
  std::fflush(stdout);
  std::vector<std::pair<pid_t, int>> children;
  for (int job = 0; job < o.jobs; ++job) {
    int fds[2];
    if (pipe(fds) != 0) return usage("cannot create a pipe");
    const pid_t pid = fork();
    if (pid < 0) return usage("cannot fork");
    if (pid == 0) {
      // Each side closes the end it does not use. The parent must close its write end, or its read
      // loop would never see the end of the pipe; doing so before the next fork also keeps later
      // children from inheriting it.
      close(fds[0]);
      run_share(o, job, fds[1]);
      close(fds[1]);
      // _exit ends the child without running the exit handlers or flushing the stdio buffers it
      // inherited from the parent.
      _exit(0);
    }
    close(fds[1]);
    children.emplace_back(pid, fds[0]);
  }
  bool child_failed = false;
  // Each pipe is emptied before its child is waited for. The other way round, a child blocked on a
  // full pipe and a parent blocked in waitpid would wait for each other for ever.
  for (auto [pid, fd] : children) {
    std::string text;
    char buffer[4096];
    ssize_t n;
    while ((n = read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<std::size_t>(n));
    close(fd);
    int status = 0;
    waitpid(pid, &status, 0);
    // True for a child killed by a signal as well as for one with a non-zero exit status. Records
    // it sent before that are still used below.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      child_failed = true;
      std::printf("a soak process ended abnormally (status %d)\n", status);
    }
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
      GameRecord g;
      if (decode(line, g)) games.push_back(g);
    }
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // Records arrive job by job: with two jobs 0, 2, 4 come before 1, 3, 5. Sorting by number makes
  // the listing independent of the number of jobs.
  std::sort(games.begin(), games.end(), [](const GameRecord& a, const GameRecord& b) { return a.number < b.number; });

  int failures = 0;
  long long moves = 0, engine_moves = 0;
  std::map<GameResult, int> results;
  std::vector<int> lengths;
  const GameRecord* longest = nullptr;
  for (const GameRecord& g : games) {
    if (o.verbose || !g.failure.empty()) print_game(g);
    if (!g.failure.empty()) ++failures;
    moves += g.moves_checked;
    engine_moves += g.engine_moves;
    ++results[g.result];
    lengths.push_back(g.plies);
    // The pointer stays valid because games no longer changes. On equal length the game with the
    // lower number is kept.
    if (!longest || g.plies > longest->plies) longest = &g;
  }
  // Games whose record never arrived or did not decode, such as the rest of the share of a process
  // that crashed.
  const int missing = o.games - static_cast<int>(games.size());
  std::sort(lengths.begin(), lengths.end());
  long long total_plies = 0;
  for (int l : lengths) total_plies += l;
  const int claims_off = static_cast<int>(std::count_if(games.begin(), games.end(), [](const GameRecord& g) { return !g.claims; }));

  std::printf("games %zu (depth %d", games.size(), o.depth_low);
  if (o.depth_high != o.depth_low) std::printf("-%d", o.depth_high);
  std::printf(", %d of them with draw claims off), %d failed, %d missing\n", claims_off, failures, missing);
  // Without any record there is no first or last length and longest is null, so this part is
  // skipped.
  if (!lengths.empty()) {
    // For an even number of games the median is the upper of the middle two: 40, 60, 80, 100 gives
    // 80.
    std::printf("plies: min %d, median %d, mean %.1f, max %d\n", lengths.front(), lengths[lengths.size() / 2],
                static_cast<double>(total_plies) / static_cast<double>(lengths.size()), lengths.back());
    std::printf("results:");
    for (GameResult r : {GameResult::Mate, GameResult::Stalemate, GameResult::FiftyMoves, GameResult::Repetition,
                         GameResult::HistoryLimit, GameResult::Unfinished})
      std::printf(" %s %d%s", harness::result_name(r), results[r], r == GameResult::Unfinished ? "" : ",");
    std::printf("\n");
    std::printf("longest: ");
    print_game(*longest);
  }
  std::printf("moves checked %lld (%lld chosen by the search), %.1f s with %d jobs\n", moves, engine_moves, seconds,
              o.jobs);
  // Missing games and abnormal exits count against the run too, since a crash leaves no record
  // with a failure text.
  const bool ok = failures == 0 && missing == 0 && !child_failed;
  std::printf("%s\n", ok ? "soak passed" : "soak FAILED");
  return ok ? 0 : 1;
}
