// Hash random numbers and the set-up of a new game.
#pragma once

#include <array>

namespace tarvok {

// Block of a square's content: 0 empty, PieceType for White, PieceType + 6 for Black.
inline constexpr std::array<int, 3> BlockOffset{0, 0, 6};

extern std::array<std::array<int, 128>, 16> HashRandomA;
extern std::array<std::array<int, 128>, 16> HashRandomB;

// Seeds the random numbers from the clock (or the fixed test seed) and draws
// both tables of hash random numbers.
void init_hash_tables();

// Puts the Knightmate starting position on the board and computes both keys.
void new_game();

// Both keys from scratch: the sum over the 64 squares of the numbers for their contents.
void compute_hash_keys();

}  // namespace tarvok
