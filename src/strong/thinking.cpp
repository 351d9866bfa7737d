/*
 * Turns the search's scores and moves into the form the reporting functions take. Both printing
 * functions replay the line from the root on a copy of the position, since a move's record depends
 * on the board it is played on, and hand over the records with a converted score. The replay also
 * finds whether the line ends in mate, which only the shorter report passes on.
 */
#include "strong/thinking.h"

#include "strong/board/movegen.h"
#include "strong/score.h"
#include "strong/wdl.h"

namespace tarvok::strong {

namespace {

// The records of the moves of a line that are legal one after another (a line
// can end in moves of another branch), and whether the side to move after them is mated.
struct ReportedLine {
  std::vector<tarvok::Move> records;
  bool mates = false;
};

ReportedLine reported_line(const Position& root, const std::vector<Move>& line) {
  ReportedLine shown;
  shown.records.reserve(line.size());
  Position pos = root;
  for (const Move m : line) {
    // The line is cut at the first move that does not fit; mates then stays false.
    if (!pos.pseudo_legal(m) || !pos.legal(m)) return shown;
    shown.records.push_back(reported_move(pos, m));
    pos.do_move(m);
  }
  MoveList replies;
  generate_legal(pos, replies);
  shown.mates = pos.in_check() && replies.size == 0;
  return shown;
}

}  // namespace

// MateScore less the score is the distance in plies, rounded up to moves for the winner: mating in
// 3 plies gives 100002, being mated in 4 gives -100002.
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
  const ReportedLine shown = reported_line(root, line);
  report_thinking(depth, shown_score(score), elapsed_ms, nodes, std::span<const tarvok::Move>(shown.records), hashfull,
                  shown.mates);
}

void report_root_line(const Position& root, const RootMove& rm, int depth, int multipv, ScoreBound bound,
                      Millis elapsed_ms, long long nodes, int hashfull, bool show_wdl, long long tbhits) {
  const ReportedLine shown = reported_line(root, rm.line);
  ThinkingLine t;
  t.depth = depth;
  t.seldepth = rm.seldepth;
  t.multipv = multipv;
  t.score = shown_score(rm.score);
  t.bound = bound;
  t.elapsed_ms = elapsed_ms;
  t.nodes = nodes;
  t.hashfull = hashfull;
  t.tbhits = tbhits;
  // The span only points into shown.records, so shown must outlive the report call.
  t.line = std::span<const tarvok::Move>(shown.records);
  if (show_wdl) {
    // The raw score goes in, because the model tests it against MateBound, not the shown mate
    // scale.
    const WinDrawLoss chances = win_draw_loss(rm.score);
    t.has_wdl = true;
    t.win = chances.win;
    t.draw = chances.draw;
    t.loss = chances.loss;
  }
  report_full_thinking(t);
}

}  // namespace tarvok::strong
