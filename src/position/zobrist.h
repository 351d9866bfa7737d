// The strong style's 64-bit position key: Zobrist numbers for every piece on
// every square, the castling rights, the en-passant file and the side to move.
// make_move updates it incrementally and keeps it per ply beside StateHistory,
// so that taking a move back (the caller restoring GameState) restores it too.
#pragma once

#include <array>
#include <cstdint>

#include "position/position.h"

namespace tarvok {

using PositionKey = std::uint64_t;

struct ZobristNumbers {
  std::array<std::array<std::array<PositionKey, BoardSize>, 7>, 3> piece{};  // [color][type][square]
  std::array<PositionKey, 16> castling{};  // by the four rights as bits
  std::array<PositionKey, 8> en_passant{};  // by the file of the pawn that has just double-stepped
  PositionKey black_to_move = 0;
};
extern const ZobristNumbers Zobrist;

// KeyHistory[p]: the key (without the side to move) of the position whose ply
// was p; KeyHistory[GameState.ply] is the current position's. Entries before
// a loaded position hold UnknownKey, which no position is given.
extern thread_local constinit std::array<PositionKey, HistorySize> KeyHistory;
inline constexpr PositionKey UnknownKey = 0;

// Whether make_move keeps the key: always, but in the classic search, which
// never reads it and is faster without it. Per thread, like the position.
extern thread_local constinit bool position_key_kept;

// Leaves the key alone while it lives (the classic search and perft, which
// restore the position before they return).
class KeyPause {
 public:
  KeyPause() : was_(position_key_kept) { position_key_kept = false; }
  ~KeyPause() { position_key_kept = was_; }
  KeyPause(const KeyPause&) = delete;
  KeyPause& operator=(const KeyPause&) = delete;

 private:
  bool was_;
};

// The castling and en-passant part of the key for the rights and the
// en-passant square of `state`.
inline PositionKey state_key(const GameStateBlock& state) {
  const int rights = state.castle_short[White] | state.castle_short[Black] << 1 | state.castle_long[White] << 2 |
                     state.castle_long[Black] << 3;
  PositionKey key = Zobrist.castling[static_cast<unsigned>(rights) & 15];
  // Set-up stores 0 for "no pawn has just double-stepped": no such pawn stands on a1.
  if (state.ep_square > 0) key ^= Zobrist.en_passant[state.ep_square & 7];
  return key;
}

// The key of the current position computed from scratch (without the side to move).
PositionKey key_from_scratch();

// Writes the current position's key from scratch; for set-up and for anything
// that writes the board directly.
void refresh_position_key();

// The key of the current position with `side` to move.
inline PositionKey position_key(int side) {
  const int ply = GameState.ply;
  const PositionKey key = ply < HistorySize ? KeyHistory[ply] : key_from_scratch();
  return side == Black ? key ^ Zobrist.black_to_move : key;
}

}  // namespace tarvok
