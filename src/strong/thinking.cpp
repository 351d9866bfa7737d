#include "strong/thinking.h"

#include "strong/score.h"

namespace tarvok::strong {

namespace {

// The records of a line, each move's type taken from the position it is played in.
std::vector<tarvok::Move> reported_line(const Position& root, const std::vector<Move>& line) {
  std::vector<tarvok::Move> records;
  records.reserve(line.size());
  Position pos = root;
  for (const Move m : line) {
    records.push_back(reported_move(pos, m));
    if (!pos.pseudo_legal(m) || !pos.legal(m)) break;
    pos.do_move(m);
  }
  return records;
}

}  // namespace

int shown_score(int score) {
  if (score >= MateBound) return 100000 + (MateScore - score + 1) / 2;
  if (score <= -MateBound) return -(100000 + (MateScore + score) / 2);
  return score;
}

tarvok::Move reported_move(const Position& pos, Move m) {
  tarvok::Move record{};
  record.type = pos.type_on(m.from());
  record.slot = -1;
  record.from = to_square0x88(m.from());
  record.to = to_square0x88(m.to());
  record.captured_type = pos.captured_type(m);
  record.captured_slot = -1;
  record.special = m.kind() == Move::Promotion ? m.promotion() : m.kind() == Move::EnPassant ? -1 : 0;
  return record;
}

void print_thinking_line(const Position& root, int depth, int score, Millis elapsed_ms, long long nodes,
                         const std::vector<Move>& line, int hashfull) {
  const std::vector<tarvok::Move> records = reported_line(root, line);
  report_thinking(depth, shown_score(score), elapsed_ms, nodes, std::span<const tarvok::Move>(records), hashfull);
}

void report_root_line(const Position& root, const RootMove& rm, int depth, int multipv, ScoreBound bound,
                      Millis elapsed_ms, long long nodes, int hashfull) {
  const std::vector<tarvok::Move> records = reported_line(root, rm.line);
  ThinkingLine t;
  t.depth = depth;
  t.seldepth = rm.seldepth;
  t.multipv = multipv;
  t.score = shown_score(rm.score);
  t.bound = bound;
  t.elapsed_ms = elapsed_ms;
  t.nodes = nodes;
  t.hashfull = hashfull;
  t.line = std::span<const tarvok::Move>(records);
  report_full_thinking(t);
}

}  // namespace tarvok::strong
