#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "movegen/generate.h"
#include "position/fen.h"
#include "position/make_move.h"
#include "position/position.h"
#include "strong/board/position.h"
#include "strong/eval_terms.h"
#include "strong/hand_eval.h"
#include "support/test_support.h"

namespace tarvok::strong {
namespace {

// The same position with the colours exchanged: ranks reversed, cases swapped, the other side to move.
std::string colour_mirror(const std::string& fen) {
  std::istringstream in(fen);
  std::string board, side, castling, ep, rest;
  in >> board >> side >> castling >> ep;
  std::getline(in, rest);
  std::vector<std::string> ranks;
  std::stringstream rows(board);
  for (std::string row; std::getline(rows, row, '/');) ranks.push_back(row);
  std::reverse(ranks.begin(), ranks.end());
  std::string mirrored;
  for (const auto& row : ranks) {
    if (!mirrored.empty()) mirrored += '/';
    for (char c : row) mirrored += std::isupper(c) ? std::tolower(c) : std::toupper(c);
  }
  std::string rights;
  for (char c : castling) rights += c == '-' ? c : (std::isupper(c) ? std::tolower(c) : std::toupper(c));
  if (ep != "-") ep[1] = static_cast<char>('1' + '8' - ep[1]);
  return mirrored + ' ' + (side == "w" ? "b" : "w") + ' ' + rights + ' ' + ep + rest;
}

// The same position reflected from the a-file to the h-file (no castling rights).
std::string file_mirror(const std::string& fen) {
  std::istringstream in(fen);
  std::string board, side;
  in >> board >> side;
  std::string mirrored, row;
  std::stringstream rows(board);
  while (std::getline(rows, row, '/')) {
    if (!mirrored.empty()) mirrored += '/';
    std::reverse(row.begin(), row.end());
    mirrored += row;
  }
  return mirrored + ' ' + side + " - - 0 30";
}

Position position_of(const std::string& fen) {
  Position pos;
  EXPECT_EQ(pos.set_fen(fen), "") << fen;
  return pos;
}

int score_of(const std::string& fen) { return hand_evaluate(position_of(fen)); }

FeatureCounts features_of(const std::string& fen, int* phase = nullptr) {
  FeatureCounts features;
  const int p = collect_features(position_of(fen), features);
  if (phase) *phase = p;
  return features;
}

// Positions from every phase, with promoted pieces, passed pawns, exposed Kings and castling rights.
const std::vector<std::string> SamplePositions{
    "rmbqkbmr/pppppppp/8/8/8/8/PPPPPPPP/RMBQKBMR w KQkq - 0 1",
    "rmbqkbmr/pppp1ppp/8/4p3/4P3/5M2/PPPP1PPP/RMBQKB1R b KQkq - 1 2",
    "r1bq1rk1/ppp2ppp/2m1bm2/3pp3/3PP3/2MB1M2/PPP2PPP/R1BQ1RK1 w - - 4 9",
    "2r3k1/1p3ppp/p1m5/3Pp3/1P2P3/P4M2/5PPP/2R3K1 b - - 0 24",
    "8/3P4/1k6/8/8/5Q2/6K1/8 w - - 0 60",
    "4k3/8/8/3M4/8/8/2R5/6K1 w - - 0 70",
    "rmbqk2r/pppp1ppp/5m2/2b1p3/2B1P3/5M2/PPPP1PPP/RMBQK2R w KQkq e6 0 4",
    "8/8/2M5/8/4k3/8/1QQ5/6K1 b - - 0 80",
};

TEST(StrongEvaluate, ExchangingTheColoursGivesTheSameScoreToTheSideToMove) {
  for (const auto& fen : SamplePositions) {
    const int score = score_of(fen);
    EXPECT_EQ(score, score_of(colour_mirror(fen))) << fen;
  }
}

TEST(StrongEvaluate, ReflectingTheBoardLeftToRightChangesNothing) {
  for (const auto& fen : SamplePositions) {
    EXPECT_EQ(score_of(file_mirror(fen)), score_of(colour_mirror(file_mirror(fen)))) << fen;
    EXPECT_EQ(score_of(fen.substr(0, fen.find(' ')) + (fen.find(" w ") != std::string::npos ? " w" : " b") + " - - 0 30"),
              score_of(file_mirror(fen)))
        << fen;
  }
}

TEST(StrongEvaluate, LeavesThePositionAsItWasAndRepeatsItself) {
  for (const auto& fen : SamplePositions) {
    const Position pos = position_of(fen);
    const int first = hand_evaluate(pos);
    EXPECT_EQ(first, hand_evaluate(pos)) << fen;
    EXPECT_EQ(pos.fen(), position_of(fen).fen()) << fen;
  }
}

TEST(StrongEvaluate, MaterialDecidesClearCases) {
  // White is a Queen up; then a Rook down; the start position is close to level.
  EXPECT_GT(score_of("rmb1kbmr/pppppppp/8/8/8/8/PPPPPPPP/RMBQKBMR w KQkq - 0 1"), 700);
  EXPECT_LT(score_of("rmbqkbmr/pppppppp/8/8/8/8/PPPPPPPP/1MBQKBMR w Kkq - 0 1"), -300);
  EXPECT_LT(std::abs(score_of("rmbqkbmr/pppppppp/8/8/8/8/PPPPPPPP/RMBQKBMR w KQkq - 0 1")), 50);
}

TEST(StrongEvaluate, PhaseRunsFromAllPiecesToNone) {
  int phase = -1;
  features_of("rmbqkbmr/pppppppp/8/8/8/8/PPPPPPPP/RMBQKBMR w KQkq - 0 1", &phase);
  EXPECT_EQ(phase, PhaseMax);
  features_of("4k3/pppp4/8/8/8/8/4PPPP/4K3 w - - 0 40", &phase);
  EXPECT_EQ(phase, 0);
  features_of("4k3/8/8/8/8/8/8/Q3K3 w - - 0 40", &phase);
  EXPECT_EQ(phase, 4);
}

TEST(StrongEvaluate, TheTermGroupsTileTheWeightTable) {
  int next = 0;
  for (const auto& group : TermGroups) {
    EXPECT_EQ(group.first, next) << group.name;
    next = group.first + group.size;
  }
  EXPECT_EQ(next, TermCount);
}

// A King in the corner has two leaps; each one a Rook covers or an own man blocks is lost.
TEST(StrongEvaluate, CountsTheKingsSafeLeaps) {
  struct Case {
    const char* fen;
    int white_escapes;
  };
  const Case cases[] = {
      {"4k3/8/8/8/8/8/8/K7 w - - 0 40", 2},          // b3 and c2
      {"4k3/8/8/8/8/7r/8/K7 w - - 0 40", 1},         // the Rook on h3 covers b3
      {"4k3/8/8/8/8/7r/2P5/K7 w - - 0 40", 0},       // and the own pawn stands on c2
      {"4k3/8/8/8/3K4/8/8/8 w - - 0 40", 8},
  };
  for (const auto& c : cases) {
    const FeatureCounts features = features_of(c.fen);
    // Black's King has its own row; White's escapes show as a +1 at their count unless both match.
    int found = -1;
    for (int n = 0; n <= EscapeMax; ++n)
      if (features.counts[KingEscapes + n] > 0) found = n;
    EXPECT_EQ(found, c.white_escapes) << c.fen;
  }
}

TEST(StrongEvaluate, CountsTheSquaresFromWhichARookChecksSafely) {
  // White King on e1: a Black Rook on a4 can check from e4 and from a1 (White's features count positive);
  // once a White pawn covers e4 (from d3) only a1 is left.
  const FeatureCounts open = features_of("7k/8/8/8/r7/8/8/4K3 w - - 0 40");
  EXPECT_EQ(open.counts[SafeCheck + 2], 2);
  const FeatureCounts covered = features_of("7k/8/8/8/r7/3P4/8/4K3 w - - 0 40");
  EXPECT_EQ(covered.counts[SafeCheck + 2], 1);
}

TEST(StrongEvaluate, FindsPassedPawnsAndTheirStructure) {
  // White's d-pawn is passed on the sixth rank; Black's pawns on a7 and a6 are doubled and isolated.
  const FeatureCounts features = features_of("4k3/p7/p2P4/8/8/8/8/4K3 w - - 0 40");
  EXPECT_EQ(features.counts[PassedPawn + 5], 1);
  EXPECT_EQ(features.counts[DoubledPawn], -1);
  EXPECT_EQ(features.counts[IsolatedPawn], 1 - 2);
  // An enemy pawn on the next file ahead stops it from being passed.
  EXPECT_EQ(features_of("4k3/2p5/3P4/8/8/8/8/4K3 w - - 0 40").counts[PassedPawn + 5], 0);
}

TEST(StrongEvaluate, OnlyTheSideWellAheadHuntsTheKing) {
  // White has a Rook and a Mann against nothing: its hunt terms count, Black's do not.
  const FeatureCounts features = features_of("k7/8/8/3M4/8/8/2R5/6K1 w - - 0 70");
  EXPECT_EQ(features.counts[HuntedKingEdge + 0], 1);
  int hunter_rows = 0;
  for (int n = 0; n <= LeapDistanceMax; ++n) hunter_rows += features.counts[HunterKingLeaps + n];
  EXPECT_EQ(hunter_rows, 1);
  // Level material: no hunt.
  const FeatureCounts level = features_of("k7/8/8/3M4/8/8/2r5/6K1 w - - 0 70");
  EXPECT_EQ(level.counts[HuntedKingEdge + 0], 0);
}

TEST(StrongEvaluate, TheHuntedKingIsWorseOffOnTheEdgeWithFewLeaps) {
  // Queen and Mann against a bare King: the King in the corner scores worse for its owner than in the centre.
  EXPECT_LT(score_of("8/8/8/8/8/8/2QM4/k5K1 b - - 0 70"), score_of("8/8/8/8/3k4/8/2QM4/6K1 b - - 0 70"));
}

// The bitboard board's evaluation gives every recorded position its recorded score,
// and the tuner's feature counts add up to that score.
TEST(StrongEvaluate, TheBitboardBoardScoresTheRecordedPositionsAsRecorded) {
  std::ifstream in(std::string(TARVOK_TEST_DATA) + "/hand_eval_scores.txt");
  int checked = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    const auto split = line.find(';');
    const std::string fen = line.substr(0, split);
    Position pos;
    ASSERT_EQ(pos.set_fen(fen), "") << fen;
    const int score = hand_evaluate(pos);
    EXPECT_EQ(score, std::stoi(line.substr(split + 1))) << fen;
    FeatureCounts counts;
    const int phase = collect_features(pos, counts);
    ScoreSum sum;
    for (int term = 0; term < TermCount; ++term) {
      sum.mg += counts.counts[term] * StrongWeights[term].mg;
      sum.eg += counts.counts[term] * StrongWeights[term].eg;
    }
    const int white = taper(sum.mg, sum.eg, phase);
    EXPECT_EQ(pos.side_to_move() == White ? white : -white, score) << fen;
    ++checked;
  }
  EXPECT_GT(checked, 300) << "cannot read " << TARVOK_TEST_DATA << "/hand_eval_scores.txt";
}

// Writes data/hand_eval_scores.txt, the scores the hand evaluation gives positions from
// random legal games (captures and promotions favoured, so that many reach the endgame)
// from the start position and from the perft records' FENs. Rerun it when the evaluation
// is meant to change:
//   tarvok_tests --gtest_also_run_disabled_tests --gtest_filter='*WriteTheScoreFixture'
TEST(StrongEvaluate, DISABLED_WriteTheScoreFixture) {
  std::vector<std::string> starts{StartFen};
  std::ifstream perft(std::string(TARVOK_TEST_DATA) + "/perft_divides.txt");
  for (std::string line; std::getline(perft, line);)
    if (line.rfind("fen: ", 0) == 0) starts.push_back(line.substr(5));
  ASSERT_GT(starts.size(), 1u);

  std::mt19937 rng(20240611);
  std::vector<std::string> fens;
  for (std::size_t start = 0; start < starts.size(); ++start) {
    const int games = start == 0 ? 20 : 2;
    for (int game = 0; game < games; ++game) {
      int side = testing::setup(starts[start]);
      if (game == 0) fens.push_back(position_to_fen(side));
      const int length = 10 + static_cast<int>(rng() % 220);
      for (int ply = 0; ply < length; ++ply) {
        tarvok::MoveList list;
        list.last = -1;
        generate_moves_unsorted(side, list);
        if (list.last < 0) break;
        std::vector<int> captures, promotions;
        for (int i = 0; i <= list.last; ++i) {
          if (list.moves[i].captured_type != Empty) captures.push_back(i);
          if (list.moves[i].special > 0) promotions.push_back(i);
        }
        int pick = static_cast<int>(rng() % (list.last + 1));
        if (!promotions.empty() && rng() % 2 == 0)
          pick = promotions[rng() % promotions.size()];
        else if (!captures.empty() && rng() % 4 == 0)
          pick = captures[rng() % captures.size()];
        make_move(side, list.moves[pick]);
        side = OpponentOf[side];
        if (rng() % 16 == 0 || ply == length - 1) fens.push_back(position_to_fen(side));
      }
    }
  }

  std::ofstream out(std::string(TARVOK_TEST_DATA) + "/hand_eval_scores.txt");
  out << "# FEN;score: the strong style's hand evaluation for the side to move.\n"
         "# Written by the disabled test StrongEvaluate.WriteTheScoreFixture (tests/strong/evaluate_test.cpp).\n";
  std::set<std::string> seen;
  for (const auto& fen : fens)
    if (seen.insert(fen).second) out << fen << ';' << score_of(fen) << '\n';
}

}  // namespace
}  // namespace tarvok::strong
