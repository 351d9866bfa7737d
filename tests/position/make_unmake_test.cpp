// make_move and unmake_move: what a move changes, and that taking it back
// (with the GameState copy-back) restores every record exactly.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "eval/piece_square.h"
#include "movegen/generate.h"
#include "movegen/perft.h"
#include "position/consistency.h"
#include "position/make_move.h"
#include "position/new_game.h"
#include "position/position.h"
#include "support/test_support.h"

namespace tarvok {
namespace {

using testing::setup;

using RandomTable = std::array<std::array<int, 128>, 16>;

// The generated move with this coordinate text (promotion letters q r b m).
Move find_move(int color, const std::string& text) {
  MoveList list;
  list.last = -1;
  generate_moves(color, list);
  for (int i = 0; i <= list.last; ++i)
    if (move_text(list.moves[i]) == text) return list.moves[i];
  ADD_FAILURE() << "no legal move " << text;
  return Move{0, 0, -1, -1, 0, -1, 0, 0};
}

int block_of(const SquareRecord& r) { return r.type == Empty ? 0 : r.type + (r.color == Black ? 6 : 0); }

// A key from scratch, summed over the 64 squares of the board.
int board_key(const RandomTable& table) {
  long long sum = 0;
  for (int square = 0; square < 128; ++square)
    if (on_board(square)) sum += table[block_of(Board[square])][square];
  return static_cast<int>(sum % HashModulus);
}

int wrap_key(long long key) {
  key %= HashModulus;
  return static_cast<int>(key < 0 ? key + HashModulus : key);
}

// Material as recounted from the board: the set-up offset of 10 plus the current values, the King not counted.
int recount_material(int color) {
  int sum = 10;
  for (int square = 0; square < 128; ++square)
    if (on_board(square) && Board[square].color == color && Board[square].type != King)
      sum += PieceValue[Board[square].type];
  return sum;
}

// Plays one move and keeps what is needed to take it back.
struct PlayedMove {
  int color;
  Move move;
  PositionSnapshot before;
  GameStateBlock saved;

  PlayedMove(int c, const Move& m) : color(c), move(m), before(take_snapshot()) {
    saved = GameState;
    make_move(color, move);
  }
  PlayedMove(int c, const std::string& text) : PlayedMove(c, find_move(c, text)) {}

  // Takes the move back and checks that every record is as before.
  void take_back_and_compare() const {
    unmake_move(color, move);
    GameState = saved;
    EXPECT_TRUE(take_snapshot() == before) << "taking back " << move_text(move) << " did not restore the position";
  }
};

// ---------------------------------------------------------------------------
// Bit-for-bit restore over whole move trees.

struct TreeCase {
  const char* fen;
  int depth;
};

class MakeUnmakeTree : public ::testing::TestWithParam<TreeCase> {
 protected:
  int nodes = 0;

  // Every move of `color`, `depth` plies deep: after make_move the records agree,
  // the material recount holds, StateHistory[ply] is GameState and the keys are in
  // range (and exact except for castling and en passant); after the take-back
  // the snapshot is identical.
  bool walk(int color, int depth, const std::string& path) {
    MoveList list;
    list.last = -1;
    generate_moves(color, list);
    for (int i = 0; i <= list.last; ++i) {
      const Move m = list.moves[i];
      const std::string here = path + " " + move_text(m);
      const PositionSnapshot before = take_snapshot();
      const GameStateBlock saved = GameState;
      const int board_a = board_key(HashRandomA);
      const int board_b = board_key(HashRandomB);
      make_move(color, m);
      ++nodes;
      const std::string problem = check_position_consistency();
      if (!problem.empty()) {
        ADD_FAILURE() << here << ": " << problem;
        return false;
      }
      if (!(StateHistory[GameState.ply] == GameState)) {
        ADD_FAILURE() << here << ": StateHistory[ply] differs from GameState";
        return false;
      }
      if (GameState.ply != saved.ply + 1) {
        ADD_FAILURE() << here << ": ply not advanced by one";
        return false;
      }
      // captures and pawn moves are irreversible, everything else keeps the mark
      const int irreversible = m.type == Pawn || m.captured_type != 0 ? GameState.ply : saved.last_irreversible;
      if (GameState.last_irreversible != irreversible) {
        ADD_FAILURE() << here << ": last_irreversible " << GameState.last_irreversible << ", expected " << irreversible;
        return false;
      }
      for (int c : {White, Black})
        if (GameState.material[c] != recount_material(c)) {
          ADD_FAILURE() << here << ": material of colour " << c << " is " << GameState.material[c] << ", recount "
                        << recount_material(c);
          return false;
        }
      const bool castling = m.type == King && (m.to - m.from == 2 || m.from - m.to == 2);
      // Apart from those two the keys change exactly as the board's keys do.
      if (!castling && m.special != -1 &&
          (GameState.HashA != wrap_key(static_cast<long long>(saved.HashA) + board_key(HashRandomA) - board_a) ||
           GameState.HashB != wrap_key(static_cast<long long>(saved.HashB) + board_key(HashRandomB) - board_b))) {
        ADD_FAILURE() << here << ": keys did not change as the board's keys";
        return false;
      }
      if (depth > 1 && !walk(OpponentOf[color], depth - 1, here)) return false;
      unmake_move(color, m);
      GameState = saved;
      if (!(take_snapshot() == before)) {
        ADD_FAILURE() << here << ": take-back did not restore the position";
        return false;
      }
    }
    return true;
  }
};

TEST_P(MakeUnmakeTree, EveryMoveIsTakenBackExactly) {
  SCOPED_TRACE(GetParam().fen);
  const int side = setup(GetParam().fen);
  PieceSquare = PieceSquareBase;  // non-zero piece-square sums
  walk(side, GetParam().depth, "");
  EXPECT_GT(nodes, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Positions, MakeUnmakeTree,
    ::testing::Values(
        TreeCase{"rmbqkbmr/pppppppp/8/8/8/8/PPPPPPPP/RMBQKBMR w KQkq - 0 1", 3},
        // promotions with and without capture for both sides, castling both ways, en passant for White
        TreeCase{"r3k2r/1P4p1/8/3Pp3/4pP2/8/1p4P1/R3K2R w KQkq e6 0 1", 3},
        // Black takes en passant after c2-c4 and after e2-e4
        TreeCase{"r3k2r/8/8/8/3p1p2/8/2P1P3/R3K2R w KQkq - 0 1", 3},
        // open middle game with every piece kind
        TreeCase{"r1b1k2r/pp1m1ppp/2p1pm2/q2p4/1b1P4/2MBPM2/PPQ2PPP/R1B1K2R w KQkq - 0 1", 2},
        TreeCase{"4k3/1P4P1/8/8/8/8/1p4p1/R3K2R b KQ - 0 1", 3}),
    [](const auto& info) { return testing::case_name(info.index, "depth " + std::to_string(info.param.depth) + " " + info.param.fen); });

// ---------------------------------------------------------------------------
// The effects of single moves.

TEST(MakeMove, DoubleStepFromTheStart) {
  testing::reset_engine();
  PieceSquare = PieceSquareBase;
  const GameStateBlock g0 = GameState;
  const PlayedMove e4(White, "e2e4");
  const GameStateBlock& g = GameState;
  EXPECT_EQ(g.ep_square, 52);  // the pawn's own square, not e3
  EXPECT_EQ(g.ply, 1);
  EXPECT_EQ(g.last_irreversible, 1);
  EXPECT_EQ(g.castle_short, g0.castle_short);
  EXPECT_EQ(g.castle_long, g0.castle_long);
  EXPECT_EQ(g.material, g0.material);
  // the pawn's table difference (e4 10, e2 0) and no fork bonus
  EXPECT_EQ(g.positional[White], g0.positional[White] + 10);
  EXPECT_EQ(g.positional[Black], g0.positional[Black]);
  // only e2 and e4 change in the keys
  EXPECT_EQ(g.HashA, wrap_key(static_cast<long long>(g0.HashA) + HashRandomA[1][52] - HashRandomA[0][52] +
                              HashRandomA[0][20] - HashRandomA[1][20]));
  EXPECT_EQ(g.HashB, wrap_key(static_cast<long long>(g0.HashB) + HashRandomB[1][52] - HashRandomB[0][52] +
                              HashRandomB[0][20] - HashRandomB[1][20]));
  EXPECT_TRUE(StateHistory[1] == GameState);
  EXPECT_TRUE((Board[52] == SquareRecord{Pawn, 12, White}));
  EXPECT_TRUE((Board[20] == SquareRecord{0, -1, 0}));
  EXPECT_EQ(PieceList[White][12], 52);
  e4.take_back_and_compare();
}

TEST(MakeMove, QuietPieceMoveIsReversibleAndClearsTheEnPassantSquare) {
  setup("rmbqkbmr/pppppppp/8/8/4P3/8/PPPP1PPP/RMBQKBMR b KQkq e3 0 1");
  ASSERT_EQ(GameState.ep_square, 52);
  const int last_irreversible = GameState.last_irreversible;
  const PlayedMove leap(Black, "e8f6");
  EXPECT_EQ(GameState.ep_square, -1);
  EXPECT_EQ(GameState.last_irreversible, last_irreversible);
  EXPECT_EQ(GameState.castle_short[Black], 0);
  EXPECT_EQ(GameState.castle_long[Black], 0);
  EXPECT_EQ(GameState.castle_short[White], 1);
  EXPECT_EQ(GameState.castle_long[White], 1);
  leap.take_back_and_compare();
}

struct CastlingCase {
  int color;
  const char* move;
  int king_from, king_to, rook_from, rook_to;
};

class MakeMoveCastling : public ::testing::TestWithParam<CastlingCase> {};

TEST_P(MakeMoveCastling, MovesTheRookAndScoresOnlyTheKingInTheKeys) {
  const CastlingCase& k = GetParam();
  SCOPED_TRACE(k.move);
  setup(k.color == White ? "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1" : "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1");
  PieceSquare = PieceSquareBase;
  const int c = k.color;
  const int o = OpponentOf[c];
  const int rook_slot = Board[k.rook_from].slot;
  const GameStateBlock g0 = GameState;
  const PlayedMove castle(c, k.move);
  const GameStateBlock& g = GameState;

  EXPECT_TRUE((Board[k.king_to] == SquareRecord{King, 0, c}));
  EXPECT_TRUE((Board[k.rook_to] == SquareRecord{Rook, rook_slot, c}));
  EXPECT_TRUE((Board[k.king_from] == SquareRecord{0, -1, 0}));
  EXPECT_TRUE((Board[k.rook_from] == SquareRecord{0, -1, 0}));
  EXPECT_EQ(PieceList[c][0], k.king_to);
  EXPECT_EQ(PieceList[c][rook_slot], k.rook_to);
  EXPECT_EQ(check_position_consistency(), "");

  EXPECT_EQ(g.positional[c], g0.positional[c] + 20 + PieceSquare[c][King][k.king_to] - PieceSquare[c][King][k.king_from]);
  EXPECT_EQ(g.positional[o], g0.positional[o]);
  EXPECT_EQ(g.castle_short[c], 0);
  EXPECT_EQ(g.castle_long[c], 0);
  EXPECT_EQ(g.castle_short[o], 1);
  EXPECT_EQ(g.castle_long[o], 1);
  EXPECT_EQ(g.last_irreversible, g0.last_irreversible);
  EXPECT_EQ(g.ep_square, -1);
  const int kb = King + (c == Black ? 6 : 0);
  EXPECT_EQ(g.HashA, wrap_key(static_cast<long long>(g0.HashA) + HashRandomA[kb][k.king_to] - HashRandomA[0][k.king_to] +
                              HashRandomA[0][k.king_from] - HashRandomA[kb][k.king_from]));
  EXPECT_EQ(g.HashB, wrap_key(static_cast<long long>(g0.HashB) + HashRandomB[kb][k.king_to] - HashRandomB[0][k.king_to] +
                              HashRandomB[0][k.king_from] - HashRandomB[kb][k.king_from]));
  castle.take_back_and_compare();
}

INSTANTIATE_TEST_SUITE_P(BothWaysBothColours, MakeMoveCastling,
                         ::testing::Values(CastlingCase{White, "e1g1", 4, 6, 7, 5}, CastlingCase{White, "e1c1", 4, 2, 0, 3},
                                           CastlingCase{Black, "e8g8", 116, 118, 119, 117},
                                           CastlingCase{Black, "e8c8", 116, 114, 112, 115}),
    [](const auto& info) { return testing::case_name(info.index, info.param.move); });

struct RightsCase {
  const char* fen;
  const char* move;
  std::array<int, 4> rights_after;  // White short, White long, Black short, Black long
};

class MakeMoveRights : public ::testing::TestWithParam<RightsCase> {};

// All four rights are switched on by hand once the move is chosen, whatever the
// pieces, to see which ones the move clears. (The generator takes a set right
// for King and Rook at home, so it must not see these made-up rights.)
TEST_P(MakeMoveRights, ClearedByKingRookAndCornerCaptures) {
  SCOPED_TRACE(std::string(GetParam().fen) + " " + GetParam().move);
  const int side = setup(GetParam().fen);
  const Move move = find_move(side, GetParam().move);
  GameState.castle_short = {0, 1, 1};
  GameState.castle_long = {0, 1, 1};
  const PlayedMove played(side, move);
  const std::array<int, 4> rights{GameState.castle_short[White], GameState.castle_long[White], GameState.castle_short[Black],
                                  GameState.castle_long[Black]};
  EXPECT_EQ(rights, GetParam().rights_after);
  EXPECT_EQ(GameState.castle_short[0], 0);
  EXPECT_EQ(GameState.castle_long[0], 0);
  played.take_back_and_compare();
}

INSTANTIATE_TEST_SUITE_P(
    Moves, MakeMoveRights,
    ::testing::Values(
        RightsCase{"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", "a1a4", {1, 0, 1, 1}},   // the corner Rook a1
        RightsCase{"4k3/8/8/8/8/8/8/4K2R w - - 0 1", "h1f1", {0, 1, 1, 1}},   // the corner Rook h1
        RightsCase{"r3k3/8/8/8/8/8/8/4K3 b - - 0 1", "a8a5", {1, 1, 1, 0}},   // the corner Rook a8
        RightsCase{"4k2r/8/8/8/8/8/8/4K3 b - - 0 1", "h8h2", {1, 1, 0, 1}},   // the corner Rook h8
        RightsCase{"4k3/8/8/R7/8/8/8/4K3 w - - 0 1", "a5a6", {1, 1, 1, 1}},   // another a-file square
        RightsCase{"4k3/8/8/8/8/7R/8/4K3 w - - 0 1", "h3h4", {1, 1, 1, 1}},   // another h-file square
        RightsCase{"4k3/8/8/8/8/7R/8/4K3 w - - 0 1", "h3c3", {1, 1, 1, 1}},   // leaving the file
        RightsCase{"4k3/8/8/8/8/8/8/3RK3 w - - 0 1", "d1d5", {1, 1, 1, 1}},   // other files clear nothing
        RightsCase{"4k3/8/8/8/r7/8/8/4K3 b - - 0 1", "a4a3", {1, 1, 1, 1}},
        RightsCase{"4k3/8/7r/8/8/8/8/4K3 b - - 0 1", "h6h5", {1, 1, 1, 1}},
        RightsCase{"4k3/8/8/8/8/8/4K3/R6r b - - 0 1", "h1h8", {1, 1, 1, 1}},  // Black's Rook leaving White's corner
        RightsCase{"4k3/8/8/8/8/8/8/4K3 w - - 0 1", "e1f3", {0, 0, 1, 1}},    // any King leap
        RightsCase{"4k3/8/8/8/3K4/8/8/8 w - - 0 1", "d4e6", {0, 0, 1, 1}},    // also away from home
        RightsCase{"4k3/8/8/8/8/8/8/4K3 b - - 0 1", "e8d6", {1, 1, 0, 0}},
        RightsCase{"4k2r/8/8/8/8/8/1B6/4K3 w - - 0 1", "b2h8", {1, 1, 0, 1}},  // Bishop takes on h8
        RightsCase{"4k2b/8/8/8/8/8/1B6/4K3 w - - 0 1", "b2h8", {1, 1, 0, 1}},  // whatever it takes there
        RightsCase{"4k3/8/8/8/8/8/1B6/4K3 w - - 0 1", "b2h8", {1, 1, 1, 1}},   // a quiet move to the corner clears nothing
        RightsCase{"4k3/8/8/8/q7/8/8/R3K3 b - - 0 1", "a4a1", {1, 0, 1, 1}},   // Queen takes on a1
        RightsCase{"4k3/8/8/8/8/8/6M1/4K2b w - - 0 1", "g2h1", {0, 1, 1, 1}},  // a Mann takes on h1
        RightsCase{"r3k3/1P6/8/8/8/8/8/4K3 w - - 0 1", "b7a8q", {1, 1, 1, 0}}, // a pawn takes on a8 and promotes
        RightsCase{"r3k3/8/8/8/8/8/8/R3K3 w - - 0 1", "a1a8", {1, 0, 1, 0}},   // Rook from a1 takes on a8
        RightsCase{"4k3/8/8/8/8/4K3/8/r6R b - - 0 1", "a1h1", {0, 1, 1, 1}}),
    [](const auto& info) { return testing::case_name(info.index, info.param.move); });  // Rook from a1 takes on h1

struct ForkCase {
  const char* fen;
  const char* move;
  int bonus;
};

class MakeMoveFork : public ::testing::TestWithParam<ForkCase> {};

// With an all-zero working table the mover's positional change is the bonus alone.
TEST_P(MakeMoveFork, BonusCountsEnemyPiecesOnTheForwardDiagonals) {
  SCOPED_TRACE(std::string(GetParam().fen) + " " + GetParam().move);
  const int side = setup(GetParam().fen);
  const GameStateBlock g0 = GameState;
  const PlayedMove played(side, GetParam().move);
  EXPECT_EQ(GameState.positional[side] - g0.positional[side], GetParam().bonus);
  EXPECT_EQ(GameState.positional[OpponentOf[side]], g0.positional[OpponentOf[side]]);
  EXPECT_EQ(GameState.last_irreversible, GameState.ply);
  played.take_back_and_compare();
}

INSTANTIATE_TEST_SUITE_P(
    Moves, MakeMoveFork,
    ::testing::Values(ForkCase{"4k3/8/3m1b2/8/4P3/8/8/4K3 w - - 0 1", "e4e5", 50},   // Mann and Bishop
                      ForkCase{"8/8/3k1r2/8/4P3/8/8/4K3 w - - 0 1", "e4e5", 50},    // the King counts
                      ForkCase{"4k3/8/3q4/8/4P3/8/8/4K3 w - - 0 1", "e4e5", 10},    // one piece
                      ForkCase{"4k3/8/3p1p2/8/4P3/8/8/4K3 w - - 0 1", "e4e5", 0},   // enemy pawns count for nothing
                      ForkCase{"4k3/8/3p1r2/8/4P3/8/8/4K3 w - - 0 1", "e4e5", 10},  // pawn and Rook
                      ForkCase{"4k3/8/3R1B2/8/4P3/8/8/4K3 w - - 0 1", "e4e5", 0},   // own pieces
                      ForkCase{"4k3/8/8/4P3/8/8/8/4K3 w - - 0 1", "e5e6", 0},       // nothing there
                      ForkCase{"4k3/1r6/8/P7/8/8/8/4K3 w - - 0 1", "a5a6", 10},     // a-file: only b7 looked at
                      ForkCase{"r3k3/6r1/8/7P/8/8/8/4K3 w - - 0 1", "h5h6", 10},    // h-file: only g7 looked at
                      ForkCase{"4k3/8/8/3b1m2/8/8/4P3/4K3 w - - 0 1", "e2e4", 50},  // after a double step
                      ForkCase{"4k3/8/2m1r3/3p4/4P3/8/8/7K w - - 0 1", "e4d5", 50},  // after a capture
                      ForkCase{"4k3/8/8/4p3/8/3Q1R2/8/4K3 b - - 0 1", "e5e4", 50},  // Black forks downward
                      ForkCase{"4k3/8/8/4p3/8/3Q1P2/8/4K3 b - - 0 1", "e5e4", 10},
                      ForkCase{"4k3/8/8/8/p7/8/1Q6/4K3 b - - 0 1", "a4a3", 10}),
    [](const auto& info) { return testing::case_name(info.index, std::string(info.param.move) + " " + info.param.fen); });   // Black on the a-file

struct PromotionCase {
  const char* fen;
  const char* move;
  int special;
  bool endgame_values;
};

class MakeMovePromotion : public ::testing::TestWithParam<PromotionCase> {};

TEST_P(MakeMovePromotion, NewTypeInThePawnSlotWithMaterialAndPawnCounts) {
  const PromotionCase& p = GetParam();
  SCOPED_TRACE(std::string(p.fen) + " " + p.move);
  const int c = setup(p.fen);
  const int o = OpponentOf[c];
  if (p.endgame_values) PieceValue = EndgamePieceValue;
  const Move m = find_move(c, p.move);
  const SquareRecord target = Board[m.to];
  const std::array<std::array<int, 8>, 3> pawns0 = PawnsPerFile;
  const GameStateBlock g0 = GameState;
  const PlayedMove played(c, p.move);
  const GameStateBlock& g = GameState;

  EXPECT_EQ(m.special, p.special);
  EXPECT_TRUE((Board[m.to] == SquareRecord{p.special, m.slot, c}));
  EXPECT_GE(m.slot, 8);  // a pawn's slot stays in use for the new piece
  EXPECT_EQ(PieceList[c][m.slot], m.to);
  EXPECT_EQ(g.material[c], g0.material[c] + PieceValue[p.special] - 100);
  EXPECT_EQ(g.material[o], g0.material[o] - PieceValue[target.type]);
  std::array<std::array<int, 8>, 3> pawns = pawns0;
  pawns[c][file_of(m.from)] -= 1;
  if (target.type == Pawn) pawns[o][file_of(m.to)] -= 1;
  EXPECT_EQ(PawnsPerFile, pawns);
  if (target.type != Empty) {
    EXPECT_EQ(PieceList[o][target.slot], -1);
  }
  EXPECT_EQ(g.last_irreversible, g.ply);
  EXPECT_EQ(g.HashA, board_key(HashRandomA));
  EXPECT_EQ(g.HashB, board_key(HashRandomB));
  EXPECT_EQ(check_position_consistency(), "");
  played.take_back_and_compare();
  EXPECT_TRUE((Board[m.from] == SquareRecord{Pawn, m.slot, c}));
  EXPECT_TRUE(Board[m.to] == target);
}

INSTANTIATE_TEST_SUITE_P(
    Moves, MakeMovePromotion,
    ::testing::Values(PromotionCase{"4k3/1P6/8/8/8/8/8/4K3 w - - 0 1", "b7b8q", Queen, false},
                      PromotionCase{"4k3/1P6/8/8/8/8/8/4K3 w - - 0 1", "b7b8q", Queen, true},
                      PromotionCase{"4k3/1P6/8/8/8/8/8/4K3 w - - 0 1", "b7b8r", Rook, false},
                      PromotionCase{"4k3/1P6/8/8/8/8/8/4K3 w - - 0 1", "b7b8b", Bishop, true},
                      PromotionCase{"4k3/1P6/8/8/8/8/8/4K3 w - - 0 1", "b7b8m", Mann, false},
                      PromotionCase{"4k3/8/8/8/8/8/6p1/4K3 b - - 0 1", "g2g1q", Queen, false},
                      PromotionCase{"4k3/8/8/8/8/8/6p1/4K3 b - - 0 1", "g2g1m", Mann, true},
                      PromotionCase{"r3k3/1P6/8/8/8/8/8/4K3 w - - 0 1", "b7a8q", Queen, false},
                      PromotionCase{"r3k3/1P6/8/8/8/8/8/4K3 w - - 0 1", "b7a8m", Mann, true},
                      PromotionCase{"4k3/8/8/8/8/8/6p1/4K2R b - - 0 1", "g2h1q", Queen, true},
                      PromotionCase{"4k3/8/8/8/8/8/6p1/4KB2 b - - 0 1", "g2f1r", Rook, false}),
    [](const auto& info) {
      return testing::case_name(info.index, std::string(info.param.move) + (info.param.endgame_values ? " endgame" : " middle game"));
    });

struct EnPassantCase {
  const char* fen;
  const char* move;
  int taken;  // the square of the pawn taken
  bool endgame_values;
};

class MakeMoveEnPassant : public ::testing::TestWithParam<EnPassantCase> {};

TEST_P(MakeMoveEnPassant, TakesThePawnBesideAndAFlatHundred) {
  const EnPassantCase& e = GetParam();
  SCOPED_TRACE(std::string(e.fen) + " " + e.move);
  const int c = setup(e.fen);
  const int o = OpponentOf[c];
  PieceSquare = PieceSquareBase;
  if (e.endgame_values) PieceValue = EndgamePieceValue;
  const Move m = find_move(c, e.move);
  ASSERT_EQ(m.special, -1);
  ASSERT_EQ(GameState.ep_square, e.taken);
  const int taken_slot = Board[e.taken].slot;
  EXPECT_EQ(m.captured_slot, taken_slot);
  const std::array<std::array<int, 8>, 3> pawns0 = PawnsPerFile;
  const GameStateBlock g0 = GameState;
  const PlayedMove played(c, e.move);
  const GameStateBlock& g = GameState;

  EXPECT_TRUE((Board[m.to] == SquareRecord{Pawn, m.slot, c}));
  EXPECT_TRUE((Board[m.from] == SquareRecord{0, -1, 0}));
  EXPECT_TRUE((Board[e.taken] == SquareRecord{0, -1, 0}));
  EXPECT_EQ(m.to, e.taken + ForwardStep[c]);
  EXPECT_EQ(PieceList[o][taken_slot], -1);
  EXPECT_EQ(g.material[o], g0.material[o] - 100);
  EXPECT_EQ(g.material[c], g0.material[c]);
  std::array<std::array<int, 8>, 3> pawns = pawns0;
  pawns[o][file_of(e.taken)] -= 1;
  pawns[c][file_of(m.from)] -= 1;
  pawns[c][file_of(m.to)] += 1;
  EXPECT_EQ(PawnsPerFile, pawns);
  EXPECT_EQ(g.ep_square, -1);
  EXPECT_EQ(g.last_irreversible, g.ply);
  EXPECT_EQ(check_position_consistency(), "");
  // The piece-square value and the key numbers are those of the destination square;
  // the taken pawn's own square is left in the keys.
  EXPECT_EQ(g.positional[o], g0.positional[o] - PieceSquare[o][Pawn][m.to]);
  EXPECT_EQ(g.positional[c], g0.positional[c] + PieceSquare[c][Pawn][m.to] - PieceSquare[c][Pawn][m.from]);
  const int pb = Pawn + (c == Black ? 6 : 0);
  const int ob = Pawn + (o == Black ? 6 : 0);
  EXPECT_EQ(g.HashA, wrap_key(static_cast<long long>(g0.HashA) + HashRandomA[pb][m.to] - HashRandomA[ob][m.to] +
                              HashRandomA[0][m.from] - HashRandomA[pb][m.from]));
  EXPECT_EQ(g.HashB, wrap_key(static_cast<long long>(g0.HashB) + HashRandomB[pb][m.to] - HashRandomB[ob][m.to] +
                              HashRandomB[0][m.from] - HashRandomB[pb][m.from]));
  played.take_back_and_compare();
  EXPECT_TRUE((Board[e.taken] == SquareRecord{Pawn, taken_slot, o}));
  EXPECT_TRUE((Board[m.to] == SquareRecord{0, -1, 0}));
}

INSTANTIATE_TEST_SUITE_P(BothColours, MakeMoveEnPassant,
                         ::testing::Values(EnPassantCase{"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6", 67, false},
                                           EnPassantCase{"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6", 67, true},
                                           EnPassantCase{"4k3/8/8/Pp6/8/8/8/4K3 w - b6 0 1", "a5b6", 65, true},
                                           EnPassantCase{"4k3/8/8/8/3Pp3/8/8/4K3 b - d3 0 1", "e4d3", 51, false},
                                           EnPassantCase{"4k3/8/8/8/6pP/8/8/4K3 b - h3 0 1", "g4h3", 55, true}),
    [](const auto& info) {
      return testing::case_name(info.index, std::string(info.param.move) + (info.param.endgame_values ? " endgame" : " middle game"));
    });

// A key that goes below zero (or past the modulus) during the update ends up in range.
TEST(MakeMove, KeysWrapIntoRange) {
  for (int start : {0, 1, HashModulus - 1}) {
    testing::reset_engine();
    MoveList list;
    list.last = -1;
    generate_moves(White, list);
    int below = 0;
    int above = 0;
    for (int i = 0; i <= list.last; ++i) {
      const Move m = list.moves[i];
      const long long delta_a = static_cast<long long>(HashRandomA[1][m.to]) - HashRandomA[0][m.to] +
                                HashRandomA[0][m.from] - HashRandomA[m.type][m.from];
      const PositionSnapshot before = take_snapshot();
      GameState.HashA = start;
      GameState.HashB = start;
      const GameStateBlock saved = GameState;
      make_move(White, m);
      if (m.type == Pawn) {
        EXPECT_EQ(GameState.HashA, wrap_key(start + delta_a)) << move_text(m);
        if (start + delta_a < 0) ++below;
        if (start + delta_a >= HashModulus) ++above;
      }
      EXPECT_GE(GameState.HashA, 0);
      EXPECT_LT(GameState.HashA, HashModulus);
      EXPECT_GE(GameState.HashB, 0);
      EXPECT_LT(GameState.HashB, HashModulus);
      unmake_move(White, m);
      GameState = saved;
      GameState.HashA = before.state.HashA;
      GameState.HashB = before.state.HashB;
      EXPECT_TRUE(take_snapshot() == before);
    }
    if (start == 0) {
      EXPECT_GT(below, 0) << "no move took the key below zero";
    }
    if (start == HashModulus - 1) {
      EXPECT_GT(above, 0) << "no move took the key past the modulus";
    }
  }
}

}  // namespace
}  // namespace tarvok
