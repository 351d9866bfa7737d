/*
 * Builds positions on the engine's global board for the tests and answers questions about them. A
 * test calls setup or reset_engine first; the other helpers then read whatever position the board,
 * PieceList and GameState hold at that moment. Each question about moves goes through legal_moves,
 * which generates a new list per call, so a list fetched before a move does not describe the board
 * after it. The play functions change the global position, while has_mate_in_one takes back every
 * move it tries.
 */
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cctype>

#include "control/settings.h"
#include "driver/game_loop.h"
#include "eval/piece_square.h"
#include "eval/prepare.h"
#include "movegen/generate.h"
#include "movegen/perft.h"
#include "position/attack.h"
#include "position/fen.h"
#include "position/make_move.h"
#include "position/new_game.h"
#include "position/position.h"
#include "position/random.h"

namespace tarvok::testing {

// The qualified name picks the engine's own function; without it this wrapper would call itself.
void reset_engine(unsigned int seed) { tarvok::reset_engine(seed); }

int setup(const std::string& fen) {
  reset_engine();
  const FenResult result = load_fen(fen);
  EXPECT_TRUE(result.ok) << fen << ": " << result.error;
  side_to_move = result.side_to_move;
  return result.side_to_move;
}

// "e4" gives make_square(4, 3). The name must have at least two characters.
int square(const std::string& name) { return make_square(name[0] - 'a', name[1] - '1'); }

MoveList legal_moves(int color) {
  MoveList list;
  // last is the index of the final move, not a count, so -1 is the empty list and loops run while
  // i <= last.
  list.last = -1;
  generate_moves(color, list);
  return list;
}

Move find_move(int color, const std::string& from, const std::string& to) {
  const MoveList list = legal_moves(color);
  for (int i = 0; i <= list.last; ++i)
    if (list.moves[i].from == square(from) && list.moves[i].to == square(to)) return list.moves[i];
  ADD_FAILURE() << "no legal move " << from << to;
  return Move{};
}

void play(int color, const std::string& from, const std::string& to) { make_move(color, find_move(color, from, to)); }

void play(int color, const std::string& text) {
  const MoveList list = legal_moves(color);
  for (int i = 0; i <= list.last; ++i)
    if (move_text(list.moves[i]) == text) {
      StateHistory[GameState.ply] = GameState;
      make_move(color, list.moves[i]);
      return;
    }
  ADD_FAILURE() << "no legal move " << text;
}

bool same_move(const Move& a, const Move& b) {
  return a.type == b.type && a.slot == b.slot && a.from == b.from && a.to == b.to &&
         a.captured_type == b.captured_type && a.captured_slot == b.captured_slot && a.special == b.special;
}

bool is_legal(int color, const Move& move) {
  const MoveList list = legal_moves(color);
  for (int i = 0; i <= list.last; ++i)
    if (same_move(list.moves[i], move)) return true;
  return false;
}

// Without the attack test a stalemate would count as mate too.
bool checkmated(int color) { return legal_moves(color).last < 0 && square_attacked(color, PieceList[color][0]); }

bool has_mate_in_one(int color) {
  const MoveList list = legal_moves(color);
  for (int i = 0; i <= list.last; ++i) {
    const GameStateBlock saved = GameState;
    make_move(color, list.moves[i]);
    // The answer is stored rather than returned at once, so that the move and GameState are
    // restored on the early exit as well.
    const bool mate = checkmated(OpponentOf[color]);
    unmake_move(color, list.moves[i]);
    GameState = saved;
    if (mate) return true;
  }
  return false;
}

// Text "e4 / d5" at index 3 gives "3_e4_d5": gap starts true, which separates the index, and a run
// of other characters only sets it again.
std::string case_name(std::size_t index, std::string_view text) {
  std::string name = std::to_string(index);
  bool gap = true;
  for (const char c : text) {
    if (name.size() >= 40) break;
    // The cast matters because isalnum is undefined for a negative char.
    if (std::isalnum(static_cast<unsigned char>(c))) {
      if (gap) name += '_';
      name += c;
      gap = false;
    } else {
      gap = true;
    }
  }
  return name;
}

}  // namespace tarvok::testing
