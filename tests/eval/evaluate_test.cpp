/*
 * Builds small positions, loads them into the global state and checks what `evaluate` returns and
 * what it adds to the positional sums. The tests drive two globals: `game_phase` selects which
 * terms apply, and `GameState` holds the material and positional sums by colour. Outside phase 3
 * an evaluation changes those sums and adds a little random noise to its score, so a term is
 * measured on the sums, which carry no noise. A single term is then isolated by subtracting one
 * phase from another. Position setup comes first, then the phase, then the evaluation, and whoever
 * needs unchanged sums must save and restore `GameState`.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "eval/evaluate.h"
#include "eval/prepare.h"
#include "movegen/generate.h"
#include "position/fen.h"
#include "position/make_move.h"
#include "position/position.h"
#include "support/test_support.h"

namespace tarvok {
namespace {

using testing::find_move;
using testing::play;
using testing::square;

// A FEN from a list of (square, letter) pairs; letters as in FEN (K King, M Mann, upper case White).
std::string make_fen(const std::vector<std::pair<std::string, char>>& pieces, char side) {
  // Indexed by rank, then file, so "e4" lands in grid[3][4]. Zero marks an empty square, and a
  // later pair on the same square replaces the earlier one.
  std::array<std::array<char, 8>, 8> grid{};
  for (auto& row : grid) row.fill(0);
  for (const auto& [name, letter] : pieces) grid[name[1] - '1'][name[0] - 'a'] = letter;
  std::string fen;
  // FEN runs from rank 8 down to rank 1 and from file a to file h. A lone King on e1 makes the
  // last rank "4K3".
  for (int rank = 7; rank >= 0; --rank) {
    int empty = 0;
    for (int file = 0; file < 8; ++file) {
      if (grid[rank][file] == 0) {
        ++empty;
        continue;
      }
      if (empty) fen += static_cast<char>('0' + empty);
      empty = 0;
      fen += grid[rank][file];
    }
    // Writes the empty squares left after the last piece; a rank without pieces becomes "8" here.
    if (empty) fen += static_cast<char>('0' + empty);
    if (rank) fen += '/';
  }
  return fen + ' ' + side + " - - 0 20";
}

// The change that one evaluation makes to `color`'s positional sum in `phase`;
// GameState is put back afterwards.
int structural_terms(int phase, int color) {
  // The phase is not put back, so a caller that evaluates afterwards must set its own.
  game_phase = phase;
  const GameStateBlock saved = GameState;
  // White is passed whichever colour is measured, because one evaluation updates the sums of both
  // sides. The score is dropped, and the noise with it.
  evaluate(White);
  const int delta = GameState.positional[color] - saved.positional[color];
  GameState = saved;
  return delta;
}

TEST(Evaluate, NoiseStaysWithinZeroToFourAndVanishesInTheMatingPhase) {
  for (int phase : {0, 1, 2}) {
    testing::setup(StartFen);
    // The entries for White and Black are 1 and 2. Unequal sums make their part visible: for Black
    // they contribute 12 - 37 = -25 before any structural terms.
    GameState.positional = {0, 37, 12};
    std::array<int, 5> seen{};
    // If the five values are equally likely, 300 draws miss a given one with a chance of about
    // 0.8^300, near 10^-29, so the check below does not fail by bad luck.
    for (int i = 0; i < 300; ++i) {
      game_phase = phase;
      const GameStateBlock saved = GameState;
      const int score = evaluate(Black);
      // Read after the evaluation, whose score already includes the structural terms it has just
      // added to the sums. Read earlier, those terms would be mistaken for noise.
      const int base = GameState.material[Black] - GameState.material[White] + GameState.positional[Black] -
                       GameState.positional[White];
      const int noise = score - base;
      ASSERT_GE(noise, 0) << "phase " << phase;
      ASSERT_LE(noise, 4) << "phase " << phase;
      ++seen[noise];
      GameState = saved;
    }
    for (int n = 0; n < 5; ++n) EXPECT_GT(seen[n], 0) << "noise " << n << " never drawn in phase " << phase;
  }

  testing::setup(make_fen({{"e1", 'K'}, {"d1", 'Q'}, {"a8", 'k'}, {"c3", 'p'}}, 'w'));
  game_phase = 3;
  // Sums this far apart would shift the score by 1000 if the mating phase counted them. Fifty
  // equal results also show that it draws no noise.
  GameState.positional = {0, 500, -500};
  const GameStateBlock before = GameState;
  const int expected = GameState.material[White] - GameState.material[Black] + king_chase_score(White);
  for (int i = 0; i < 50; ++i) ASSERT_EQ(evaluate(White), expected);
  EXPECT_TRUE(GameState == before) << "the mating phase adds no structural terms";
}

struct ChaseCase {
  std::string ours, theirs;  // King squares of the side scored and of its opponent
  int side;
  int expected;
};

TEST(Evaluate, MatingPhaseIsMaterialPlusKingChase) {
  // Each expected value fits 80, less 10 for each step between the enemy King and its nearest
  // edge, less 5 for each King step between the two Kings. For c5 against c3 that is 80 - 20 - 10
  // = 50, and for h8 against b2 it is 80 - 10 - 30 = 40.
  const ChaseCase cases[] = {
      {"h4", "d4", White, 30},  // enemy King in the centre, four steps away
      {"a1", "e5", White, 30},
      {"h1", "d5", White, 30},
      {"a8", "e4", White, 30},
      {"h8", "d4", Black, 30},
      {"b2", "a1", White, 75},  // enemy King in the corner, Kings side by side
      {"g7", "h8", White, 75},
      {"g2", "h1", Black, 75},
      {"a6", "a4", White, 70},
      {"c5", "c3", White, 50},
      {"h8", "b2", White, 40},
      {"h8", "a1", White, 45},
  };
  for (const ChaseCase& c : cases) {
    const char our_letter = c.side == White ? 'K' : 'k';
    const char their_letter = c.side == White ? 'k' : 'K';
    testing::setup(make_fen({{c.ours, our_letter}, {c.theirs, their_letter}}, c.side == White ? 'w' : 'b'));
    game_phase = 3;
    EXPECT_EQ(king_chase_score(c.side), c.expected) << c.ours << " against " << c.theirs;
    EXPECT_EQ(evaluate(c.side), c.expected) << "equal material: the score is the chase term alone";
  }

  // With a Queen up the material difference is added.
  testing::setup(make_fen({{"h4", 'K'}, {"a8", 'Q'}, {"d4", 'k'}}, 'w'));
  game_phase = 3;
  EXPECT_EQ(GameState.material[White] - GameState.material[Black], 900);
  EXPECT_EQ(evaluate(White), 900 + 30);
  // The chase term differs by side, so the two scores are not negatives of each other: White gets
  // 900 + 30 = 930, Black -900 + 60 = -840.
  EXPECT_EQ(evaluate(Black), -900 + king_chase_score(Black));
  EXPECT_EQ(king_chase_score(Black), 80 - 0 - 5 * 4) << "White's King on the h-file edge, four steps away";
}

struct PawnCase {
  std::vector<std::string> pawns;  // White's; Black's are the same files mirrored
  int expected;
};

TEST(Evaluate, DoubledAndIsolatedPawns) {
  // An isolated pawn costs 20, counted for each pawn, so b2, b3 and d2 give 60 and the doubled
  // pair 10 more. Three isolated pawns on one file cost 60 + 15, not 60 + 20.
  const PawnCase cases[] = {
      {{"b2", "b3"}, -50},  // 10 doubled + 40 isolated
      {{"g2", "g4"}, -50},
      {{"e2", "e3", "e4"}, -75},
      {{"a2"}, 0},  // the edge files are never isolated
      {{"h3"}, 0},
      {{"a2", "a3"}, -10},
      {{"c2"}, -20},
      {{"a2", "c2"}, -20},
      {{"c2", "e2"}, -40},
      {{"c2", "d2"}, 0},
      {{"a2", "b2", "b3"}, -10},
      {{"b2", "c3", "c4"}, -10},
      {{"b2", "b3", "d2"}, -70},
      {{"b2", "d2", "f2", "h2"}, -60},
  };
  for (const PawnCase& c : cases) {
    for (int color : {White, Black}) {
      std::vector<std::pair<std::string, char>> pieces{{"h1", 'K'}, {"a8", 'k'}};
      for (const std::string& p : c.pawns) {
        std::string at = p;
        // Mirrors the rank and keeps the file: '2' becomes '7' and '3' becomes '6'.
        if (color == Black) at[1] = static_cast<char>('1' + '8' - p[1]);
        pieces.push_back({at, color == White ? 'P' : 'p'});
      }
      testing::setup(make_fen(pieces, 'w'));
      // Phase 2 has the pawn structure alone; phases 0 and 1 add it too.
      EXPECT_EQ(structural_terms(2, color), c.expected) << "pawns " << ::testing::PrintToString(c.pawns) << " colour " << color;
      EXPECT_EQ(structural_terms(2, OpponentOf[color]), 0);
      EXPECT_EQ(structural_terms(3, color), 0) << "no structural terms in the mating phase";
    }
  }
}

struct ShieldCase {
  std::string king;
  std::vector<std::string> own_pawns;
  std::vector<std::string> enemy_pawns;
  int color;
  int expected;
};

TEST(Evaluate, PawnShieldInFrontOfTheKing) {
  // A pawn directly ahead of the King or diagonally ahead counts 4, and one a rank further on
  // those same files counts 2. Hence d2, e2, f2 and e3 before e1 give 3 * 4 + 2 = 14, while c2, g2
  // and e4 fall outside the area. On an edge file only two files count.
  const ShieldCase cases[] = {
      {"e1", {"d2", "e2", "f2", "e3"}, {}, White, 14},
      {"e1", {"d3"}, {}, White, 2},
      {"e1", {"c2", "g2", "e4"}, {}, White, 0},
      {"e1", {}, {"d2", "e3"}, White, 0},  // only the King's own pawns shield it
      {"a1", {"a2", "b2", "b3"}, {}, White, 10},
      {"h1", {"g2", "h3"}, {}, White, 6},
      {"e3", {"d4", "e5", "f5"}, {}, White, 8},
      {"e8", {"d7", "e7", "f7", "e6"}, {}, Black, 14},
      {"h8", {"g7", "h6"}, {}, Black, 6},
      {"a8", {"a7", "b6", "c7"}, {}, Black, 6},
  };
  for (const ShieldCase& c : cases) {
    const bool white = c.color == White;
    std::vector<std::pair<std::string, char>> pieces{{c.king, white ? 'K' : 'k'},
                                                     {white ? "h8" : "h1", white ? 'k' : 'K'}};
    // A King in an h-file corner sends the enemy King to the a-file, so the two never share a
    // file.
    if (c.king == "h8" || c.king == "h1") pieces[1].first = white ? "a8" : "a1";
    for (const std::string& p : c.own_pawns) pieces.push_back({p, white ? 'P' : 'p'});
    for (const std::string& p : c.enemy_pawns) pieces.push_back({p, white ? 'p' : 'P'});
    testing::setup(make_fen(pieces, white ? 'w' : 'b'));
    // Phase 0 has shield and pawn structure (no Bishops here), phase 2 the structure alone.
    EXPECT_EQ(structural_terms(0, c.color) - structural_terms(2, c.color), c.expected) << "King " << c.king;
  }
}

struct KingFileCase {
  std::string king;
  std::vector<std::pair<std::string, char>> pawns;
  int color;
  int expected;
};

TEST(Evaluate, KingFileInTheMiddleGame) {
  // The term depends on which colours have a pawn on the King's own file: neither costs 50, just
  // one costs 10 whichever side owns it, and both cost nothing. Pawns on neighbouring files do not
  // help.
  const KingFileCase cases[] = {
      {"e1", {}, White, -50},
      {"e1", {{"e2", 'P'}}, White, -10},
      {"e1", {{"e7", 'p'}}, White, -10},
      {"e1", {{"e2", 'P'}, {"e7", 'p'}}, White, 0},
      {"e1", {{"d2", 'P'}, {"f7", 'p'}}, White, -50},
      {"a1", {{"a2", 'P'}}, White, -10},
      {"d8", {}, Black, -50},
      {"d8", {{"d7", 'p'}, {"d2", 'P'}}, Black, 0},
      {"d8", {{"d7", 'p'}}, Black, -10},
  };
  for (const KingFileCase& c : cases) {
    const bool white = c.color == White;
    std::vector<std::pair<std::string, char>> pieces{{c.king, white ? 'K' : 'k'}, {white ? "h8" : "h1", white ? 'k' : 'K'}};
    for (const auto& p : c.pawns) pieces.push_back(p);
    testing::setup(make_fen(pieces, white ? 'w' : 'b'));
    // Phase 1 adds the King-file term to everything phase 0 has.
    EXPECT_EQ(structural_terms(1, c.color) - structural_terms(0, c.color), c.expected) << "King " << c.king;
  }
}

struct AlignmentCase {
  std::vector<std::pair<std::string, char>> pieces;
  char side;
  int color;  // whose sum is measured
  int expected;
};

TEST(Evaluate, BishopAlignmentWithKingQueenAndRooks) {
  // Each enemy King, Queen or Rook on a diagonal of a Bishop earns that Bishop's side 5, so two
  // targets give 10.
  const AlignmentCase cases[] = {
      // Queen h6 and King a3 both on c1's diagonals; the Mann on e3 in between does not matter.
      {{{"c1", 'B'}, {"g1", 'K'}, {"h6", 'q'}, {"a3", 'k'}, {"e3", 'm'}}, 'b', White, 10},
      {{{"c1", 'B'}, {"g1", 'K'}, {"a3", 'r'}, {"h8", 'k'}}, 'w', White, 5},
      // Rook slots 2 (h2, off the diagonals) and 3 (h6, on one).
      {{{"c1", 'B'}, {"g1", 'K'}, {"h2", 'r'}, {"h6", 'r'}, {"h8", 'k'}}, 'w', White, 5},
      {{{"c1", 'B'}, {"g1", 'K'}, {"h5", 'q'}, {"h8", 'k'}}, 'w', White, 0},
      {{{"c1", 'B'}, {"g1", 'K'}, {"e3", 'm'}, {"h8", 'k'}}, 'w', White, 0},  // Manns are no targets
      {{{"c1", 'B'}, {"f1", 'B'}, {"e1", 'K'}, {"a6", 'q'}, {"h3", 'r'}, {"h8", 'k'}}, 'w', White, 10},
      {{{"f8", 'b'}, {"a8", 'k'}, {"a3", 'Q'}, {"e1", 'K'}}, 'b', Black, 5},
      {{{"c8", 'b'}, {"a8", 'k'}, {"h3", 'K'}}, 'w', Black, 5},
      {{{"c1", 'B'}, {"g1", 'K'}, {"h6", 'q'}, {"a3", 'k'}}, 'b', Black, 0},
  };
  for (const AlignmentCase& c : cases) {
    testing::setup(make_fen(c.pieces, c.side));
    // With no pawns on the board, shield and pawn structure give 0, which leaves alignment as the
    // whole change in phase 0.
    EXPECT_EQ(structural_terms(0, c.color), c.expected) << make_fen(c.pieces, c.side);
    EXPECT_EQ(structural_terms(2, c.color), 0) << "no alignment term in the endgame";
  }
}

TEST(Evaluate, StructuralTermsAccumulateInGameState) {
  testing::setup(make_fen({{"h1", 'K'}, {"a8", 'k'}, {"c2", 'P'}}, 'w'));
  game_phase = 2;
  // The isolated pawn on c2 takes 20 from White at each evaluation, and nothing is restored
  // between the two calls: 100 becomes 80, then 60. The scores without noise are therefore m + 80
  // - 60 and m + 60 - 60.
  GameState.positional = {0, 100, 60};
  const int m = GameState.material[White] - GameState.material[Black];
  const int first = evaluate(White);
  EXPECT_EQ(GameState.positional[White], 80);
  EXPECT_EQ(GameState.positional[Black], 60);
  EXPECT_GE(first - (m + 20), 0);
  EXPECT_LE(first - (m + 20), 4);
  const int second = evaluate(White);
  EXPECT_EQ(GameState.positional[White], 60) << "the second evaluation starts from the first one's sums";
  EXPECT_GE(second - m, 0);
  EXPECT_LE(second - m, 4);
}


TEST(Evaluate, ThirdRepetitionScoresZero) {
  // There are no castling rights, so the Rook moves below cannot lose any, and the position truly
  // recurs.
  testing::setup("4k2r/8/8/8/8/8/8/R2QK3 w - - 0 10");
  const int start_ply = GameState.ply;
  // Four plies bring back the same position with the same side to move, so two cycles after the
  // start make the third occurrence.
  auto cycle = [] {
    play(White, "a1", "a2");
    play(Black, "h8", "h7");
    play(White, "a2", "a1");
    play(Black, "h7", "h8");
  };
  game_phase = 1;
  // A bound of 500 instead of an exact score leaves room for noise and for positional terms that
  // build up from call to call.
  EXPECT_GT(evaluate(White), 500);
  cycle();
  game_phase = 1;
  EXPECT_GT(evaluate(White), 500) << "the second occurrence is scored normally";
  EXPECT_LT(evaluate(Black), -500);
  cycle();
  ASSERT_EQ(GameState.ply, start_ply + 8);
  for (int phase : {0, 1, 2, 3}) {
    game_phase = phase;
    EXPECT_EQ(evaluate(White), 0) << "phase " << phase;
    EXPECT_EQ(evaluate(Black), 0) << "phase " << phase;
  }

  // Only plies down to the last capture or pawn move count.
  game_phase = 1;
  // The three occurrences stand at ply - 8, ply - 4 and ply. A limit of ply - 7 cuts off the first
  // and leaves two, while ply - 8 still includes it.
  const int ply = GameState.ply;
  GameState.last_irreversible = ply - 7;
  EXPECT_GT(evaluate(White), 500) << "the first occurrence lies before the last irreversible move";
  GameState.last_irreversible = ply - 8;
  EXPECT_EQ(evaluate(White), 0) << "the first occurrence is the last irreversible ply itself";
  GameState.last_irreversible = ply + 1;
  EXPECT_GT(evaluate(White), 500) << "no test while ply is below last_irreversible";
}

}  // namespace
}  // namespace tarvok
