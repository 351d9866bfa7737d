// The move generators: sort order, the capture generator against the full one,
// exact restore of the position, the rules at the edges, and the list capacity.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "movegen/history.h"
#include "control/types.h"
#include "eval/piece_square.h"
#include "movegen/captures.h"
#include "movegen/generate.h"
#include "movegen/legality.h"
#include "movegen/perft.h"
#include "movegen/piece_movers.h"
#include "position/attack.h"
#include "position/fen.h"
#include "position/make_move.h"
#include "position/position.h"
#include "support/test_support.h"

namespace {

using namespace tarvok;
namespace support = tarvok::testing;

constexpr int sq(const char* name) { return make_square(name[0] - 'a', name[1] - '1'); }

std::vector<Move> list_moves(const MoveList& list) {
  return std::vector<Move>(list.moves.begin(), list.moves.begin() + (list.last + 1));
}

std::vector<Move> all_moves(int color) {
  MoveList list;
  list.last = -1;
  generate_moves(color, list);
  return list_moves(list);
}

std::vector<Move> capture_moves(int color) {
  MoveList list;
  list.last = -1;
  generate_captures(color, list);
  return list_moves(list);
}

std::vector<std::string> texts(const std::vector<Move>& moves) {
  std::vector<std::string> out;
  for (const Move& move : moves) out.push_back(move_text(move));
  return out;
}

std::set<std::string> text_set(const std::vector<Move>& moves) {
  const std::vector<std::string> t = texts(moves);
  return {t.begin(), t.end()};
}

std::set<std::string> moves_from(int color, int from) {
  std::vector<Move> moves;
  for (const Move& move : all_moves(color))
    if (move.from == from) moves.push_back(move);
  return text_set(moves);
}

const Move* find_move(const std::vector<Move>& moves, const std::string& text) {
  for (const Move& move : moves)
    if (move_text(move) == text) return &move;
  return nullptr;
}

// Plays the generated move with this text; fails the test when it is not generated.
void play(int color, const std::string& text) {
  const std::vector<Move> moves = all_moves(color);
  const Move* move = find_move(moves, text);
  ASSERT_NE(move, nullptr) << text << " is not generated";
  make_move(color, *move);
}

bool sorted_by_compare_moves(const std::vector<Move>& moves) {
  for (std::size_t i = 1; i < moves.size(); ++i)
    if (compare_moves(moves[i - 1], moves[i]) > 0) return false;
  return true;
}

void set_history(const char* from, const char* to, int value) {
  HistoryTable[square64(sq(to))][square64(sq(from))] = value;
}

// ---------------------------------------------------------------- sort order

TEST(MoveOrder, CapturesByVictimThenHistoryThenQuietMoves) {
  // White can take the Queen (d1d4), a Rook (g4h5), a Bishop (g4h3), a Mann
  // (g4f5), a Pawn (g4g5) and a Pawn en passant (e5d6), and can promote quietly on a8.
  const int side = support::setup("7k/P7/8/3pPmpr/3q2M1/7b/8/3RK3 w - d6 0 1");
  set_history("g4", "g5", 2000);  // a Pawn capture with the best history still follows the Mann capture
  set_history("a7", "a8", 1000);  // the quiet promotion sorts among the quiet moves, by its history
  set_history("d1", "d2", 500);
  set_history("e1", "f3", 300);
  set_history("d1", "d4", -50);   // a bad history does not move the Queen capture back

  const std::vector<Move> moves = all_moves(side);
  ASSERT_GE(moves.size(), 12u);
  const std::vector<std::string> t = texts(moves);
  const std::vector<std::string> captures(t.begin(), t.begin() + 6);
  EXPECT_EQ(captures, (std::vector<std::string>{"d1d4", "g4h5", "g4h3", "g4f5", "g4g5", "e5d6"}));
  EXPECT_EQ(std::set<std::string>(t.begin() + 6, t.begin() + 10),
            (std::set<std::string>{"a7a8m", "a7a8b", "a7a8r", "a7a8q"}));
  EXPECT_EQ(t[10], "d1d2");
  EXPECT_EQ(t[11], "e1f3");
  EXPECT_EQ(moves[5].special, -1);
  EXPECT_EQ(moves[5].captured_type, Pawn);
  EXPECT_EQ(moves[4].score, 2000);
  EXPECT_EQ(moves[6].score, 1000);
  EXPECT_EQ(moves[6].captured_type, 0);
  for (std::size_t i = 12; i < moves.size(); ++i) {
    EXPECT_EQ(moves[i].captured_type, 0) << t[i];
    EXPECT_EQ(moves[i].score, 0) << t[i];
  }

  const std::vector<Move> only_captures = capture_moves(side);
  EXPECT_EQ(texts(only_captures), captures);
}

TEST(MoveOrder, CompareMovesKeys) {
  const Move queen_capture{Pawn, 8, sq("a2"), sq("b3"), Queen, 1, 0, -100};
  const Move pawn_capture{Queen, 1, sq("d1"), sq("d7"), Pawn, 11, 0, 5000};
  const Move quiet_promotion{Pawn, 8, sq("a7"), sq("a8"), 0, -1, Queen, 10};
  const Move quiet{Rook, 2, sq("a1"), sq("a2"), 0, -1, 0, 20};
  EXPECT_EQ(compare_moves(queen_capture, pawn_capture), -1);
  EXPECT_EQ(compare_moves(pawn_capture, queen_capture), 1);
  EXPECT_EQ(compare_moves(pawn_capture, quiet), -1);
  EXPECT_EQ(compare_moves(quiet, quiet_promotion), -1);
  EXPECT_EQ(compare_moves(quiet_promotion, quiet), 1);
  EXPECT_EQ(compare_moves(quiet, quiet), 0);
}

TEST(MoveOrder, DiagonalA1H8ScoresFromHistoryEntry63_0) {
  const int side = support::setup("8/8/8/8/8/7k/8/B3K3 w - - 0 1");
  HistoryTable[63][0] = 777;
  HistoryTable[0][63] = 999;  // the transposed entry belongs to h8-a1
  const std::vector<Move> moves = all_moves(side);
  ASSERT_FALSE(moves.empty());
  EXPECT_EQ(move_text(moves[0]), "a1h8");
  EXPECT_EQ(moves[0].score, 777);
  EXPECT_EQ(moves[0].from, 0);
  EXPECT_EQ(moves[0].to, 119);
}

// ------------------------------------------- capture generator vs full generator

using MoveKey = std::tuple<int, int, int, int, int, int, int, int>;

std::multiset<MoveKey> keys(const std::vector<Move>& moves, bool captures_only) {
  std::multiset<MoveKey> out;
  for (const Move& m : moves) {
    if (captures_only && (m.captured_type == 0 || m.captured_type == King)) continue;
    out.insert({m.type, m.slot, m.from, m.to, m.captured_type, m.captured_slot, m.special, m.score});
  }
  return out;
}

void expect_captures_match(int side, const std::string& where) {
  const std::vector<Move> captures = capture_moves(side);
  EXPECT_EQ(keys(captures, false), keys(all_moves(side), true)) << where;
  EXPECT_TRUE(sorted_by_compare_moves(captures)) << where;
}

TEST(CaptureGenerator, SameCapturesAsFullGeneratorOnRandomGames) {
  support::reset_engine();
  // Non-zero history scores so that the comparison also covers the scores.
  std::mt19937 rng(20240611);
  for (auto& row : HistoryTable)
    for (int& entry : row) entry = static_cast<int>(rng() % 64);
  std::mt19937 pick(7);
  int positions = 0;
  for (int game = 0; game < 12; ++game) {
    const FenResult start = load_fen(StartFen);
    ASSERT_TRUE(start.ok);
    int side = White;
    for (int ply = 0; ply < 80; ++ply) {
      expect_captures_match(side, position_to_fen(side));
      ++positions;
      const std::vector<Move> moves = all_moves(side);
      if (moves.empty()) break;
      // Prefer captures now and then, so that games reach sparse endings with promotions.
      std::vector<Move> captures;
      for (const Move& m : moves)
        if (m.captured_type > 0) captures.push_back(m);
      const bool take = !captures.empty() && pick() % 3 == 0;
      const Move move = take ? captures[pick() % captures.size()] : moves[pick() % moves.size()];
      make_move(side, move);
      side = OpponentOf[side];
    }
    if (HasFailure()) return;
  }
  EXPECT_GE(positions, 300);
}

TEST(CaptureGenerator, SameCapturesAsFullGeneratorAroundTacticalPositions) {
  const char* fens[] = {
      "r3k2r/p1ppqpb1/bm2pmp1/3PM3/1p2P3/2M2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
      "r1m4r/1P3kP1/8/8/8/8/1p3Kp1/R1M4R w - - 0 1",
      "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
      "r7/4k3/8/2PpP3/4K3/8/8/7R w - d6 0 1",
      "rmb1kr2/p3p2p/2p3mb/1p2Pp2/6pP/PB1q4/1P1P1PPR/RMBQK3 w Qq f6 0 15",
      "6k1/4qm2/8/8/1bB5/4R3/3M4/4K3 w - - 0 1",
  };
  for (const char* fen : fens) {
    const int side = support::setup(fen);
    expect_captures_match(side, fen);
    // And every position one move further on.
    for (const Move& move : all_moves(side)) {
      const GameStateBlock saved = GameState;
      make_move(side, move);
      expect_captures_match(OpponentOf[side], std::string(fen) + " after " + move_text(move));
      unmake_move(side, move);
      GameState = saved;
    }
  }
}

TEST(CaptureGenerator, PositionWithoutCapturesAndQuietPromotion) {
  // The b7 pawn can only promote quietly: no capture at all.
  int side = support::setup("4k3/1P6/8/8/8/8/8/4K3 w - - 0 1");
  EXPECT_TRUE(capture_moves(side).empty());
  // The same pawn taking on a8 gives four captures, one per promotion piece.
  side = support::setup("r3k3/1P6/8/8/8/8/8/4K3 w - - 0 1");
  std::vector<Move> captures = capture_moves(side);
  ASSERT_EQ(captures.size(), 4u);
  std::set<int> specials;
  for (const Move& m : captures) {
    EXPECT_EQ(m.to, sq("a8"));
    EXPECT_EQ(m.captured_type, Rook);
    specials.insert(m.special);
  }
  EXPECT_EQ(specials, (std::set<int>{Mann, Bishop, Rook, Queen}));
}

TEST(CaptureGenerator, PiecesNeverTargetTheKing) {
  // White is in check from the e8 Rook; for Black the Rook's only capture
  // would be the King itself, which the capture generator's pieces never take.
  support::setup("4r2k/8/8/8/8/8/8/3RK3 w - - 0 1");
  EXPECT_TRUE(capture_moves(Black).empty());
}

// ------------------------------------------------- the position is left unchanged

struct Candidate {
  const char* what;
  const char* fen;
  const char* from;
  const char* to;
  int special;
  bool legal;
};

TEST(PositionRestore, AddLegalMoveLeavesPositionBitForBit) {
  const Candidate cases[] = {
      {"long castling", "4k1r1/8/8/8/8/8/8/R3K2R w KQ - 0 1", "e1", "c1", 0, true},
      {"castling into check", "4k1r1/8/8/8/8/8/8/R3K2R w KQ - 0 1", "e1", "g1", 0, false},
      {"en passant", "7k/8/8/2PpP3/4K3/8/8/8 w - d6 0 1", "e5", "d6", -1, true},
      {"en passant opening the rank", "8/8/8/K2pP2r/8/8/3R2p1/7k w - d6 0 1", "e5", "d6", -1, false},
      {"capture-promotion", "r1m4r/1P3kP1/8/8/8/8/1p3Kp1/R1M4R w - - 0 1", "b7", "a8", Queen, true},
      {"pinned capture-promotion", "1rb4k/1P6/8/8/8/8/8/1K6 w - - 0 1", "b7", "c8", Mann, false},
      {"plain move along the pin", "4r2k/8/8/8/1b2R2b/8/3B1M2/4K3 w - - 0 1", "e4", "e6", 0, true},
      {"plain move off the pin", "4r2k/8/8/8/1b2R2b/8/3B1M2/4K3 w - - 0 1", "e4", "d4", 0, false},
      {"black capture-promotion", "r1m4r/1P3kP1/8/8/8/8/1p3Kp1/R1M4R b - - 0 1", "b2", "c1", Rook, true},
  };
  for (const Candidate& c : cases) {
    SCOPED_TRACE(c.what);
    const int side = support::setup(c.fen);
    const int from = sq(c.from);
    const int to = sq(c.to);
    Move move{Board[from].type, Board[from].slot, from, to, Board[to].type, Board[to].slot, c.special, 0};
    if (c.special == -1) {
      move.captured_type = Board[GameState.ep_square].type;
      move.captured_slot = Board[GameState.ep_square].slot;
    }
    HistoryTable[square64(to)][square64(from)] = 42;
    MoveList list;
    list.last = -1;
    const PositionSnapshot before = take_snapshot();
    add_legal_move(side, move, list);
    EXPECT_TRUE(take_snapshot() == before);
    EXPECT_EQ(list.last, c.legal ? 0 : -1);
    if (c.legal) {
      EXPECT_EQ(list.moves[0].score, 42);
    }
  }
}

TEST(PositionRestore, GeneratorsLeavePositionBitForBit) {
  const char* fens[] = {
      StartFen,
      "r3k2r/p1ppqpb1/bm2pmp1/3PM3/1p2P3/2M2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
      "r1m4r/1P3kP1/8/8/8/8/1p3Kp1/R1M4R b - - 0 1",
      "r7/4k3/8/2PpP3/4K3/8/8/7R w - d6 0 1",
      "r3k2r/ppp2ppp/2m5/8/1b6/5M2/PPP2PPP/R3K2R w KQkq - 0 1",
  };
  for (const char* fen : fens) {
    SCOPED_TRACE(fen);
    const int side = support::setup(fen);
    const PositionSnapshot before = take_snapshot();
    all_moves(side);
    EXPECT_TRUE(take_snapshot() == before);
    capture_moves(side);
    EXPECT_TRUE(take_snapshot() == before);
    if (!square_attacked(side, PieceList[side][0])) {
      all_moves(OpponentOf[side]);  // the side not to move too, as the pre-search preparation does
      EXPECT_TRUE(take_snapshot() == before);
    }
  }
}

// ---------------------------------------------------------------- edge cases

TEST(Generator, StartPositionHasEighteenKingAndPawnMoves) {
  support::reset_engine();
  const std::vector<Move> moves = all_moves(White);
  std::set<std::string> expected{"e1d3", "e1f3"};
  for (char file = 'a'; file <= 'h'; ++file) {
    expected.insert(std::string{file, '2', file, '3'});
    expected.insert(std::string{file, '2', file, '4'});
  }
  EXPECT_EQ(moves.size(), 18u);
  EXPECT_EQ(text_set(moves), expected);
  for (const Move& m : moves) {
    EXPECT_TRUE(m.type == King || m.type == Pawn) << move_text(m);
    EXPECT_EQ(m.captured_type, 0);
    EXPECT_EQ(m.captured_slot, -1);
    EXPECT_EQ(m.special, 0);
  }
  // The King's own mover: the leaps in table order, d3 (+31) before f3 (+33).
  MoveList king;
  king.last = -1;
  gen_king_moves(White, king, sq("e1"));
  EXPECT_EQ(texts(list_moves(king)), (std::vector<std::string>{"e1d3", "e1f3"}));
  MoveList mann;
  mann.last = -1;
  gen_mann_moves(White, mann, sq("b1"));
  gen_mann_moves(Black, mann, sq("g8"));
  EXPECT_EQ(mann.last, -1);
}

TEST(Generator, NoLegalMoveLeavesTheListEmpty) {
  // Stalemate: the King's two leaps go to a defended pawn and to a covered square.
  const int side = support::setup("k7/8/1P6/P7/8/8/8/4K3 b - - 0 1");
  MoveList list;
  list.last = -1;
  generate_moves(side, list);
  EXPECT_EQ(list.last, -1);
  generate_captures(side, list);
  EXPECT_EQ(list.last, -1);
}

TEST(Generator, BlockedPawnPushes) {
  // Something on e3 blocks both steps; something on e4 only the double step.
  int side = support::setup("4k3/8/8/8/8/4m3/4P3/4K3 w - - 0 1");
  EXPECT_TRUE(moves_from(side, sq("e2")).empty());
  side = support::setup("4k3/8/8/8/4m3/8/4P3/4K3 w - - 0 1");
  EXPECT_EQ(moves_from(side, sq("e2")), (std::set<std::string>{"e2e3"}));
  side = support::setup("4k3/4p3/4M3/8/8/8/8/4K3 b - - 0 1");
  EXPECT_TRUE(moves_from(side, sq("e7")).empty());
  side = support::setup("4k3/4p3/8/4M3/8/8/8/4K3 b - - 0 1");
  EXPECT_EQ(moves_from(side, sq("e7")), (std::set<std::string>{"e7e6"}));
}

TEST(Generator, PromotionsComeAsMannBishopRookQueen) {
  // Equal keys keep their generation order in the sort, so the order shows.
  const int side = support::setup("r3k3/1P6/8/8/8/8/8/4K3 w - - 0 1");
  std::vector<Move> pawn;
  for (const Move& m : all_moves(side))
    if (m.from == sq("b7")) pawn.push_back(m);
  ASSERT_EQ(pawn.size(), 8u);
  const int rook_slot = Board[sq("a8")].slot;
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(pawn[i].to, sq("a8"));  // captures sort first
    EXPECT_EQ(pawn[i].captured_type, Rook);
    EXPECT_EQ(pawn[i].captured_slot, rook_slot);
    EXPECT_EQ(pawn[i].special, Mann + i);
    EXPECT_EQ(pawn[4 + i].to, sq("b8"));
    EXPECT_EQ(pawn[4 + i].captured_type, 0);
    EXPECT_EQ(pawn[4 + i].captured_slot, -1);
    EXPECT_EQ(pawn[4 + i].special, Mann + i);
    EXPECT_EQ(pawn[i].type, Pawn);
  }
}

TEST(Generator, EnPassantOnlyRightAfterTheDoubleStep) {
  int side = support::setup("4k3/8/8/8/1p2p3/8/2P5/4K3 w - - 0 1");
  play(side, "c2c4");
  std::vector<Move> moves = all_moves(Black);
  const Move* ep = find_move(moves, "b4c3");
  ASSERT_NE(ep, nullptr);
  EXPECT_EQ(ep->special, -1);
  EXPECT_EQ(ep->captured_type, Pawn);
  EXPECT_EQ(ep->captured_slot, Board[sq("c4")].slot);
  EXPECT_EQ(ep->to, sq("c3"));
  EXPECT_TRUE(moves_from(Black, sq("e4")) == (std::set<std::string>{"e4e3"}));  // not beside c4
  // One move later the chance is gone.
  play(Black, "e8g7");
  play(White, "e1g2");
  EXPECT_EQ(find_move(all_moves(Black), "b4c3"), nullptr);

  // Taking en passant would leave the rank open between the a5 King and the h5 Rook.
  side = support::setup("8/8/8/K2pP2r/8/8/3R2p1/7k w - d6 0 1");
  EXPECT_EQ(moves_from(side, sq("e5")), (std::set<std::string>{"e5e6"}));

  // A single step to the same square gives no en passant.
  side = support::setup("4k3/8/8/8/1p6/2P5/8/4K3 w - - 0 1");
  play(side, "c3c4");
  EXPECT_EQ(moves_from(Black, sq("b4")), (std::set<std::string>{"b4b3"}));
}

TEST(Generator, PinnedPiecesMoveOnlyAlongThePin) {
  // Rook e4 pinned on the file by e8, Bishop d2 by b4, Mann f2 by h4.
  const int side = support::setup("4r2k/8/8/8/1b2R2b/8/3B1M2/4K3 w - - 0 1");
  EXPECT_EQ(moves_from(side, sq("e4")), (std::set<std::string>{"e4e2", "e4e3", "e4e5", "e4e6", "e4e7", "e4e8"}));
  EXPECT_EQ(moves_from(side, sq("d2")), (std::set<std::string>{"d2c3", "d2b4"}));
  EXPECT_EQ(moves_from(side, sq("f2")), (std::set<std::string>{"f2g3"}));
  const std::vector<Move> captures = capture_moves(side);
  EXPECT_EQ(text_set(captures), (std::set<std::string>{"e4e8", "d2b4"}));
}

TEST(Generator, KingKeepsAwayFromEnemyMannAndKing) {
  // d3 and f3 touch the Mann on e4; f3 and g2 are a leap from the King on h4.
  const int side = support::setup("8/8/8/8/4m2k/8/8/4K3 w - - 0 1");
  EXPECT_EQ(text_set(all_moves(side)), (std::set<std::string>{"e1c2"}));
  // A King capture of a defended piece is refused; of an undefended one allowed.
  support::setup("8/8/8/8/8/2mm3k/8/4K3 w - - 0 1");
  EXPECT_EQ(text_set(capture_moves(White)), (std::set<std::string>{}));
  support::setup("8/8/8/8/8/3m3k/8/4K3 w - - 0 1");
  EXPECT_EQ(text_set(capture_moves(White)), (std::set<std::string>{"e1d3"}));
}

struct CastlingCase {
  const char* why;
  const char* fen;
  const char* move;
  bool generated;
};

TEST(Generator, CastlingConditions) {
  const CastlingCase cases[] = {
      {"free and safe, long", "4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", "e1c1", true},
      {"free and safe, short", "4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", "e1g1", true},
      {"no rights", "4k3/8/8/8/8/8/8/R3K2R w - - 0 1", "e1c1", false},
      {"no rights, short", "4k3/8/8/8/8/8/8/R3K2R w - - 0 1", "e1g1", false},
      {"own Mann on b1", "4k3/8/8/8/8/8/8/RM2K3 w Q - 0 1", "e1c1", false},
      {"enemy Bishop on b1", "4k3/8/8/8/8/8/8/Rb2K3 w Q - 0 1", "e1c1", false},
      {"only b1 attacked, by a Rook", "1r2k3/8/8/8/8/8/8/R3K3 w Q - 0 1", "e1c1", true},
      {"only b1 attacked, by a Mann", "7k/8/8/8/8/8/m7/R3K3 w Q - 0 1", "e1c1", true},
      {"c1 attacked by a Rook", "2r1k3/8/8/8/8/8/8/R3K3 w Q - 0 1", "e1c1", false},
      {"c1 attacked by a Mann", "7k/8/8/8/8/8/1m6/R3K3 w Q - 0 1", "e1c1", false},
      {"d1 attacked by a Rook", "3rk3/8/8/8/8/8/8/R3K3 w Q - 0 1", "e1c1", false},
      {"d1 attacked by the King's leap", "8/8/8/8/8/2k5/8/R3K3 w Q - 0 1", "e1c1", false},
      {"f1 attacked by the King's leap", "8/8/8/8/8/6k1/8/4K2R w K - 0 1", "e1g1", false},
      {"g1 attacked by a Mann", "7k/8/8/8/8/8/7m/4K2R w K - 0 1", "e1g1", false},
      {"only h1 attacked", "4k2r/8/8/8/8/8/8/4K2R w K - 0 1", "e1g1", true},
      {"in check by a Rook, long", "6k1/4r3/8/8/8/8/8/R3K2R w KQ - 0 1", "e1c1", false},
      {"in check by a Rook, short", "6k1/4r3/8/8/8/8/8/R3K2R w KQ - 0 1", "e1g1", false},
      {"in check by a Bishop", "6k1/8/8/8/1b6/8/8/R3K2R w KQ - 0 1", "e1g1", false},
      {"in check by a Mann", "6k1/8/8/8/8/8/3m4/R3K2R w KQ - 0 1", "e1g1", false},
      {"Black, long", "r3k2r/8/8/8/8/8/8/4K3 b kq - 0 1", "e8c8", true},
      {"Black, short", "r3k2r/8/8/8/8/8/8/4K3 b kq - 0 1", "e8g8", true},
      {"Black, c8 attacked", "r3k2r/8/8/8/8/8/8/2R1K3 b kq - 0 1", "e8c8", false},
      {"Black, only b8 attacked", "r3k2r/8/8/8/8/8/8/1R2K3 b kq - 0 1", "e8c8", true},
  };
  for (const CastlingCase& c : cases) {
    SCOPED_TRACE(std::string(c.why) + ": " + c.fen);
    const int side = support::setup(c.fen);
    const std::vector<Move> moves = all_moves(side);
    const Move* castle = find_move(moves, c.move);
    EXPECT_EQ(castle != nullptr, c.generated);
    if (castle) {
      EXPECT_EQ(castle->type, King);
      EXPECT_EQ(castle->slot, 0);
      EXPECT_EQ(castle->special, 0);
      EXPECT_EQ(castle->captured_type, 0);
      EXPECT_EQ(castle->captured_slot, -1);
    }
  }
}

TEST(Generator, CastlingComesAfterTheKingLeaps) {
  support::setup("4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1");
  MoveList list;
  list.last = -1;
  gen_king_moves(White, list, sq("e1"));
  EXPECT_EQ(texts(list_moves(list)), (std::vector<std::string>{"e1d3", "e1f3", "e1g2", "e1c2", "e1g1", "e1c1"}));
}

struct RookFileCase {
  const char* fen;
  const char* rook_move;
  const char* reply;
  const char* castling;
};

TEST(Generator, OnlyTheCornerRookLeavingEndsThatCastling) {
  // A second Rook on the a-file (h-file) moves away: King and corner Rook
  // never moved, so the castling stays. The corner Rook's move ends it.
  const RookFileCase keeps[] = {
      {"4k3/8/8/8/R7/8/8/R3K3 w Q - 0 1", "a4b4", "e8g7", "e1c1"},
      {"4k3/8/8/7R/8/8/8/4K2R w K - 0 1", "h5g5", "e8c7", "e1g1"},
      {"r3k3/8/8/r7/8/8/8/4K3 b q - 0 1", "a5b5", "e1g2", "e8c8"},
      {"4k2r/7r/8/8/8/8/8/4K3 b k - 0 1", "h7h6", "e1g2", "e8g8"},
  };
  const RookFileCase ends[] = {
      {"4k3/8/8/8/R7/8/8/R3K3 w Q - 0 1", "a1b1", "e8g7", "e1c1"},
      {"4k2r/8/8/8/8/8/7r/4K3 b k - 0 1", "h8h5", "e1d3", "e8g8"},
  };
  for (const RookFileCase& c : keeps) {
    SCOPED_TRACE(c.fen);
    const int side = support::setup(c.fen);
    ASSERT_NE(find_move(all_moves(side), c.castling), nullptr);
    play(side, c.rook_move);
    play(OpponentOf[side], c.reply);
    EXPECT_NE(find_move(all_moves(side), c.castling), nullptr);
  }
  for (const RookFileCase& c : ends) {
    SCOPED_TRACE(std::string(c.fen) + " " + c.rook_move);
    const int side = support::setup(c.fen);
    play(side, c.rook_move);
    EXPECT_EQ(GameState.castle_short[side] + GameState.castle_long[side], 0);
    play(OpponentOf[side], c.reply);
    EXPECT_EQ(find_move(all_moves(side), c.castling), nullptr);
  }
}

// ------------------------------------------------------------------- capacity

TEST(Generator, ListHoldsEveryMoveOfACrowdedPosition) {
  // 214 legal moves, more than the 207 of the old list; none may be dropped.
  // The perft fixture "crowded-queens" holds Fairy-Stockfish's list move by move.
  const int side = support::setup("R6R/3Q4/1Q4Q1/4Q3/2Q4Q/Q4Q2/pp1Q4/kBMM1KB1 w - - 0 1");
  const long long dropped_before = DroppedMoves;
  MoveList list;
  list.last = -1;
  generate_moves(side, list);
  EXPECT_EQ(list.last + 1, 214);
  EXPECT_EQ(DroppedMoves, dropped_before);
  const std::vector<Move> moves = list_moves(list);
  EXPECT_EQ(text_set(moves).size(), moves.size()) << "a move is listed twice";
  EXPECT_TRUE(sorted_by_compare_moves(moves));
  EXPECT_NE(find_move(moves, "d7a7"), nullptr);
}

}  // namespace
