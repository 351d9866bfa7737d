/*
 * Builds the Zobrist numbers during compilation and computes the current position's key from the
 * board. The full computation starts from the castling and en-passant part, then XORs in one
 * number per piece. Its result goes into KeyHistory at the current ply, where position_key reads
 * it.
 */
#include "position/zobrist.h"

namespace tarvok {

namespace {

// Fixed numbers, the same in every run, so that keys (and the strong search's
// node counts) are reproducible.
constexpr PositionKey split_mix(PositionKey& state) {
  // The odd increment and the reversible mixing steps mean that no value repeats within 2^64
  // draws.
  state += 0x9e3779b97f4a7c15ULL;
  PositionKey z = state;
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

constexpr ZobristNumbers make_numbers() {
  ZobristNumbers numbers{};
  PositionKey state = 0x4b6e6967686d6174ULL;
  for (auto& color : numbers.piece)
    for (auto& type : color)
      for (PositionKey& square : type) square = split_mix(state);
  for (PositionKey& n : numbers.castling) n = split_mix(state);
  // Cleared after its draw, so having no rights adds nothing to the key and the later numbers keep
  // their place in the sequence.
  numbers.castling[0] = 0;
  for (PositionKey& n : numbers.en_passant) n = split_mix(state);
  numbers.black_to_move = split_mix(state);
  return numbers;
}

}  // namespace

constinit const ZobristNumbers Zobrist = make_numbers();
thread_local constinit std::array<PositionKey, HistorySize> KeyHistory{};
thread_local constinit bool position_key_kept = true;

PositionKey key_from_scratch() {
  PositionKey key = state_key(GameState);
  for (int square = 0; square < BoardSize; ++square) {
    const SquareRecord& record = Board[square];
    if (on_board(square) && record.type != Empty) key ^= Zobrist.piece[record.color][record.type][square];
  }
  return key;
}

void refresh_position_key() {
  // A ply outside the array is skipped; from HistorySize on, position_key computes the key itself.
  if (GameState.ply >= 0 && GameState.ply < HistorySize) KeyHistory[GameState.ply] = key_from_scratch();
}

}  // namespace tarvok
