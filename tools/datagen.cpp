// tarvok-datagen: the strong style plays itself at a fixed number of nodes per
// move and writes the quiet positions of its games, each with the search score
// and the game's result, as training data for the network (tools/train.cpp).
//
//   tarvok-datagen --out FILE [--seed S] [--nodes N] [--positions N] [--minutes M]
//                  [--random-plies A-B] [--hand | --network]
//
// Each game starts from the opening position after A to B random legal plies
// (drawn from the seed and the game's number), then the engine searches every
// move with a node limit. A position is written when the side to move is not in
// check, the search's move is neither a capture nor a promotion and its score is
// no mate score. Games end by mate, stalemate and the draw rules, or are
// adjudicated: a win once both sides' scores agree on 1000 centipawns or more
// for eight plies in a row, a draw once the score stays within 10 centipawns for
// sixteen plies after ply 80, and a draw at ply 400.
//
// Records are 36 bytes (tools/training_record.h), always from the side to move's
// point of view. Run one process per core, each with its own seed and file; a
// progress line goes to standard error every ten seconds.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "position/fen.h"
#include "strong/board/movegen.h"
#include "strong/board/position.h"
#include "strong/engine.h"
#include "strong/network.h"
#include "strong/score.h"
#include "training_record.h"

namespace {

using namespace tarvok;

struct Options {
  std::string out;
  unsigned seed = 1;
  long long nodes = 6000;
  long long positions = 0;  // stop after this many (0: no limit)
  double minutes = 0;       // stop after this long (0: no limit)
  int random_low = 6;
  int random_high = 10;
  bool network = true;
};

int usage(const char* why) {
  std::fprintf(stderr,
               "tarvok-datagen: %s\nusage: tarvok-datagen --out FILE [--seed S] [--nodes N] [--positions N]"
               " [--minutes M] [--random-plies A-B] [--hand | --network]\n",
               why);
  return 2;
}

bool parse(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--hand") {
      o.network = false;
      continue;
    }
    if (arg == "--network") {
      o.network = true;
      continue;
    }
    if (i + 1 >= argc) return false;
    const char* value = argv[++i];
    char* end = nullptr;
    if (arg == "--out") {
      o.out = value;
      continue;
    }
    if (arg == "--seed") {
      o.seed = static_cast<unsigned>(std::strtoul(value, &end, 10));
    } else if (arg == "--nodes") {
      o.nodes = std::strtoll(value, &end, 10);
      if (o.nodes < 100) return false;
    } else if (arg == "--positions") {
      o.positions = std::strtoll(value, &end, 10);
    } else if (arg == "--minutes") {
      o.minutes = std::strtod(value, &end);
    } else if (arg == "--random-plies") {
      if (std::sscanf(value, "%d-%d", &o.random_low, &o.random_high) != 2 || o.random_low < 0 ||
          o.random_high < o.random_low || o.random_high > 40)
        return false;
      continue;
    } else {
      return false;
    }
    if (end == value || *end != '\0') return false;
  }
  return !o.out.empty();
}

tools::TrainingRecord record_of(const strong::Position& pos, int score) {
  tools::TrainingRecord r{};
  const int side = pos.side_to_move();
  for (int sq = 0; sq < 64; ++sq) {
    const int piece = pos.piece_on(sq);
    if (piece == 0) continue;
    const int own = strong::code_color(piece) == side ? 0 : 1;
    const int index = side == White ? sq : sq ^ 56;
    const int code = strong::code_type(piece) + own * 6;
    r.board[index / 2] |= static_cast<std::uint8_t>(code << (index % 2 * 4));
  }
  r.score = static_cast<std::int16_t>(score);
  return r;
}

struct Game {
  std::vector<tools::TrainingRecord> records;
  std::vector<int> sides;
  int result = 1;  // for White: 0 loss, 1 draw, 2 win
};

Game play_game(const Options& o, strong::Engine& engine, std::mt19937_64& rng) {
  Game game;
  engine.new_game();
  strong::SearchRequest request;
  request.position.set_fen(StartFen);
  request.limits.nodes_after_first = o.nodes;
  strong::Position& pos = request.position;

  const int random_plies = std::uniform_int_distribution<int>(o.random_low, o.random_high)(rng);
  for (int ply = 0; ply < random_plies; ++ply) {
    strong::MoveList list;
    strong::generate_legal(pos, list);
    if (list.size == 0) return game;  // no game worth keeping; nothing recorded
    pos.do_move(list.moves[static_cast<std::size_t>(std::uniform_int_distribution<int>(0, list.size - 1)(rng))].move);
  }

  int win_run = 0, draw_run = 0, last_sign = 0;
  for (int played = random_plies;; ++played) {
    const int side = pos.side_to_move();
    strong::MoveList list;
    strong::generate_legal(pos, list);
    if (list.size == 0) {
      game.result = pos.in_check() ? (side == White ? 0 : 2) : 1;
      break;
    }
    if (pos.drawn_by_rule() || played >= 400) break;
    const strong::SearchResult found = engine.search(request);
    if (!found.has_move) break;
    const strong::Move m = found.best;
    const int score = found.score;
    const int white_score = side == White ? score : -score;

    if (!strong::is_mate_score(score) && !pos.in_check() && !pos.is_capture(m) && m.kind() != strong::Move::Promotion) {
      game.records.push_back(record_of(pos, score));
      game.sides.push_back(side);
    }

    const int sign = white_score >= 1000 ? 1 : white_score <= -1000 ? -1 : 0;
    win_run = sign != 0 && sign == last_sign ? win_run + 1 : (sign != 0 ? 1 : 0);
    last_sign = sign;
    if (win_run >= 8) {
      game.result = sign > 0 ? 2 : 0;
      break;
    }
    draw_run = (played >= 80 && score >= -10 && score <= 10) ? draw_run + 1 : 0;
    if (draw_run >= 16) break;

    pos.do_move(m);
  }
  for (std::size_t i = 0; i < game.records.size(); ++i)
    game.records[i].result = static_cast<std::uint8_t>(game.sides[i] == White ? game.result : 2 - game.result);
  return game;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!parse(argc, argv, o)) return usage("bad arguments");
  strong::Engine engine;
  engine.options.use_network = o.network && strong::network_valid();
  std::FILE* out = std::fopen(o.out.c_str(), "ab");
  if (out == nullptr) {
    std::fprintf(stderr, "tarvok-datagen: cannot write %s\n", o.out.c_str());
    return 1;
  }
  std::mt19937_64 rng(o.seed);
  const auto start = std::chrono::steady_clock::now();
  auto last_report = start;
  long long written = 0, games = 0;
  long long results[3] = {0, 0, 0};
  for (unsigned number = 0;; ++number) {
    const Game game = play_game(o, engine, rng);
    if (!game.records.empty()) {
      std::fwrite(game.records.data(), sizeof(tools::TrainingRecord), game.records.size(), out);
      std::fflush(out);
      written += static_cast<long long>(game.records.size());
      ++games;
      ++results[game.result];
    }
    const auto now = std::chrono::steady_clock::now();
    const double seconds = std::chrono::duration<double>(now - start).count();
    const bool done = (o.positions > 0 && written >= o.positions) || (o.minutes > 0 && seconds >= o.minutes * 60);
    if (done || now - last_report >= std::chrono::seconds(10)) {
      last_report = now;
      double left = 0;
      if (o.minutes > 0) left = o.minutes * 60 - seconds;
      if (o.positions > 0 && written > 0) {
        const double by_count = (o.positions - written) * seconds / written;
        left = left > 0 && left < by_count ? left : by_count;
      }
      std::fprintf(stderr, "%lld positions, %.0f/s, %lld games (+%lld =%lld -%lld), %.0f s left\n", written,
                   written / (seconds > 0 ? seconds : 1), games, results[2], results[1], results[0],
                   left > 0 ? left : 0);
    }
    if (done) break;
  }
  std::fclose(out);
  return 0;
}
