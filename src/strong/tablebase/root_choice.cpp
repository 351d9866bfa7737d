#include "strong/tablebase/root_choice.h"

#include <algorithm>

#include "strong/board/movegen.h"

namespace tarvok::strong::tablebase {

namespace {

// The value of the position after each legal move, from the mover's view.
struct Scored {
  Move move;
  TableValue value;
  bool resets = false;  // a capture or a pawn move: the move counter starts again
};

// Orders by result first (win, draw, loss), then the shortest win, the longest loss.
bool better(const TableValue& a, const TableValue& b) {
  if (a.wdl != b.wdl) return static_cast<int>(a.wdl) > static_cast<int>(b.wdl);
  if (a.wdl == Wdl::Win) return a.plies < b.plies;
  if (a.wdl == Wdl::Loss) return a.plies > b.plies;
  return false;
}

bool score_moves(Tablebases& tables, Position& pos, std::vector<Scored>& scored) {
  MoveList list;
  generate_legal(pos, list);
  for (int i = 0; i < list.size; ++i) {
    const Move m = list.moves[static_cast<std::size_t>(i)].move;
    Scored s{m, {}, pos.is_capture(m) || pos.moved_type(m) == Pawn};
    pos.do_move(m);
    TableValue child;
    const bool known = tables.value_of(pos, child);
    pos.undo_move(m);
    if (!known) return false;
    s.value = child.wdl == Wdl::Draw ? TableValue{} : TableValue{child.wdl == Wdl::Win ? Wdl::Loss : Wdl::Win, child.plies + 1};
    scored.push_back(s);
  }
  std::stable_sort(scored.begin(), scored.end(), [](const Scored& a, const Scored& b) { return better(a.value, b.value); });
  return !scored.empty();
}

}  // namespace

RootChoice choose_root_move(Tablebases& tables, const Position& root) {
  RootChoice choice;
  if (tables.max_pieces() == 0 || popcount(root.pieces()) > tables.max_pieces() || root.castling() != 0) return choice;
  Position pos = root;
  std::vector<Scored> scored;
  if (!score_moves(tables, pos, scored)) return choice;
  choice.found = true;
  // A mate sure under the fifty-move rule: within the plies the counter leaves.
  const auto fits = [&root](const Scored& s) { return (s.resets ? 0 : root.rule50()) + s.value.plies <= 100; };
  const Scored* chosen = &scored.front();
  if (chosen->value.wdl == Wdl::Win) {
    const auto sure = std::find_if(scored.begin(), scored.end(), [&](const Scored& s) { return s.value.wdl == Wdl::Win && fits(s); });
    if (sure != scored.end()) chosen = &*sure;
    choice.sure = sure != scored.end();
  } else {
    choice.sure = true;
  }
  choice.value = chosen->value;
  for (const Scored& s : scored)
    if (s.value.wdl == chosen->value.wdl && s.value.wdl != Wdl::Loss) choice.keeping.push_back(s.move);
  // The line: each side's table move in turn, until the mate (or a few moves of a draw).
  Move m = chosen->move;
  const int length = chosen->value.wdl == Wdl::Draw ? 1 : chosen->value.plies;
  for (int ply = 0; ply < length && m; ++ply) {
    choice.line.push_back(m);
    pos.do_move(m);
    std::vector<Scored> replies;
    m = NoMove;
    if (score_moves(tables, pos, replies)) m = replies.front().move;
  }
  return choice;
}

}  // namespace tarvok::strong::tablebase
