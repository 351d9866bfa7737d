// The strong board's position: FEN reading against the classic reader, the
// incremental key, what each move reports as changed, undo, repetitions, and
// pseudo_legal against the generator.
#include "strong/board/position.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "position/fen.h"
#include "strong/board/movegen.h"
#include "support/test_support.h"
#include "random_games.h"

namespace {

using namespace tarvok::strong;
using tarvok::strong::testing::walk_random_games;

// Checks Position from two sides: against the classic reader, and against itself by rebuilding
// from scratch what do_move maintains step by step. The FEN tests feed one text to both readers
// and compare errors or the written-back FEN. The random-game tests receive positions from
// walk_random_games, copy them where moves must be played, and match keys, changed pieces,
// checkers and generated moves against slower ways of getting the same answer. The seeds are
// fixed, so a run repeats exactly, and minimum counts at the end keep a walk that visited too
// little from passing unnoticed.
constexpr const char* Start = "rmbqkbmr/pppppppp/8/8/8/8/PPPPPPPP/RMBQKBMR w KQkq - 0 1";

TEST(StrongPosition, RejectsWhatTheClassicReaderRejectsWithItsMessage) {
  // The classic calls take only a text or a side and no board object, so they work on shared
  // engine state, which is reset before use.
  tarvok::testing::reset_engine();
  const std::vector<std::string> bad{
      "",
      "   ",
      "8/8/8/8/8/8/8/8",
      std::string(Start) + " extra",
      "rmbqkbmr/ppppppp/8/8/8/8/PPPPPPPP/RMBQKBMR w KQkq - 0 1",
      "rmbqkbmr/pppppppp/8/8/8/8/PPPPPPPP/RMBQKBMR/8 w - - 0 1",
      "rmbqkbmr/ppppppppp/8/8/8/8/PPPPPPPP/RMBQKBMR w - - 0 1",
      "rmbqkbmr/pppppppp/54/8/8/8/PPPPPPPP/RMBQKBMR w - - 0 1",
      "rmbqkbmr/pppppppp/9/8/8/8/PPPPPPPP/RMBQKBMR w - - 0 1",
      "rmbqkbmr/pppppppp/08/8/8/8/PPPPPPPP/RMBQKBMR w - - 0 1",
      "rmbqkbmr/pppppppp/8/8/8/8/PPPPPPPP/RMBQKBMX w - - 0 1",
      "rmbqkbmr/pppppppp/8/8/8/8/PPPPPPPP w - - 0 1",
      "rmbqkbmr/pppppppp/8/8/8/8/PPPPPPPP/RMBQKBM w - - 0 1",
      "rmbqkbmr/pppppppp/8/8/8/8/PPPPPPPP/RMBQKBMR x KQkq - 0 1",
      "qqqqkqqq/qqqqqqqq/q7/8/8/8/8/4K3 w - - 0 1",
      "qqqqkqqq/qqqqqqqq/q7/8/8/8/8/P3K3 w - - 0 1",
      "P3k3/8/8/8/8/8/8/4K3 w - - 0 1",
      "8/8/8/8/8/8/8/4K3 w - - 0 1",
      "4k3/8/8/8/8/8/8/3KK3 w - - 0 1",
      "rmbqkbmr/pppppppp/8/8/8/8/PPPPPPPP/RMBQKBMR w KQkX - 0 1",
      "rmbqkbmr/pppppppp/8/8/8/8/PPPPPPPP/RMBQKBMR w K- - 0 1",
      "rmbqkbmr/pppppppp/8/8/8/8/PPPPPPPP/RMBQKBMR w KQkq e9 0 1",
      "rmbqkbmr/pppppppp/8/8/8/8/PPPPPPPP/RMBQKBMR w KQkq e33 0 1",
      "rmbqkbmr/pppppppp/8/8/8/8/PPPPPPPP/RMBQKBMR w KQkq - x 1",
      "rmbqkbmr/pppppppp/8/8/8/8/PPPPPPPP/RMBQKBMR w KQkq - -1 1",
      "rmbqkbmr/pppppppp/8/8/8/8/PPPPPPPP/RMBQKBMR w KQkq - 1234567890 1",
      "rmbqkbmr/pppppppp/8/8/8/8/PPPPPPPP/RMBQKBMR w KQkq - 0 y",
      "R3k3/8/8/8/8/8/8/4K3 w - - 0 1",
      "4k3/8/3K4/8/8/8/8/8 w - - 0 1",
      // Several faults: the first one checked is reported.
      "rmbqkbmr/pppppppp/8/8/8/8/PPPPPPPP/RMBQKBMR x KQkX z9 a b",
      "rmbqkbmr/pppppppp/8/8/8/8/PPPPPPPP/RMBQKBMR w KQkX z9 a b",
      "rmbqkbmr/pppppppp/8/8/8/8/PPPPPPPP/RMBQKBMR w KQkq z9 a b",
      "R3k3/8/8/8/8/8/8/4K3 w - - a b",
  };
  // One Position serves the whole list. It holds Start before the first bad FEN, so a reader that
  // wrote fields before finding the fault would show up in the fen() comparison.
  Position pos;
  ASSERT_EQ(pos.set_fen(Start), "");
  for (const std::string& fen : bad) {
    const tarvok::FenResult classic = tarvok::load_fen(fen);
    // Without a classic failure there is no message to compare with, so this stops the test
    // instead of matching against a meaningless error.
    ASSERT_FALSE(classic.ok) << fen;
    EXPECT_EQ(pos.set_fen(fen), classic.error) << fen;
    EXPECT_EQ(pos.fen(), Start) << "a rejected FEN changed the position: " << fen;
  }
}

TEST(StrongPosition, NormalisesWhatItAccepts) {
  struct Case {
    const char* in;
    const char* out;
  };
  // The knight letter n is read as m. A castling right survives only with King and Rook at home:
  // in the fourth case just h1 and a8 hold Rooks, so KQkq shrinks to Kq, and a King on d1 loses
  // both of White's. A move number of 0 beside a clock of 7 becomes 4, which is 1 + 7 / 2, and 500
  // becomes 101, which is 1 + 200 / 2.
  const Case cases[]{
      {Start, Start},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", Start},
      {"8/8/8/4k3/8/8/8/4K3 w", "8/8/8/4k3/8/8/8/4K3 w - - 0 1"},
      {"r3k3/8/8/8/8/8/8/4K2R w KQkq - 0 1", "r3k3/8/8/8/8/8/8/4K2R w Kq - 0 1"},
      {"r3k2r/8/8/8/8/8/8/R2K3R w KQkq - 0 1", "r3k2r/8/8/8/8/8/8/R2K3R w kq - 0 1"},
      // The en-passant square: kept only when a pawn of the side to move can take.
      {"rmbqkbmr/ppp1pppp/8/8/3pP3/8/PPPP1PPP/RMBQKBMR b KQkq e3 0 3", "rmbqkbmr/ppp1pppp/8/8/3pP3/8/PPPP1PPP/RMBQKBMR b KQkq e3 0 3"},
      {"rmbqkbmr/pppppppp/8/8/4P3/8/PPPP1PPP/RMBQKBMR b KQkq e3 0 1", "rmbqkbmr/pppppppp/8/8/4P3/8/PPPP1PPP/RMBQKBMR b KQkq - 0 1"},
      {"rmbqkbmr/ppp1pppp/8/8/3pP3/8/PPPP1PPP/RMBQKBMR b KQkq d3 0 3", "rmbqkbmr/ppp1pppp/8/8/3pP3/8/PPPP1PPP/RMBQKBMR b KQkq - 0 3"},
      {"rmbqkbmr/ppp1pppp/8/8/3pP3/8/PPPP1PPP/RMBQKBMR w KQkq e3 0 3", "rmbqkbmr/ppp1pppp/8/8/3pP3/8/PPPP1PPP/RMBQKBMR w KQkq - 0 3"},
      // ... and only when that capture is legal: not by a pawn pinned to its King,
      // nor when taking opens the rank between the King and a Rook.
      {"4k3/6b1/8/3pP3/8/2K5/8/8 w - d6 0 2", "4k3/6b1/8/3pP3/8/2K5/8/8 w - - 0 2"},
      {"4k3/6b1/8/2PpP3/8/2K5/8/8 w - d6 0 2", "4k3/6b1/8/2PpP3/8/2K5/8/8 w - d6 0 2"},
      {"4k3/8/8/K2pP2r/8/8/8/8 w - d6 0 2", "4k3/8/8/K2pP2r/8/8/8/8 w - - 0 2"},
      // Counters: the clock at most 100, the move number at least 1 and at most a 200-ply game.
      {"4k3/8/8/8/8/8/8/4K3 w - - 150 80", "4k3/8/8/8/8/8/8/4K3 w - - 100 80"},
      {"4k3/8/8/8/8/8/8/4K3 w - - 7 0", "4k3/8/8/8/8/8/8/4K3 w - - 7 4"},
      {"4k3/8/8/8/8/8/8/4K3 b - - 0 500", "4k3/8/8/8/8/8/8/4K3 b - - 0 101"},
  };
  tarvok::testing::reset_engine();
  for (const Case& c : cases) {
    Position pos;
    ASSERT_EQ(pos.set_fen(c.in), "") << c.in;
    EXPECT_EQ(pos.fen(), c.out) << c.in;
    // The classic reader agrees but for the en-passant square, which it keeps
    // whenever the double step could have been played.
    ASSERT_TRUE(tarvok::load_fen(c.in).ok) << c.in;
    std::string classic = tarvok::position_to_fen(pos.side_to_move());
    // Only a dropped square is patched in the classic text. Where pos keeps one, the classic FEN
    // must already hold the same square.
    if (pos.ep_square() == NoSquare) {
      // The nested finds step over three spaces to the start of the fourth field. For
      // "8/8/8/4k3/8/8/8/4K3 w - - 0 1" the spaces are at 19, 21 and 23, so fields is 24.
      auto fields = classic.find(' ', classic.find(' ', classic.find(' ') + 1) + 1) + 1;
      classic.replace(fields, classic.find(' ', fields) - fields, "-");
    }
    EXPECT_EQ(pos.fen(), classic) << c.in;
  }
}

// A double step whose en-passant capture would be illegal leaves the same
// key as the board reached without it; a legal one does not.
TEST(StrongPosition, ADoubleStepCountsForTheKeyOnlyWhereTheCaptureIsLegal) {
  struct Case {
    const char* before;
    const char* after;  // the board after d7d5, without an en-passant square
    bool counts;
  };
  // In the first case, taking on d6 removes both pawns from the fifth rank and opens a5 to the
  // Rook on h5. In the second, the e5 pawn is pinned on the diagonal from g7 to c3. The third adds
  // a c5 pawn that is free to take, and the fourth has no slider at all.
  const Case cases[]{
      {"4k3/3p4/8/K3P2r/8/8/8/8 b - - 0 1", "4k3/8/8/K2pP2r/8/8/8/8 w - - 0 2", false},
      {"4k3/3p2b1/8/4P3/8/2K5/8/8 b - - 0 1", "4k3/6b1/8/3pP3/8/2K5/8/8 w - - 0 2", false},
      {"4k3/3p2b1/8/2P1P3/8/2K5/8/8 b - - 0 1", "4k3/6b1/8/2PpP3/8/2K5/8/8 w - - 0 2", true},
      {"4k3/3p4/8/4P3/8/8/8/K7 b - - 0 1", "4k3/8/8/3pP3/8/8/8/K7 w - - 0 2", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.before);
    Position pos;
    ASSERT_EQ(pos.set_fen(c.before), "");
    // Squares are built from a zero-based file and rank, so (3, 6) to (3, 4) is d7 to d5.
    pos.do_move(Move(make_square64(3, 6), make_square64(3, 4)));
    Position without;
    ASSERT_EQ(without.set_fen(c.after), "");
    EXPECT_EQ(pos.ep_square() != NoSquare, c.counts);
    EXPECT_EQ(pos.key() != without.key(), c.counts);
    EXPECT_EQ(pos.key(), pos.compute_key());
  }
}

// The board after applying the move's ChangedPieces to the board before it.
std::array<int, 64> apply_changes(std::array<int, 64> board, const ChangedPieces& changed) {
  // All from squares are cleared before any to square is filled. In a single pass, an entry
  // leaving a square that another entry has just landed on would wipe out the arriving piece.
  // NoSquare on either side means that half of the entry is skipped.
  for (int i = 0; i < changed.count; ++i)
    if (changed.from[static_cast<std::size_t>(i)] != NoSquare) board[static_cast<std::size_t>(changed.from[static_cast<std::size_t>(i)])] = 0;
  for (int i = 0; i < changed.count; ++i)
    if (changed.to[static_cast<std::size_t>(i)] != NoSquare)
      board[static_cast<std::size_t>(changed.to[static_cast<std::size_t>(i)])] = changed.piece[static_cast<std::size_t>(i)];
  return board;
}

// Reads the board square by square, independently of ChangedPieces, with 0 for an empty square as
// in apply_changes.
std::array<int, 64> board_of(const Position& pos) {
  std::array<int, 64> board{};
  for (int s = 0; s < 64; ++s) board[static_cast<std::size_t>(s)] = pos.piece_on(s);
  return board;
}

TEST(StrongPosition, KeyChangesAndUndoAlongRandomGames) {
  // This generator only picks where null moves are tried. The walk has its own, so the draws here
  // do not alter the games.
  std::mt19937 rng(99);
  int moves = 0;
  // An ASSERT inside the visitor returns from the lambda only, so after a fatal failure the walk
  // still goes on to the next position.
  walk_random_games(60, 80, 5, [&](const Position& now, const std::vector<Move>& played) {
    ASSERT_EQ(now.key(), now.compute_key()) << now.fen();
    // The copy is set up from text and has no moves behind it, so equal checkers, blockers and
    // pinners show that do_move left the same derived state as a fresh set-up.
    Position copy;
    ASSERT_EQ(copy.set_fen(now.fen()), "");
    EXPECT_EQ(copy.fen(), now.fen());
    EXPECT_EQ(copy.key(), now.key()) << now.fen();
    EXPECT_EQ(copy.checkers(), now.checkers()) << now.fen();
    EXPECT_EQ(copy.state().blockers, now.state().blockers) << now.fen();
    EXPECT_EQ(copy.state().pinners, now.state().pinners) << now.fen();

    Position pos = now;
    MoveList list;
    generate_legal(pos, list);
    for (int i = 0; i < list.size; ++i) {
      const Move m = list.moves[static_cast<std::size_t>(i)].move;
      const std::string before = pos.fen();
      const std::array<int, 64> board = board_of(pos);
      // Must be read before the move is played. An en-passant victim is not on the target square:
      // ^ 8 flips the lowest bit of the rank, turning d6 into d5 and d3 into d4.
      const int victim = pos.is_capture(m) ? pos.piece_on(m.kind() == Move::EnPassant ? m.to() ^ 8 : m.to()) : 0;
      pos.do_move(m);
      ++moves;
      ASSERT_EQ(pos.key(), pos.compute_key()) << before << " " << move_text(m);
      EXPECT_EQ(apply_changes(board, pos.state().changed), board_of(pos)) << before << " " << move_text(m);
      EXPECT_EQ(pos.state().captured, victim) << before << " " << move_text(m);
      // After do_move the side to move is the opponent of the mover, so this recomputes the
      // attacks on the King that may just have been put in check, and ^ 3 selects the mover's men.
      EXPECT_EQ(pos.checkers(), pos.attackers_to(pos.king_square(pos.side_to_move()), pos.pieces()) &
                                    pos.pieces(pos.side_to_move() ^ 3));
      // Passing while in check would leave a King that can be taken at once, a position set_fen
      // rejects, so the fresh set-up below would fail. About one in four of the other positions is
      // tried.
      if (!pos.in_check() && rng() % 4 == 0) {
        pos.do_null_move();
        EXPECT_EQ(pos.key(), pos.compute_key()) << before << " " << move_text(m) << " null";
        Position fresh;
        ASSERT_EQ(fresh.set_fen(pos.fen()), "");
        EXPECT_EQ(fresh.key(), pos.key());
        pos.undo_null_move();
      }
      // Undone in reverse order, after the null move. The same pos serves the next move in the
      // list, so a faulty undo is fatal here rather than spreading into later comparisons.
      pos.undo_move(m);
      ASSERT_EQ(pos.fen(), before) << move_text(m);
      ASSERT_EQ(pos.key(), now.key()) << before << " " << move_text(m);
    }
    // game_ply counts moves since set_fen, not from the FEN's move number: one of the starts is at
    // move 15 and still begins at 0.
    EXPECT_EQ(pos.game_ply(), static_cast<int>(played.size()));
  });
  EXPECT_GT(moves, 50000);
}

TEST(StrongPosition, RepetitionsAndTheFiftyMoveRule) {
  const std::string bare = "4k3/8/8/8/8/8/8/4K3 w - - 0 1";
  auto play = [](Position& pos, const std::vector<std::string>& moves) {
    for (const std::string& text : moves) {
      if (text == "null") {
        pos.do_null_move();
        continue;
      }
      const Move m = parse_move(pos, text);
      ASSERT_FALSE(m.is_none()) << text << " in " << pos.fen();
      pos.do_move(m);
    }
  };
  Position pos;
  ASSERT_EQ(pos.set_fen(bare), "");
  // The King leaps like a knight here. After three plies no position has occurred twice; d6e8 then
  // restores the first one, and a single earlier occurrence is enough for a draw.
  play(pos, {"e1d3", "e8d6", "d3e1"});
  EXPECT_FALSE(pos.drawn_by_rule());
  play(pos, {"d6e8"});
  EXPECT_TRUE(pos.drawn_by_rule());
  play(pos, {"e1d3"});
  EXPECT_TRUE(pos.drawn_by_rule());
  // A repetition across a null move does not count.
  ASSERT_EQ(pos.set_fen(bare), "");
  // White goes out and back while Black passes twice, so board, side and key all match the start.
  // The key alone would therefore report a repetition.
  const std::uint64_t start_key = pos.key();
  play(pos, {"e1d3", "null", "d3e1", "null"});
  EXPECT_EQ(pos.key(), start_key);
  EXPECT_FALSE(pos.drawn_by_rule());
  // The fifty-move rule at 100 plies.
  ASSERT_EQ(pos.set_fen("4k3/8/8/8/8/8/P7/4K3 w - - 99 80"), "");
  EXPECT_FALSE(pos.drawn_by_rule());
  // A King move takes the clock from 99 to 100, while the pawn move from the same position below
  // resets it.
  play(pos, {"e1d3"});
  EXPECT_TRUE(pos.drawn_by_rule());
  ASSERT_EQ(pos.set_fen("4k3/8/8/8/8/8/P7/4K3 w - - 99 80"), "");
  play(pos, {"a2a3"});
  EXPECT_FALSE(pos.drawn_by_rule());
}

TEST(StrongPosition, PseudoLegalAcceptsExactlyTheGeneratedMoves) {
  int positions = 0, in_check = 0;
  // One flag for each possible 16-bit move value, reused between positions and therefore cleared
  // at each visit.
  std::vector<char> generated(65536);
  walk_random_games(14, 60, 11, [&](const Position& pos, const std::vector<Move>& played) {
    // Each visited position costs 65536 queries, so only every fifth ply is taken, plus all
    // positions in check. At most 14 * 60 / 5 = 168 come from the fifth plies, close to the 150
    // demanded at the end.
    if (played.size() % 5 != 0 && !pos.in_check()) return;
    ++positions;
    in_check += pos.in_check();
    MoveList all, legal;
    generate(pos, Generate::All, all);
    generate_legal(pos, legal);
    std::fill(generated.begin(), generated.end(), 0);
    for (int i = 0; i < all.size; ++i) generated[all.moves[static_cast<std::size_t>(i)].move.raw()] = 1;
    // Runs through every raw value, including ones no generator would produce, so pseudo_legal has
    // to cope with arbitrary bits.
    for (int raw = 0; raw < 65536; ++raw) {
      const Move m(static_cast<std::uint16_t>(raw));
      const bool pseudo = pos.pseudo_legal(m);
      ASSERT_EQ(pseudo, generated[static_cast<std::size_t>(raw)] != 0) << pos.fen() << " " << move_text(m) << " kind " << m.kind();
      // legal is asked only about moves that pseudo_legal has accepted.
      if (pseudo) {
        EXPECT_EQ(pos.legal(m), legal.contains(m)) << pos.fen() << " " << move_text(m);
      }
    }
  });
  EXPECT_GT(positions, 150);
  EXPECT_GT(in_check, 5);
}

// Whether a move gives check, told without playing it, against playing it:
// castling and en passant are always counted (they are rare and looked at
// in full by the search).
TEST(StrongPosition, GivesCheckAgreesWithPlayingTheMove) {
  int checks = 0, discovered = 0;
  walk_random_games(30, 80, 23, [&](const Position& now, const std::vector<Move>&) {
    Position pos = now;
    MoveList legal;
    generate_legal(pos, legal);
    for (int i = 0; i < legal.size; ++i) {
      const Move m = legal.moves[static_cast<std::size_t>(i)].move;
      // Asked before the move is played, since gives_check judges from the position in front of
      // it.
      const bool told = pos.gives_check(m);
      pos.do_move(m);
      const bool checked = pos.in_check();
      pos.undo_move(m);
      // For these kinds the answer must be true even when the move gives no check, so it is not
      // compared with the played result.
      if (m.kind() == Move::Castling || m.kind() == Move::EnPassant) {
        EXPECT_TRUE(told);
        continue;
      }
      ASSERT_EQ(told, checked) << pos.fen() << " " << move_text(m);
      checks += checked;
      // Relies on the undo above: moved_type is asked with the move not yet played.
      discovered += checked && pos.moved_type(m) == tarvok::King;
    }
  });
  EXPECT_GT(checks, 100);
  EXPECT_GT(discovered, 0) << "a King's move can check only by uncovering a slider";
}

}  // namespace
