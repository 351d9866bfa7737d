/*
 * Draws the hash random numbers, sums them into HashA and HashB, and sets up the starting
 * position. init_hash_tables has to run before new_game, whose keys are sums over those tables.
 * With a fixed seed other than 0 the draws repeat from run to run; otherwise the clock seeds them.
 */
#include "position/new_game.h"

#include <ctime>

#include "control/settings.h"
#include "position/piece_values.h"
#include "position/position.h"
#include "position/random.h"
#include "position/zobrist.h"

namespace tarvok {

std::array<std::array<int, 128>, 16> HashRandomA{};
std::array<std::array<int, 128>, 16> HashRandomB{};

namespace {

void fill_random_table(std::array<std::array<int, 128>, 16>& table) {
  // The draws run in a fixed order and off-board squares take none, so one draw more or less would
  // shift every later number, HashRandomB included.
  for (int block = 0; block <= 13; ++block)
    for (int square = 0; square < BoardSize; ++square)
      if (on_board(square)) table[block][square] = engine_rand() % 32768;
}

int key_sum(const std::array<std::array<int, 128>, 16>& table) {
  long long sum = 0;
  for (int square = 0; square < BoardSize; ++square) {
    if (!on_board(square)) continue;
    const SquareRecord& record = Board[square];
    int block = record.type == Empty ? 0 : record.type + BlockOffset[record.color];
    sum += table[block][square];
  }
  // Empty squares count too, so 64 numbers of up to 32767 can reach 2097088, which is above
  // HashModulus.
  return static_cast<int>(sum % HashModulus);
}

// Back rank from a to h, and the slot each piece occupies.
constexpr std::array<int, 8> BackRank{Rook, Mann, Bishop, Queen, King, Bishop, Mann, Rook};
constexpr std::array<int, 8> BackRankSlot{2, 6, 4, 1, 0, 5, 7, 3};

}  // namespace

void init_hash_tables() {
  unsigned int seed = fixed_seed() != 0 ? fixed_seed() : static_cast<unsigned int>(std::time(nullptr));
  engine_srand(seed);
  fill_random_table(HashRandomA);
  fill_random_table(HashRandomB);
}

void compute_hash_keys() {
  GameState.HashA = key_sum(HashRandomA);
  GameState.HashB = key_sum(HashRandomB);
}

void new_game() {
  EmptySquare = {0, -1, 0};
  no_move.from = -1;
  no_move.to = -1;
  GameState.HashA = 0;
  GameState.HashB = 0;
  Board.fill(EmptySquare);
  // All sixteen slots of each colour are written below, so PieceList needs no clearing first.
  for (int color : {White, Black}) {
    int back = color == White ? 0 : 7;
    int pawns = color == White ? 1 : 6;
    for (int file = 0; file < 8; ++file) {
      int square = make_square(file, back);
      Board[square] = {BackRank[file], BackRankSlot[file], color};
      PieceList[color][BackRankSlot[file]] = square;
      square = make_square(file, pawns);
      Board[square] = {Pawn, 8 + file, color};
      PieceList[color][8 + file] = square;
      PawnsPerFile[color][file] = 1;
    }
    GameState.material[color] = 3900;
    GameState.castle_short[color] = 1;
    GameState.castle_long[color] = 1;
  }
  GameState.last_irreversible = 1;
  GameState.ep_square = 0;
  // A new game in the same process starts like the first one.
  GameState.ply = 0;
  PieceValue = OpeningPieceValue;
  compute_hash_keys();
  refresh_position_key();
}

}  // namespace tarvok
