#include "position/make_move.h"

#include "position/new_game.h"
#include "position/piece_values.h"
#include "position/position.h"
#include "position/zobrist.h"

namespace tarvok {

namespace {
constexpr std::array<int, 3> PawnForkBonus{0, 10, 50};
constexpr int CastlingBonus = 20;
// The corner squares whose Rooks carry the castling rights: a1, h1, a8, h8.
constexpr std::array<int, 3> LongCorner{-1, 0, 112};
constexpr std::array<int, 3> ShortCorner{-1, 7, 119};

inline void add_to_keys(int block, int square, int sign) {
  GameState.HashA += sign * HashRandomA[block][square];
  GameState.HashB += sign * HashRandomB[block][square];
}

inline int reduce_key(int key) {
  while (key < 0) key += HashModulus;
  return key % HashModulus;
}
// The 64-bit key after `move` (GameState already updated, `arrived` the type
// now on the destination): the old rights and en-passant file out, the pieces'
// changes, the new rights in.
PositionKey next_key(int c, const Move& move, PositionKey old_state, int arrived) {
  const int ply = GameState.ply;
  if (ply - 1 >= HistorySize) return key_from_scratch();
  const int o = OpponentOf[c];
  PositionKey key = KeyHistory[ply - 1] ^ old_state ^ state_key(GameState);
  key ^= Zobrist.piece[c][move.type][move.from] ^ Zobrist.piece[c][arrived][move.to];
  if (move.special == -1) {
    key ^= Zobrist.piece[o][Pawn][move.to - ForwardStep[c]];  // the pawn taken en passant
  } else if (move.captured_type > 0) {
    key ^= Zobrist.piece[o][move.captured_type][move.to];
  }
  if (move.type == King && (move.to - move.from == 2 || move.from - move.to == 2)) {
    const int rook_from = move.from < move.to ? move.to + 1 : move.to - 2;
    const int rook_to = move.from < move.to ? move.from + 1 : move.from - 1;
    key ^= Zobrist.piece[c][Rook][rook_from] ^ Zobrist.piece[c][Rook][rook_to];
  }
  return key;
}

}  // namespace

void make_move(int c, const Move& move) {
  GameStateBlock& g = GameState;
  const int o = OpponentOf[c];
  const int t = move.type;
  const int from = move.from;
  const int to = move.to;

  // The rights and the en-passant square before the move, for the 64-bit key.
  const PositionKey old_state = position_key_kept ? state_key(g) : 0;
  g.ply += 1;
  g.material[o] -= PieceValue[Board[to].type];
  Board[to] = Board[from];
  Board[from] = EmptySquare;
  g.positional[c] += PieceSquare[c][t][to] - PieceSquare[c][t][from];

  const int block = t + BlockOffset[c];
  add_to_keys(block, to, +1);
  add_to_keys(0, from, +1);
  add_to_keys(block, from, -1);

  if (move.captured_type > 0) {
    const int captured_block = move.captured_type + BlockOffset[o];
    g.positional[o] -= PieceSquare[o][move.captured_type][to];
    add_to_keys(captured_block, to, -1);
    PieceList[o][move.captured_slot] = -1;
    if (move.captured_type == Pawn) PawnsPerFile[o][to & 7] -= 1;
    if (t == Pawn) {
      PawnsPerFile[c][to & 7] += 1;
      PawnsPerFile[c][from & 7] -= 1;
    }
  } else {
    add_to_keys(0, to, -1);
  }

  PieceList[c][move.slot] = to;

  if (move.special == -1) {
    Board[g.ep_square] = EmptySquare;
    g.material[o] -= 100;
    PieceList[o][move.captured_slot] = -1;
  }
  g.ep_square = -1;

  if (t == King) {
    if (to - from == 2 || from - to == 2) {
      const int rook_from = from < to ? to + 1 : to - 2;
      const int rook_to = from < to ? from + 1 : from - 1;
      Board[rook_to] = Board[rook_from];
      Board[rook_from] = EmptySquare;
      PieceList[c][Board[rook_to].slot] = rook_to;
      g.positional[c] += CastlingBonus;
    }
    g.castle_short[c] = 0;
    g.castle_long[c] = 0;
  } else {
    if (t == Pawn) {
      if (move.special > 0) {
        PawnsPerFile[c][to & 7] -= 1;
        Board[to].type = move.special;
        g.material[c] += PieceValue[move.special] - 100;
        add_to_keys(Pawn + BlockOffset[c], to, -1);
        add_to_keys(move.special + BlockOffset[c], to, +1);
      }
      if (to - from == 32 || from - to == 32) g.ep_square = to;
      const int ahead = to + ForwardStep[c];
      int forks = 0;
      for (int square : {ahead - 1, ahead + 1})
        if (on_board(square) && Board[square].color == o && Board[square].type > Pawn) ++forks;
      g.positional[c] += PawnForkBonus[forks];
      g.last_irreversible = g.ply;
    }
    if (t == Rook) {
      // Only the Rook leaving its corner gives up a right; another Rook
      // moving along or off the a- or h-file keeps it.
      if (from == LongCorner[c]) g.castle_long[c] = 0;
      if (from == ShortCorner[c]) g.castle_short[c] = 0;
    }
  }

  if (move.captured_type != 0) {
    g.last_irreversible = g.ply;
    if (to == LongCorner[Black]) g.castle_long[Black] = 0;
    if (to == ShortCorner[Black]) g.castle_short[Black] = 0;
    if (to == LongCorner[White]) g.castle_long[White] = 0;
    if (to == ShortCorner[White]) g.castle_short[White] = 0;
  }

  g.HashA = reduce_key(g.HashA);
  g.HashB = reduce_key(g.HashB);
  // The history holds HistorySize plies; callers keep the game and the search below it.
  if (g.ply < HistorySize) {
    StateHistory[g.ply] = g;
    if (position_key_kept) KeyHistory[g.ply] = next_key(c, move, old_state, Board[to].type);
  }
}

}  // namespace tarvok
