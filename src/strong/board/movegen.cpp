/*
 * Builds move lists from bitboards, with the side to move as a template parameter so that shifts
 * and ranks are constants. generate() appends pseudo-legal moves, already narrowed to evasions
 * when in check, and generate_legal() filters them through Position::legal. Both read the checkers
 * and blockers stored in the position's top state, which must match the board. perft and
 * parse_move work on the filtered list.
 */
#include "strong/board/movegen.h"

namespace tarvok::strong {

namespace {

template <int Us>
constexpr Bitboard forward_shift(Bitboard b) {
  return Us == White ? b << 8 : b >> 8;
}

// Pawn captures toward the a-file and toward the h-file.
template <int Us>
constexpr Bitboard capture_west(Bitboard b) {
  return Us == White ? (b & ~file_bb(0)) << 7 : (b & ~file_bb(0)) >> 9;
}
template <int Us>
constexpr Bitboard capture_east(Bitboard b) {
  return Us == White ? (b & ~file_bb(7)) << 9 : (b & ~file_bb(7)) >> 7;
}

// The flags split a promotion by push between the stages: Queen goes with the captures, the other
// three with the quiet moves. A capturing promotion passes true for both.
inline void add_promotions(MoveList& list, int from, int to, bool queen, bool others) {
  if (queen) list.add(Move(from, to, Move::Promotion, Queen));
  if (others) {
    list.add(Move(from, to, Move::Promotion, Rook));
    list.add(Move(from, to, Move::Promotion, Bishop));
    list.add(Move(from, to, Move::Promotion, Mann));
  }
}

// `targets` limits the destinations of the pieces other than the King (the
// squares that take or block a single checker); everything when not in check.
template <int Us>
void pawn_moves(const Position& pos, MoveList& list, bool captures, bool quiets, Bitboard targets) {
  constexpr int Them = Us ^ 3;
  constexpr int Up = Us == White ? 8 : -8;
  constexpr Bitboard Rank7 = rank_bb(Us == White ? 6 : 1);
  constexpr Bitboard Rank3 = rank_bb(Us == White ? 2 : 5);
  const Bitboard pawns = pos.pieces(Us, Pawn);
  const Bitboard empty = ~pos.pieces();
  // The enemy King is never a target, so no generated move takes it.
  const Bitboard enemies = pos.pieces(Them) & ~pos.pieces(Them, King) & targets;
  const Bitboard on7 = pawns & Rank7, others = pawns & ~Rank7;

  if (quiets) {
    // Not yet cut down to `targets`: a first step that fails to block a check must still lead to a
    // double step that does, as when e2-e3 does not help but e2-e4 blocks.
    Bitboard single = forward_shift<Us>(others) & empty;
    Bitboard twice = forward_shift<Us>(single & Rank3) & empty & targets;
    single &= targets;
    while (single) {
      const int to = pop_lsb(single);
      list.add(Move(to - Up, to));
    }
    while (twice) {
      const int to = pop_lsb(twice);
      list.add(Move(to - 2 * Up, to));
    }
  }
  if (on7) {
    Bitboard push = forward_shift<Us>(on7) & empty & targets;
    while (push) {
      const int to = pop_lsb(push);
      add_promotions(list, to - Up, to, captures, quiets);
    }
    if (captures) {
      Bitboard west = capture_west<Us>(on7) & enemies, east = capture_east<Us>(on7) & enemies;
      while (west) {
        const int to = pop_lsb(west);
        // A west capture adds 7 for White and -9 for Black, so the origin is to - Up + 1 for both:
        // d5 (35) comes from 35 - 8 + 1 = 28, e4.
        add_promotions(list, to - Up + 1, to, true, true);
      }
      while (east) {
        const int to = pop_lsb(east);
        add_promotions(list, to - Up - 1, to, true, true);
      }
    }
  }
  if (captures) {
    Bitboard west = capture_west<Us>(others) & enemies, east = capture_east<Us>(others) & enemies;
    while (west) {
      const int to = pop_lsb(west);
      list.add(Move(to - Up + 1, to));
    }
    while (east) {
      const int to = pop_lsb(east);
      list.add(Move(to - Up - 1, to));
    }
    // ep - Up is the pawn to be taken, which may itself be the checker although the capture lands
    // elsewhere.
    const int ep = pos.ep_square();
    // In check only when it takes the checker or blocks the check.
    if (ep != NoSquare && (targets & (square_bb(ep) | square_bb(ep - Up)))) {
      // Looks from the target as an enemy pawn would: the squares it attacks are those from which
      // our pawns attack it.
      Bitboard from = pawn_attacks(Them, ep) & others;
      while (from) list.add(Move(pop_lsb(from), ep, Move::EnPassant));
    }
  }
}

template <int Us>
void generate_for(const Position& pos, Generate kind, MoveList& list) {
  const bool captures = kind != Generate::Quiets;
  const bool quiets = kind != Generate::Captures;
  constexpr int Them = Us ^ 3;
  const Bitboard occupied = pos.pieces();
  const int king = pos.king_square(Us);
  const Bitboard enemies = pos.pieces(Them) & ~pos.pieces(Them, King);
  // Captures need an enemy on the square, quiet moves an empty one; with both flags only own
  // pieces and the enemy King are excluded.
  const Bitboard stage_targets = (captures ? enemies : 0) | (quiets ? ~occupied : 0);

  Bitboard targets = ~Bitboard{0};
  const Bitboard checkers = pos.checkers();
  if (checkers) {
    if (!more_than_one(checkers)) {
      const int checker = lsb(checkers);
      // A checker that leaps or stands next to the King has nothing in between, which leaves only
      // its capture.
      targets = between_bb(king, checker) | checkers;
    } else {
      // With two checkers no other piece can help, so only the King moves.
      targets = 0;
    }
  }
  if (targets) {
    pawn_moves<Us>(pos, list, captures, quiets, targets);
    for (int type = Mann; type <= Queen; ++type) {
      Bitboard pieces = pos.pieces(Us, type);
      while (pieces) {
        const int from = pop_lsb(pieces);
        Bitboard to = piece_attacks(type, from, occupied) & stage_targets & targets;
        while (to) list.add(Move(from, pop_lsb(to)));
      }
    }
  }
  // The King is not held to `targets`, since it escapes by leaving; whether its new square is
  // attacked is left to legal().
  Bitboard to = king_attacks(king) & stage_targets;
  while (to) list.add(Move(king, pop_lsb(to)));
  // A right implies that King and Rook are still at home, so only the squares between are tested
  // here; legal() tests the King's path for attacks. The long side needs three empty squares, the
  // b-file included.
  if (quiets && !checkers) {
    constexpr int Home = Us == White ? 4 : 60;
    constexpr int ShortRight = Us == White ? WhiteShort : BlackShort;
    constexpr int LongRight = Us == White ? WhiteLong : BlackLong;
    if ((pos.castling() & ShortRight) && !(occupied & (square_bb(Home + 1) | square_bb(Home + 2))))
      list.add(Move(Home, Home + 2, Move::Castling));
    if ((pos.castling() & LongRight) &&
        !(occupied & (square_bb(Home - 1) | square_bb(Home - 2) | square_bb(Home - 3))))
      list.add(Move(Home, Home - 2, Move::Castling));
  }
}

}  // namespace

void generate(const Position& pos, Generate kind, MoveList& list) {
  if (pos.side_to_move() == White) generate_for<White>(pos, kind, list);
  else generate_for<Black>(pos, kind, list);
}

void generate_legal(const Position& pos, MoveList& list) {
  // Moves already in the list are kept and not tested.
  const int start = list.size;
  generate(pos, Generate::All, list);
  const int king = pos.king_square(pos.side_to_move());
  // Blockers can be of either colour; only our own are pinned.
  const Bitboard pinned = pos.state().blockers[static_cast<std::size_t>(pos.side_to_move())] & pos.pieces(pos.side_to_move());
  int kept = start;
  for (int i = start; i < list.size; ++i) {
    const Move m = list.moves[static_cast<std::size_t>(i)].move;
    // Only the King's moves, en passant and pinned pieces can expose the King.
    if ((m.from() == king || m.kind() == Move::EnPassant || (pinned & square_bb(m.from()))) && !pos.legal(m)) continue;
    // Closes the gaps in place. `kept` never passes `i`, so no untested move is overwritten and
    // the order stays.
    list.moves[static_cast<std::size_t>(kept++)] = list.moves[static_cast<std::size_t>(i)];
  }
  list.size = kept;
}

std::uint64_t perft(Position& pos, int depth) {
  if (depth <= 0) return 1;
  MoveList list;
  generate_legal(pos, list);
  // At the last ply the number of legal moves is the number of leaves, which saves playing them.
  if (depth == 1) return static_cast<std::uint64_t>(list.size);
  std::uint64_t nodes = 0;
  for (int i = 0; i < list.size; ++i) {
    const Move m = list.moves[static_cast<std::size_t>(i)].move;
    pos.do_move(m);
    nodes += perft(pos, depth - 1);
    pos.undo_move(m);
  }
  return nodes;
}

Move parse_move(const Position& pos, const std::string& text) {
  std::string wanted = text;
  // A promotion to Mann may also be written with "n": "e7e8n" is read as "e7e8m".
  if (wanted.size() == 5 && wanted[4] == 'n') wanted[4] = 'm';
  MoveList list;
  generate_legal(pos, list);
  // Comparing texts with the legal moves also recovers the kind, which the text does not show for
  // castling and en passant; text that matches no legal move gives NoMove.
  for (int i = 0; i < list.size; ++i)
    if (move_text(list.moves[static_cast<std::size_t>(i)].move) == wanted) return list.moves[static_cast<std::size_t>(i)].move;
  return NoMove;
}

}  // namespace tarvok::strong
