/*
 * Scores the current position from one side's view: material difference plus terms picked by
 * game_phase. The helpers add their terms straight into GameState.positional, so evaluate changes
 * shared state, and a second call on the same state would count them again. Phase 3 leaves those
 * terms out and scores the chase of the enemy king instead.
 */
#include "eval/evaluate.h"

#include "eval/prepare.h"
#include "position/attack.h"
#include "position/position.h"
#include "position/random.h"

namespace tarvok {

namespace {

void add_bishop_alignment(int c) {
  const int o = OpponentOf[c];
  int count = 0;
  for (int slot : {4, 5}) {
    const int bishop = PieceList[c][slot];
    if (bishop < 0) continue;
    for (int target = 0; target < 4; ++target) {
      // A captured target looks at the Bishop's own square, whose entry is empty.
      const int square = PieceList[o][target] >= 0 ? PieceList[o][target] : bishop;
      // Only the offset between the squares is tested, so pieces standing in between do not
      // matter.
      count += (direction(bishop - square).mask >> Bishop) & 1;
    }
  }
  GameState.positional[c] += 5 * count;
}

// The two deductions add up: a file without pawns costs 50, one lacking pawns of just one colour
// costs 10.
void add_king_file(int c) {
  const int file = PieceList[c][0] & 7;
  const int own = PawnsPerFile[c][file];
  const int opp = PawnsPerFile[OpponentOf[c]][file];
  if (own == 0 && opp == 0) {
    GameState.positional[c] -= 10;
    GameState.positional[c] -= 40;
  } else if (own == 0 || opp == 0) {
    GameState.positional[c] -= 10;
  }
}

inline int own_pawn(int square, int c) { return Board[square].type == Pawn && Board[square].color == c; }

void add_pawn_shield(int c) {
  const int king = PieceList[c][0];
  const int f = ForwardStep[c];
  int shield = 0;
  for (int q = king - 1; q <= king + 1; ++q) {
    // A king on an edge file has a neighbour off the board, which must be skipped before Board is
    // read.
    if (!on_board(q)) continue;
    if (on_board(q + f)) shield += 4 * own_pawn(q + f, c);
    if (on_board(q + 2 * f)) shield += 2 * own_pawn(q + 2 * f, c);
  }
  GameState.positional[c] += shield;
}

void add_pawn_structure(int c) {
  // Doubled pawns cost 5 each on every file with more than one; a pawn on the
  // b- to g-file with no own pawn on either neighbouring file costs 20.
  const auto& pawns = PawnsPerFile[c];
  unsigned occupied = 0;
  for (int file = 0; file < 8; ++file) occupied |= static_cast<unsigned>(pawns[file] > 0) << file;
  // A file survives when neither shifted copy covers it. Pawns on a and c give 101 in binary, and
  // the mask 0x7E then drops a, leaving c.
  const unsigned isolated = occupied & ~(occupied << 1) & ~(occupied >> 1) & 0x7Eu;
  int penalty = 0;
  for (int file = 0; file < 8; ++file) {
    const int n = pawns[file];
    // Both penalties count per pawn: two isolated pawns on one file cost 10 + 40 = 50.
    penalty += (n > 1 ? 5 * n : 0) + (((isolated >> file) & 1u) ? 20 * n : 0);
  }
  GameState.positional[c] -= penalty;
}

}  // namespace

// Earlier states are matched by HashA alone.
int repetition_count() {
  const int key = GameState.HashA;
  return count_repetitions([key](const GameStateBlock& earlier) { return earlier.HashA == key; });
}

// Grows as the enemy king nears an edge and the own king nears it: an enemy king on e4 is 3 from
// the edge, giving 80 - 30 = 50 less 5 per step of distance.
int king_chase_score(int s) {
  const int e = PieceList[OpponentOf[s]][0];
  const int k = PieceList[s][0];
  const int file = e & 15;
  const int rank = e >> 4;
  int edge = file;
  if (rank < edge) edge = rank;
  if (7 - file < edge) edge = 7 - file;
  if (7 - rank < edge) edge = 7 - rank;
  return 80 - 10 * edge - 5 * king_distance(e, k);
}

int evaluate(int s) {
  const int o = OpponentOf[s];
  const int m = GameState.material[s] - GameState.material[o];
  if (game_phase <= 1) {
    add_bishop_alignment(White);
    add_bishop_alignment(Black);
  }
  if (game_phase == 1) {
    add_king_file(White);
    add_king_file(Black);
  }
  if (game_phase <= 1) {
    add_pawn_shield(White);
    add_pawn_shield(Black);
  }
  if (game_phase <= 2) {
    add_pawn_structure(White);
    add_pawn_structure(Black);
  }
  int score;
  if (game_phase == 3) {
    score = m + king_chase_score(s);
  } else {
    // The random term stays below 5 in size, so equal positions may score slightly differently.
    score = m + (GameState.positional[s] - GameState.positional[o]) + engine_rand() % 5;
  }
  // Repetition overrides whatever was computed above; the cheap ply test spares the count when it
  // fails.
  if (GameState.ply >= GameState.last_irreversible && repetition_count() > 2) score = 0;
  return score;
}

}  // namespace tarvok
