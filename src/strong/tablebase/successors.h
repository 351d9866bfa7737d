// A position's value from the values of the positions its moves lead to: the
// step that both the generator and the verifier take. A move that allows an
// en-passant reply leads to a position that no table holds (tables keep no
// en-passant square): its value is its own best move, the capture en passant
// included.
#pragma once

#include <climits>

#include "strong/board/movegen.h"
#include "strong/tablebase/value.h"

namespace tarvok::strong::tablebase {

// A value that may not be known yet (while a table is being made).
struct Known {
  bool known = false;
  TableValue value;
};

// What the moves of one position lead to, from its side to move's view.
struct Options {
  int moves = 0;
  int win = INT_MAX;  // the fewest plies to mate among the winning moves
  int loss = -1;      // the most plies to being mated among the losing ones
  bool draw = false;
  bool unknown = false;
  int recheck = INT_MAX;  // a move's value is waiting for the pass with this many plies

  // A move to a position of value `v` for its side to move.
  void add_reply(const Known& v) {
    ++moves;
    if (!v.known) unknown = true;
    else if (v.value.wdl == Wdl::Loss) win = v.value.plies + 1 < win ? v.value.plies + 1 : win;
    else if (v.value.wdl == Wdl::Win) loss = v.value.plies + 1 > loss ? v.value.plies + 1 : loss;
    else draw = true;
  }
  // A value of this position itself, from the same side's view.
  void add_own(const Known& v) {
    if (!v.known) unknown = true;
    else if (v.value.wdl == Wdl::Win) win = v.value.plies < win ? v.value.plies : win;
    else if (v.value.wdl == Wdl::Loss) loss = v.value.plies > loss ? v.value.plies : loss;
    else draw = true;
  }
};

// The value the options give when every table position less than `pass`
// plies from mate is known (an unknown one is `pass` plies or more from mate,
// or drawn): a win by the position's own value is sure once it is no longer
// than `pass`, or once nothing is unknown.
inline Known resolve(const Options& o, int pass, bool in_check) {
  if (o.moves == 0) return {true, in_check ? TableValue{Wdl::Loss, 0} : TableValue{}};
  if (o.win != INT_MAX && (!o.unknown || o.win <= pass)) return {true, {Wdl::Win, o.win}};
  if (o.unknown) return {};
  if (o.draw) return {true, {}};
  return {true, {Wdl::Loss, o.loss}};
}

// The options of `pos`; `source(pos)` gives the table value of a position
// (en-passant square left aside), `pass` as for resolve. A reply whose value
// is not sure yet sets `recheck` to the pass at which it will be.
template <class Source>
Options successor_options(Position& pos, const Source& source, int pass) {
  Options options;
  MoveList list;
  generate_legal(pos, list);
  for (int i = 0; i < list.size; ++i) {
    const Move m = list.moves[static_cast<std::size_t>(i)].move;
    pos.do_move(m);
    if (pos.ep_square() == NoSquare) {
      options.add_reply(source(pos));
    } else {
      // The reply's own options: the captures en passant and, when it has
      // other moves, the table's value of it (its best other move).
      Options reply;
      MoveList replies;
      generate_legal(pos, replies);
      bool other = false;
      for (int j = 0; j < replies.size; ++j) {
        const Move r = replies.moves[static_cast<std::size_t>(j)].move;
        if (r.kind() != Move::EnPassant) {
          other = true;
          continue;
        }
        pos.do_move(r);
        reply.add_reply(source(pos));
        pos.undo_move(r);
      }
      if (reply.moves == 0) {
        options.add_reply(source(pos));
      } else {
        if (other) reply.add_own(source(pos));
        const Known v = resolve(reply, pass, false);
        if (!v.known && reply.win != INT_MAX && reply.win < options.recheck) options.recheck = reply.win;
        options.add_reply(v);
      }
    }
    pos.undo_move(m);
  }
  return options;
}

}  // namespace tarvok::strong::tablebase
