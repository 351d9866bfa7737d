/*
 * Walks the global piece lists and board and hands each feature of the position to a sink as
 * colour, term and count, then returns the material phase. Both sides' men are gathered first,
 * then the piece terms of both colours run, and only then the King, threat, pawn and hunt terms,
 * which read what the earlier passes left in SideFacts. Board squares are 0x88 numbers while sets
 * and tables use 0 to 63, so index64 and square0x88 convert between the two.
 */
#include "strong/eval_terms.h"

#include <bit>
#include <cstdint>

#include "position/position.h"

namespace tarvok::strong {

namespace {

// Sets of squares, bit (file + 8 * rank).
using SquareSet = std::uint64_t;

// Halves the rank part: 0x34 has file 4 and 0x30 >> 1 = 24, giving 28. The masks drop the
// off-board bits, so an off-board square would land on a real one: 0x38 gives 24, the same as
// 0x30.
constexpr int index64(int square) { return (square & 7) + ((square & 0x70) >> 1); }
constexpr int square0x88(int index) { return (index & 7) + ((index >> 3) << 4); }
constexpr SquareSet bit(int square) { return SquareSet{1} << index64(square); }

constexpr std::array<int, 8> MannSteps{16, 17, 1, -15, -16, -17, -1, 15};
constexpr std::array<int, 8> KingLeaps{31, 33, 18, -14, -31, -33, -18, 14};

constexpr std::array<SquareSet, 64> reach_table(const std::array<int, 8>& steps) {
  std::array<SquareSet, 64> table{};
  for (int index = 0; index < 64; ++index) {
    const int square = square0x88(index);
    for (int step : steps)
      if (on_board(square + step)) table[index] |= bit(square + step);
  }
  return table;
}
constexpr std::array<SquareSet, 64> MannReach = reach_table(MannSteps);
constexpr std::array<SquareSet, 64> LeapReach = reach_table(KingLeaps);

// Fewest knight leaps between two squares of the empty board (0 to 6).
constexpr auto LeapDistance = [] {
  std::array<std::array<std::uint8_t, 64>, 64> distance{};
  for (int from = 0; from < 64; ++from) {
    std::array<int, 64> queue{};
    // Breadth-first from each square: 255 marks a square not yet reached, and the first visit
    // fixes the fewest leaps. A square is queued once at most, so 64 queue entries are enough.
    for (auto& d : distance[from]) d = 255;
    int head = 0, tail = 0;
    distance[from][from] = 0;
    queue[tail++] = from;
    while (head < tail) {
      const int index = queue[head++];
      const int square = square0x88(index);
      for (int step : KingLeaps) {
        const int next = square + step;
        if (!on_board(next) || distance[from][index64(next)] != 255) continue;
        distance[from][index64(next)] = static_cast<std::uint8_t>(distance[from][index] + 1);
        queue[tail++] = index64(next);
      }
    }
  }
  return distance;
}();

// The squares on this and the neighbouring files ahead of a pawn of each colour.
constexpr auto PassedSpan = [] {
  // The first index is the colour, with entry 0 left empty. pawn_terms looks up by colour, so
  // entry 1 must belong to the side whose pawns climb the ranks.
  std::array<std::array<SquareSet, 64>, 3> span{};
  for (int index = 0; index < 64; ++index)
    for (int other = 0; other < 64; ++other) {
      const int file_gap = (index & 7) - (other & 7);
      if (file_gap < -1 || file_gap > 1) continue;
      if ((other >> 3) > (index >> 3)) span[1][index] |= SquareSet{1} << other;
      if ((other >> 3) < (index >> 3)) span[2][index] |= SquareSet{1} << other;
    }
  return span;
}();

int distance(int a, int b) {
  const int files = file_of(a) > file_of(b) ? file_of(a) - file_of(b) : file_of(b) - file_of(a);
  const int ranks = rank_of(a) > rank_of(b) ? rank_of(a) - rank_of(b) : rank_of(b) - rank_of(a);
  return files > ranks ? files : ranks;
}

int leap_distance(int a, int b) { return LeapDistance[index64(a)][index64(b)]; }

int relative_rank(int color, int square) { return color == White ? rank_of(square) : 7 - rank_of(square); }

// Piece-square index: relative rank by four, then the file's distance from the nearer edge.
int half_board_index(int color, int square) {
  // File 6 on relative rank 2 gives 2 * 4 + 1 = 9, the same as file 1, so mirrored squares share a
  // weight.
  const int file = file_of(square);
  return relative_rank(color, square) * 4 + (file < 4 ? file : 7 - file);
}

int edge_distance(int square) {
  const int file = file_of(square), rank = rank_of(square);
  const int to_file_edge = file < 4 ? file : 7 - file;
  const int to_rank_edge = rank < 4 ? rank : 7 - rank;
  return to_file_edge < to_rank_edge ? to_file_edge : to_rank_edge;
}

// The squares beyond a square in each direction on the empty board: four directions
// toward higher indices (up, right, up-right, up-left), then four toward lower ones.
constexpr auto Rays = [] {
  // The order matters: ray_reach takes directions below 4 as rising, and the reach functions pick
  // 0, 1, 4 and 5 as straight and the rest as diagonal.
  constexpr std::array<int, 8> steps{16, 1, 17, 15, -16, -1, -17, -15};
  std::array<std::array<SquareSet, 64>, 8> rays{};
  for (int direction = 0; direction < 8; ++direction)
    for (int index = 0; index < 64; ++index)
      for (int q = square0x88(index) + steps[direction]; on_board(q); q += steps[direction])
        rays[direction][index] |= bit(q);
  return rays;
}();

// Population count without relying on a processor instruction that not every x86-64 has.
constexpr int count(SquareSet set) {
  // Adds up bits in pairs, then fours, then bytes; the multiplication gathers the byte counts in
  // the top byte. 0xFF goes through 0xAA and 0x44 to 8, and a full set's 64 still fits.
  set = set - ((set >> 1) & 0x5555555555555555ULL);
  set = (set & 0x3333333333333333ULL) + ((set >> 2) & 0x3333333333333333ULL);
  set = (set + (set >> 4)) & 0x0F0F0F0F0F0F0F0FULL;
  return static_cast<int>((set * 0x0101010101010101ULL) >> 56);
}

// The squares a slider on `index` reaches in one direction, up to and including the first occupied one.
SquareSet ray_reach(int direction, int index, SquareSet occupied) {
  SquareSet ray = Rays[direction][index];
  const SquareSet blockers = ray & occupied;
  if (blockers) {
    // The nearest blocker is the lowest bit on a rising ray and the highest on a falling one. XOR
    // with the blocker's own ray cuts what lies behind it: from 0 upwards with men on 16 and 40,
    // first is 16 and only 8 and 16 remain. Without blockers, first would fall outside the table,
    // hence the test.
    const int first = direction < 4 ? std::countr_zero(blockers) : 63 - std::countl_zero(blockers);
    ray ^= Rays[direction][first];
  }
  return ray;
}

SquareSet orthogonal_reach(int index, SquareSet occupied) {
  return ray_reach(0, index, occupied) | ray_reach(1, index, occupied) | ray_reach(4, index, occupied) |
         ray_reach(5, index, occupied);
}

SquareSet diagonal_reach(int index, SquareSet occupied) {
  return ray_reach(2, index, occupied) | ray_reach(3, index, occupied) | ray_reach(6, index, occupied) |
         ray_reach(7, index, occupied);
}

// Own men's squares stay in the result, so it also tells what is defended. Pawns get 0 here;
// gather_men builds their attacks.
SquareSet piece_reach(int type, int index, SquareSet occupied) {
  switch (type) {
    case Mann: return MannReach[index];
    case Bishop: return diagonal_reach(index, occupied);
    case Rook: return orthogonal_reach(index, occupied);
    case Queen: return diagonal_reach(index, occupied) | orthogonal_reach(index, occupied);
    case King: return LeapReach[index];
    default: return 0;
  }
}

// Indexed by piece type. Two Manns, two Bishops, two Rooks and a Queen make 2 + 2 + 4 + 4 = 12 a
// side, 24 for both.
constexpr std::array<int, 7> PhaseWeight{0, 0, 1, 1, 2, 4, 0};
constexpr std::array<int, 7> MobilityTerm{0, 0, MannMobility, BishopMobility, RookMobility, QueenMobility, 0};
// Pressure on the King's square, its leaps and its neighbours, per attacked square.
constexpr std::array<int, 7> AttackUnit{0, 1, 2, 2, 3, 4, 0};
// Fixed piece values for the one question of who is hunting whom.
constexpr std::array<int, 7> HuntValue{0, 0, 300, 300, 500, 900, 0};
// The stronger side hunts the enemy King once it is ahead by this much in pieces.
constexpr int HuntMargin = 300;

// Filled in two passes: gather_men sets all but attacks_by and attack_units and starts attacks
// with the pawns' share; piece_terms adds the other men's. Reading attacks before piece_terms has
// run for that side gives pawn attacks alone.
struct SideFacts {
  SquareSet pieces = 0;  // every man of the side, pawns and King included
  SquareSet pawns = 0;
  SquareSet pawn_attacks = 0;
  SquareSet attacks = 0;
  std::array<SquareSet, 7> attacks_by{};
  int king = 0;
  int piece_value = 0;  // HuntValue of Manns, Bishops, Rooks, Queens
  int bishops = 0;
  int attack_units = 0;  // pressure on the enemy King
};

// phase is added to, not set, so the calls for both colours build one total. Slot 0 must hold the
// King.
void gather_men(int color, SideFacts& side, int& phase) {
  side.king = PieceList[color][0];
  for (int slot = 0; slot < 16; ++slot) {
    const int square = PieceList[color][slot];
    if (square < 0) continue;
    const int type = Board[square].type;
    side.pieces |= bit(square);
    phase += PhaseWeight[type];
    side.piece_value += HuntValue[type];
    if (type == Bishop) ++side.bishops;
    if (type == Pawn) {
      side.pawns |= bit(square);
      const int ahead = square + ForwardStep[color];
      if (on_board(ahead - 1)) side.pawn_attacks |= bit(ahead - 1);
      if (on_board(ahead + 1)) side.pawn_attacks |= bit(ahead + 1);
    }
  }
  side.attacks = side.pawn_attacks;
}

template <typename Sink>
void piece_terms(int color, SideFacts& own, const SideFacts& enemy, SquareSet occupied, Sink& sink) {
  const int enemy_king = enemy.king;
  const SquareSet enemy_zone = LeapReach[index64(enemy_king)] | MannReach[index64(enemy_king)] | bit(enemy_king);
  // Pawn pressure counts a zone square once however many pawns hit it, whereas the pieces below
  // count it once per attacker.
  own.attack_units += count(own.pawn_attacks & enemy_zone) * AttackUnit[Pawn];
  for (int slot = 0; slot < 16; ++slot) {
    const int square = PieceList[color][slot];
    if (square < 0) continue;
    const int type = Board[square].type;
    if (type != King) sink.add(color, Material + type, 1);
    sink.add(color, PieceSquare + (type - 1) * HalfBoard + half_board_index(color, square), 1);
    if (type == Pawn) continue;
    const SquareSet reach = piece_reach(type, index64(square), occupied);
    own.attacks_by[type] |= reach;
    own.attacks |= reach;
    if (type == King) continue;
    // Only enemy pawn attacks are excluded: they are complete after gather_men, while
    // enemy.attacks still lacks Black's pieces when White is handled first. Using it here would
    // make the score depend on the order of the colours.
    sink.add(color, MobilityTerm[type] + count(reach & ~own.pieces & ~enemy.pawn_attacks), 1);
    own.attack_units += count(reach & enemy_zone) * AttackUnit[type];
    if (type == Mann) {
      sink.add(color, MannDefence + distance(square, own.king), 1);
      sink.add(color, MannTropism + distance(square, enemy_king), 1);
    } else {
      sink.add(color, PieceTropism + type - Bishop, DistanceMax - distance(square, enemy_king));
    }
    if (type == Rook) {
      const int file = file_of(square);
      if (PawnsPerFile[color][file] == 0)
        sink.add(color, PawnsPerFile[OpponentOf[color]][file] == 0 ? RookOpenFile : RookHalfOpenFile, 1);
    }
  }
}

template <typename Sink>
void king_terms(int color, const SideFacts& own, const SideFacts& enemy, SquareSet occupied, Sink& sink) {
  const int king = own.king;
  const int units = enemy.attack_units;
  sink.add(color, KingAttackUnits, units);
  // The square makes joint pressure grow faster than its sum; the division rounds down, so 10
  // units give 100 / 8 = 12.
  sink.add(color, KingAttackUnitsSquared, units * units / 8);

  // Squares from which an enemy piece would check the King and that the defence does not cover.
  const SquareSet safe = ~own.attacks & ~enemy.pieces;
  // Looking out from the King finds the checking squares, since a slider's line is the same both
  // ways.
  const SquareSet diagonals = diagonal_reach(index64(king), occupied);
  const SquareSet lines = orthogonal_reach(index64(king), occupied);
  sink.add(color, SafeCheck + 0, count(enemy.attacks_by[Mann] & MannReach[index64(king)] & safe));
  sink.add(color, SafeCheck + 1, count(enemy.attacks_by[Bishop] & diagonals & safe));
  sink.add(color, SafeCheck + 2, count(enemy.attacks_by[Rook] & lines & safe));
  sink.add(color, SafeCheck + 3, count(enemy.attacks_by[Queen] & (diagonals | lines) & safe));

  // Enemy men without protection stay in the mask, so capturing one counts as an escape.
  sink.add(color, KingEscapes + count(LeapReach[index64(king)] & ~own.pieces & ~enemy.attacks), 1);
}

template <typename Sink>
void threat_terms(int color, const SideFacts& own, const SideFacts& enemy, Sink& sink) {
  for (int slot = 0; slot < 16; ++slot) {
    const int square = PieceList[color][slot];
    if (square < 0) continue;
    const int type = Board[square].type;
    if (type == Pawn || type == King) continue;
    if (bit(square) & enemy.pawn_attacks)
      sink.add(color, AttackedByPawn, 1);
    else if (bit(square) & enemy.attacks & ~own.attacks)
      sink.add(color, HangingPiece, 1);
  }
}

template <typename Sink>
void pawn_terms(int color, const SideFacts& own, const SideFacts& enemy, Sink& sink) {
  const auto& files = PawnsPerFile[color];
  for (int file = 0; file < 8; ++file) {
    const int n = files[file];
    if (n > 1) sink.add(color, DoubledPawn, n - 1);
    const bool left = file > 0 && files[file - 1] > 0;
    const bool right = file < 7 && files[file + 1] > 0;
    if (n > 0 && !left && !right) sink.add(color, IsolatedPawn, n);
  }
  for (int slot = 0; slot < 16; ++slot) {
    const int square = PieceList[color][slot];
    if (square < 0 || Board[square].type != Pawn) continue;
    const int rank = relative_rank(color, square);
    const bool beside = (on_board(square - 1) && (own.pawns & bit(square - 1))) ||
                        (on_board(square + 1) && (own.pawns & bit(square + 1)));
    if (beside || (own.pawn_attacks & bit(square))) sink.add(color, ConnectedPawn + rank, 1);
    // Only enemy pawns are tested, so of two own pawns on one file both can be passed.
    if (PassedSpan[color][index64(square)] & enemy.pawns) continue;
    sink.add(color, PassedPawn + rank, 1);
    const int stop = square + ForwardStep[color];
    if (!on_board(stop)) continue;
    if (Board[stop].type == Empty && !(enemy.attacks & bit(stop))) sink.add(color, FreePassedPawn + rank, 1);
    // With the enemy King 4 leaps from the stop square and the own King 1, the count is 3; it
    // turns negative when the enemy is nearer.
    sink.add(color, PassedKingLeaps, leap_distance(enemy.king, stop) - leap_distance(own.king, stop));
  }
}

// The side well ahead in pieces mates a leaping King: its King near the other,
// the other driven to the edge.
template <typename Sink>
void hunt_terms(int color, const SideFacts& own, const SideFacts& enemy, Sink& sink) {
  // Pawns have HuntValue 0 and do not count. A Rook against a Bishop stays out, 500 < 300 + 300,
  // while a lone extra Bishop is enough.
  if (own.piece_value < enemy.piece_value + HuntMargin) return;
  sink.add(color, HunterKingLeaps + leap_distance(own.king, enemy.king), 1);
  sink.add(color, HuntedKingEdge + edge_distance(enemy.king), 1);
}

}  // namespace

template <typename Sink>
int collect_features(int side, Sink& sink) {
  std::array<SideFacts, 3> facts{};
  int phase = 0;
  gather_men(White, facts[White], phase);
  gather_men(Black, facts[Black], phase);
  const SquareSet occupied = facts[White].pieces | facts[Black].pieces;
  piece_terms(White, facts[White], facts[Black], occupied, sink);
  piece_terms(Black, facts[Black], facts[White], occupied, sink);
  for (int color : {White, Black}) {
    const SideFacts& own = facts[color];
    const SideFacts& enemy = facts[OpponentOf[color]];
    king_terms(color, own, enemy, occupied, sink);
    threat_terms(color, own, enemy, sink);
    pawn_terms(color, own, enemy, sink);
    hunt_terms(color, own, enemy, sink);
    if (own.bishops >= 2) sink.add(color, BishopPair, 1);
  }
  sink.add(side, Tempo, 1);
  // Promotions can push the sum past 24, and taper would then give the endgame sum a negative
  // weight.
  return phase < PhaseMax ? phase : PhaseMax;
}

template int collect_features<ScoreSum>(int side, ScoreSum& sink);
template int collect_features<FeatureCounts>(int side, FeatureCounts& sink);

}  // namespace tarvok::strong
