/*
 * Turns a Position into the hand-written score for the side to move, working on 64-bit boards.
 * hand_evaluate passes a sink to collect_features, which gathers both sides' men, runs the piece
 * terms of both colours and then the King, threat, pawn and hunt terms; the returned phase blends
 * the two sums. The order is binding, because the piece terms complete the attack sets and
 * pressure in SideFacts that later terms read for both the own and the enemy side.
 */
#include "strong/hand_eval.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>

#include "control/types.h"
#include "strong/board/bitboard.h"
#include "strong/board/position.h"

namespace tarvok::strong {

namespace {

// Masks a set before a sideways shift. Without it a pawn on file 0, square 8, shifted by 7 would
// attack square 15 on the far side of its own rank.
constexpr Bitboard NotFileA = ~file_bb(0);
constexpr Bitboard NotFileH = ~file_bb(7);

// Fewest knight leaps between two squares of the empty board (0 to 6).
constexpr auto LeapDistance = [] {
  constexpr std::array<std::array<int, 2>, 8> leaps{
      {{1, 2}, {2, 1}, {2, -1}, {1, -2}, {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}}};
  std::array<std::array<std::uint8_t, 64>, 64> distance{};
  for (int from = 0; from < 64; ++from) {
    std::array<int, 64> queue{};
    // 255 means not reached yet. The queue hands out squares in order of distance, so the first
    // value written is the smallest, and a square enters the 64 slots only once.
    for (auto& d : distance[from]) d = 255;
    int head = 0, tail = 0;
    distance[from][from] = 0;
    queue[tail++] = from;
    while (head < tail) {
      const int square = queue[head++];
      for (const auto& [df, dr] : leaps) {
        const int file = file_of_square(square) + df, rank = rank_of_square(square) + dr;
        if (file < 0 || file > 7 || rank < 0 || rank > 7) continue;
        const int next = make_square64(file, rank);
        if (distance[from][next] != 255) continue;
        distance[from][next] = static_cast<std::uint8_t>(distance[from][square] + 1);
        queue[tail++] = next;
      }
    }
  }
  return distance;
}();

// The squares on this and the neighbouring files ahead of a pawn of each colour.
constexpr auto PassedSpan = [] {
  // Indexed by colour, slot 0 unused. Squares level with or behind the pawn are left out, so an
  // enemy pawn beside it does not stop it from being passed.
  std::array<std::array<Bitboard, 64>, 3> span{};
  for (int square = 0; square < 64; ++square)
    for (int other = 0; other < 64; ++other) {
      const int file_gap = file_of_square(square) - file_of_square(other);
      if (file_gap < -1 || file_gap > 1) continue;
      if (rank_of_square(other) > rank_of_square(square)) span[White][square] |= square_bb(other);
      if (rank_of_square(other) < rank_of_square(square)) span[Black][square] |= square_bb(other);
    }
  return span;
}();

// King distance: the larger of the file and the rank difference.
int distance(int a, int b) {
  return std::max(std::abs(file_of_square(a) - file_of_square(b)), std::abs(rank_of_square(a) - rank_of_square(b)));
}

int leap_distance(int a, int b) { return LeapDistance[static_cast<std::size_t>(a)][static_cast<std::size_t>(b)]; }

int relative_rank(int color, int square) { return color == White ? rank_of_square(square) : 7 - rank_of_square(square); }

// Piece-square index: relative rank by four, then the file's distance from the nearer edge.
int half_board_index(int color, int square) {
  const int file = file_of_square(square);
  return relative_rank(color, square) * 4 + (file < 4 ? file : 7 - file);
}

int edge_distance(int square) {
  const int file = file_of_square(square), rank = rank_of_square(square);
  const int to_file_edge = file < 4 ? file : 7 - file;
  const int to_rank_edge = rank < 4 ? rank : 7 - rank;
  return to_file_edge < to_rank_edge ? to_file_edge : to_rank_edge;
}

// Population count by arithmetic: built for every x86-64, std::popcount is a library call.
constexpr int count(Bitboard set) {
  set = set - ((set >> 1) & 0x5555555555555555ULL);
  set = (set & 0x3333333333333333ULL) + ((set >> 2) & 0x3333333333333333ULL);
  set = (set + (set >> 4)) & 0x0F0F0F0F0F0F0F0FULL;
  return static_cast<int>((set * 0x0101010101010101ULL) >> 56);
}

// A white pawn on 12 attacks 19 and 21, a black one on 52 attacks 43 and 45. The result is a
// union, so two pawns hitting one square leave a single bit.
Bitboard pawn_attack_set(int color, Bitboard pawns) {
  return color == White ? ((pawns & NotFileA) << 7) | ((pawns & NotFileH) << 9)
                        : ((pawns & NotFileA) >> 9) | ((pawns & NotFileH) >> 7);
}

constexpr std::array<int, 7> PhaseWeight{0, 0, 1, 1, 2, 4, 0};
// The zeros for Pawn and King are never read, as men_terms leaves the loop body before the
// mobility line for both.
constexpr std::array<int, 7> MobilityTerm{0, 0, MannMobility, BishopMobility, RookMobility, QueenMobility, 0};
// Pressure on the King's square, its leaps and its neighbours, per attacked square.
constexpr std::array<int, 7> AttackUnit{0, 1, 2, 2, 3, 4, 0};
// Fixed piece values for the one question of who is hunting whom.
constexpr std::array<int, 7> HuntValue{0, 0, 300, 300, 500, 900, 0};
// The stronger side hunts the enemy King once it is ahead by this much in pieces.
constexpr int HuntMargin = 300;

// attacks holds pawn attacks alone until piece_terms has run for the side; attacks_by and
// attack_units are empty until then.
struct SideFacts {
  Bitboard pieces = 0;  // every man of the side, pawns and King included
  Bitboard pawns = 0;
  Bitboard pawn_attacks = 0;
  Bitboard attacks = 0;
  std::array<Bitboard, 7> attacks_by{};
  int king = 0;
  int piece_value = 0;  // HuntValue of Manns, Bishops, Rooks, Queens
  int bishops = 0;
  int attack_units = 0;  // pressure on the enemy King
};

// Adds to phase rather than setting it, so phase must start at 0 and pass through both calls. The
// loop needs Mann to Queen to be consecutive types.
SideFacts gather_men(const Position& pos, int color, int& phase) {
  SideFacts side;
  side.king = pos.king_square(color);
  side.pieces = pos.pieces(color);
  side.pawns = pos.pieces(color, Pawn);
  for (int type = Mann; type <= Queen; ++type) {
    const int n = count(pos.pieces(color, type));
    phase += PhaseWeight[type] * n;
    side.piece_value += HuntValue[type] * n;
  }
  side.bishops = count(pos.pieces(color, Bishop));
  side.pawn_attacks = pawn_attack_set(color, side.pawns);
  side.attacks = side.pawn_attacks;
  return side;
}

// The terms of every man of one type; the type is fixed at compile time so that each
// loop looks up its own attack table.
template <int Type, typename Sink>
void men_terms(const Position& pos, int color, SideFacts& own, const SideFacts& enemy, Bitboard enemy_zone,
               Sink& sink) {
  const Bitboard occupied = pos.pieces();
  for (Bitboard men = pos.pieces(color, Type); men;) {
    const int square = pop_lsb(men);
    if constexpr (Type != King) sink.add(color, Material + Type, 1);
    sink.add(color, PieceSquare + (Type - 1) * HalfBoard + half_board_index(color, square), 1);
    if constexpr (Type == Pawn) continue;
    const Bitboard reach = piece_attacks(Type, square, occupied);
    own.attacks_by[Type] |= reach;
    // Stored before own men's squares are masked out, because threat_terms looks here to see
    // whether a piece is defended.
    own.attacks |= reach;
    if constexpr (Type == King) continue;
    // Mobility leaves out the enemy's pawn attacks only; these are ready for both sides, whereas
    // Black's piece attacks are still missing while White's terms run.
    sink.add(color, MobilityTerm[Type] + count(reach & ~own.pieces & ~enemy.pawn_attacks), 1);
    own.attack_units += count(reach & enemy_zone) * AttackUnit[Type];
    if constexpr (Type == Mann) {
      sink.add(color, MannDefence + distance(square, own.king), 1);
      sink.add(color, MannTropism + distance(square, enemy.king), 1);
    } else {
      // One weight per type, scaled by nearness: a Rook 3 squares from the King adds it 7 - 3 = 4
      // times.
      sink.add(color, PieceTropism + Type - Bishop, DistanceMax - distance(square, enemy.king));
    }
    if constexpr (Type == Rook) {
      const Bitboard file = file_bb(file_of_square(square));
      if (!(own.pawns & file)) sink.add(color, enemy.pawns & file ? RookHalfOpenFile : RookOpenFile, 1);
    }
  }
}

template <typename Sink>
void piece_terms(const Position& pos, int color, SideFacts& own, const SideFacts& enemy, Sink& sink) {
  const int enemy_king = enemy.king;
  // Up to 17 squares: eight leaps, eight neighbours and the King's own. A piece scores once per
  // zone square it reaches, so two Rooks reaching the same one add 2 * 3 = 6 units.
  const Bitboard enemy_zone = king_attacks(enemy_king) | mann_attacks(enemy_king) | square_bb(enemy_king);
  own.attack_units += count(own.pawn_attacks & enemy_zone) * AttackUnit[Pawn];
  men_terms<Pawn>(pos, color, own, enemy, enemy_zone, sink);
  men_terms<Mann>(pos, color, own, enemy, enemy_zone, sink);
  men_terms<Bishop>(pos, color, own, enemy, enemy_zone, sink);
  men_terms<Rook>(pos, color, own, enemy, enemy_zone, sink);
  men_terms<Queen>(pos, color, own, enemy, enemy_zone, sink);
  men_terms<King>(pos, color, own, enemy, enemy_zone, sink);
}

template <typename Sink>
void king_terms(int color, const SideFacts& own, const SideFacts& enemy, Bitboard occupied, Sink& sink) {
  const int king = own.king;
  const int units = enemy.attack_units;
  sink.add(color, KingAttackUnits, units);
  // Grows faster than the pressure: 4 units give 2, 8 units give 8 and 12 give 18.
  sink.add(color, KingAttackUnitsSquared, units * units / 8);

  // Squares from which an enemy piece would check the King and that the defence does not cover.
  const Bitboard safe = ~own.attacks & ~enemy.pieces;
  // A slider checks along the same line the King would see, so the reach from the King's square,
  // crossed with an enemy type's attacks, gives that type's checking squares.
  const Bitboard diagonals = bishop_attacks(king, occupied);
  const Bitboard lines = rook_attacks(king, occupied);
  sink.add(color, SafeCheck + 0, count(enemy.attacks_by[Mann] & mann_attacks(king) & safe));
  sink.add(color, SafeCheck + 1, count(enemy.attacks_by[Bishop] & diagonals & safe));
  sink.add(color, SafeCheck + 2, count(enemy.attacks_by[Rook] & lines & safe));
  sink.add(color, SafeCheck + 3, count(enemy.attacks_by[Queen] & (diagonals | lines) & safe));

  // The count, 0 to 8, selects the weight instead of multiplying it, so a King with no escape
  // still gets entry 0 of KingEscapes.
  sink.add(color, KingEscapes + count(king_attacks(king) & ~own.pieces & ~enemy.attacks), 1);
}

template <typename Sink>
void threat_terms(int color, const SideFacts& own, const SideFacts& enemy, Sink& sink) {
  const Bitboard pieces = own.pieces & ~own.pawns & ~square_bb(own.king);
  sink.add(color, AttackedByPawn, count(pieces & enemy.pawn_attacks));
  // Pieces a pawn attacks are taken out first, so none is counted under both terms.
  sink.add(color, HangingPiece, count(pieces & ~enemy.pawn_attacks & enemy.attacks & ~own.attacks));
}

template <typename Sink>
void pawn_terms(const Position& pos, int color, const SideFacts& own, const SideFacts& enemy, Sink& sink) {
  for (int file = 0; file < 8; ++file) {
    const int n = count(own.pawns & file_bb(file));
    if (n > 1) sink.add(color, DoubledPawn, n - 1);
    const bool left = file > 0 && (own.pawns & file_bb(file - 1));
    const bool right = file < 7 && (own.pawns & file_bb(file + 1));
    if (n > 0 && !left && !right) sink.add(color, IsolatedPawn, n);
  }
  // A pawn with another beside it or guarding it.
  const Bitboard connected = ((own.pawns & NotFileA) >> 1) | ((own.pawns & NotFileH) << 1) | own.pawn_attacks;
  for (Bitboard pawns = own.pawns; pawns;) {
    const int square = pop_lsb(pawns);
    const int rank = relative_rank(color, square);
    if (connected & square_bb(square)) sink.add(color, ConnectedPawn + rank, 1);
    if (PassedSpan[static_cast<std::size_t>(color)][static_cast<std::size_t>(square)] & enemy.pawns) continue;
    sink.add(color, PassedPawn + rank, 1);
    // From relative rank 7 the stop square would be off the board and its table lookups out of
    // range.
    if (rank == 7) continue;
    const int stop = square + (color == White ? 8 : -8);
    if (pos.piece_on(stop) == 0 && !(enemy.attacks & square_bb(stop))) sink.add(color, FreePassedPawn + rank, 1);
    sink.add(color, PassedKingLeaps, leap_distance(enemy.king, stop) - leap_distance(own.king, stop));
  }
}

// The side well ahead in pieces mates a leaping King: its King near the other,
// the other driven to the edge.
template <typename Sink>
void hunt_terms(int color, const SideFacts& own, const SideFacts& enemy, Sink& sink) {
  // At most one side gets past this. Queen against Rook qualifies, 900 >= 500 + 300; Queen against
  // two Bishops does too, by exactly the margin.
  if (own.piece_value < enemy.piece_value + HuntMargin) return;
  sink.add(color, HunterKingLeaps + leap_distance(own.king, enemy.king), 1);
  sink.add(color, HuntedKingEdge + edge_distance(enemy.king), 1);
}

}  // namespace

template <typename Sink>
int collect_features(const Position& pos, Sink& sink) {
  std::array<SideFacts, 3> facts{};
  int phase = 0;
  facts[White] = gather_men(pos, White, phase);
  facts[Black] = gather_men(pos, Black, phase);
  piece_terms(pos, White, facts[White], facts[Black], sink);
  piece_terms(pos, Black, facts[Black], facts[White], sink);
  for (int color : {White, Black}) {
    const SideFacts& own = facts[static_cast<std::size_t>(color)];
    const SideFacts& enemy = facts[static_cast<std::size_t>(OpponentOf[color])];
    king_terms(color, own, enemy, pos.pieces(), sink);
    threat_terms(color, own, enemy, sink);
    pawn_terms(pos, color, own, enemy, sink);
    hunt_terms(color, own, enemy, sink);
    if (own.bishops >= 2) sink.add(color, BishopPair, 1);
  }
  sink.add(pos.side_to_move(), Tempo, 1);
  // An extra Queen on top of a full 24 would give 28, and taper would weigh the endgame sum by -4;
  // the cap stops that.
  return phase < PhaseMax ? phase : PhaseMax;
}

// collect_features is defined in this source file, so a sink type used from another one needs its
// own line here.
template int collect_features<ScoreSum>(const Position& pos, ScoreSum& sink);
template int collect_features<FeatureCounts>(const Position& pos, FeatureCounts& sink);

int hand_evaluate(const Position& pos) {
  ScoreSum sum;
  const int phase = collect_features(pos, sum);
  // With mg 60, eg 20 and phase 12 this gives (720 + 240) / 24 = 40, returned as -40 when Black is
  // to move.
  const int white = taper(sum.mg, sum.eg, phase);
  return pos.side_to_move() == White ? white : -white;
}

}  // namespace tarvok::strong
