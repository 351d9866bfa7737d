// Where each term of the strong evaluation sits in its table of weights.
#pragma once

#include <array>

namespace tarvok::strong {

// One weight for the middle game and one for the endgame; the evaluation blends them by material phase.
struct TaperedScore {
  int mg;
  int eg;
};

// Sizes of the table-shaped terms.
inline constexpr int HalfBoard = 32;          // piece-square index: relative rank * 4 + distance of the file from the edge
inline constexpr int MannMobilityMax = 8;     // a Mann has at most 8 steps
inline constexpr int BishopMobilityMax = 13;
inline constexpr int RookMobilityMax = 14;
inline constexpr int QueenMobilityMax = 27;
inline constexpr int EscapeMax = 8;           // a leaping King has at most 8 leaps
inline constexpr int DistanceMax = 7;         // King distance (larger of file and rank difference)
inline constexpr int LeapDistanceMax = 6;     // fewest knight leaps between two squares of the board

// The first weight of each term. Tables are indexed from their first weight.
inline constexpr int Material = 0;                                           // by PieceType, Pawn to Queen
inline constexpr int PieceSquare = Material + 7;                             // by (type - 1) * HalfBoard + index
inline constexpr int MannMobility = PieceSquare + 6 * HalfBoard;             // by safe squares reached
inline constexpr int BishopMobility = MannMobility + MannMobilityMax + 1;
inline constexpr int RookMobility = BishopMobility + BishopMobilityMax + 1;
inline constexpr int QueenMobility = RookMobility + RookMobilityMax + 1;
inline constexpr int KingAttackUnits = QueenMobility + QueenMobilityMax + 1;  // per unit of enemy pressure on the King
inline constexpr int KingAttackUnitsSquared = KingAttackUnits + 1;           // per unit squared, divided by 8
inline constexpr int SafeCheck = KingAttackUnitsSquared + 1;                 // by checking type: Mann, Bishop, Rook, Queen
inline constexpr int KingEscapes = SafeCheck + 4;                            // by the King's safe leaps, 0 to 8
inline constexpr int MannDefence = KingEscapes + EscapeMax + 1;              // by the Mann's distance to its own King
inline constexpr int MannTropism = MannDefence + DistanceMax + 1;            // by the Mann's distance to the enemy King
inline constexpr int PieceTropism = MannTropism + DistanceMax + 1;           // by type Bishop, Rook, Queen: 7 - distance
inline constexpr int HunterKingLeaps = PieceTropism + 3;                     // the stronger side: leaps between the Kings
inline constexpr int HuntedKingEdge = HunterKingLeaps + LeapDistanceMax + 1;  // the stronger side: enemy King's edge distance
inline constexpr int PassedPawn = HuntedKingEdge + 4;                        // by relative rank
inline constexpr int FreePassedPawn = PassedPawn + 8;                        // by relative rank, stop square free and safe
inline constexpr int PassedKingLeaps = FreePassedPawn + 8;                   // enemy minus own King leaps to the stop square
inline constexpr int DoubledPawn = PassedKingLeaps + 1;
inline constexpr int IsolatedPawn = DoubledPawn + 1;
inline constexpr int ConnectedPawn = IsolatedPawn + 1;                       // by relative rank: a pawn beside or behind it
inline constexpr int BishopPair = ConnectedPawn + 8;
inline constexpr int RookOpenFile = BishopPair + 1;
inline constexpr int RookHalfOpenFile = RookOpenFile + 1;
inline constexpr int AttackedByPawn = RookHalfOpenFile + 1;                  // a piece an enemy pawn attacks
inline constexpr int HangingPiece = AttackedByPawn + 1;                      // a piece attacked and not defended
inline constexpr int Tempo = HangingPiece + 1;                               // the side to move
inline constexpr int TermCount = Tempo + 1;

// Material phase: 24 with every Mann, Bishop, Rook and Queen on the board, 0 with none.
inline constexpr int PhaseMax = 24;

// The terms in table order, with their names, for the tuner and the tests.
struct TermGroup {
  const char* name;
  int first;
  int size;
};

inline constexpr std::array<TermGroup, 27> TermGroups{{
    {"Material", Material, 7},
    {"PieceSquare", PieceSquare, 6 * HalfBoard},
    {"MannMobility", MannMobility, MannMobilityMax + 1},
    {"BishopMobility", BishopMobility, BishopMobilityMax + 1},
    {"RookMobility", RookMobility, RookMobilityMax + 1},
    {"QueenMobility", QueenMobility, QueenMobilityMax + 1},
    {"KingAttackUnits", KingAttackUnits, 1},
    {"KingAttackUnitsSquared", KingAttackUnitsSquared, 1},
    {"SafeCheck", SafeCheck, 4},
    {"KingEscapes", KingEscapes, EscapeMax + 1},
    {"MannDefence", MannDefence, DistanceMax + 1},
    {"MannTropism", MannTropism, DistanceMax + 1},
    {"PieceTropism", PieceTropism, 3},
    {"HunterKingLeaps", HunterKingLeaps, LeapDistanceMax + 1},
    {"HuntedKingEdge", HuntedKingEdge, 4},
    {"PassedPawn", PassedPawn, 8},
    {"FreePassedPawn", FreePassedPawn, 8},
    {"PassedKingLeaps", PassedKingLeaps, 1},
    {"DoubledPawn", DoubledPawn, 1},
    {"IsolatedPawn", IsolatedPawn, 1},
    {"ConnectedPawn", ConnectedPawn, 8},
    {"BishopPair", BishopPair, 1},
    {"RookOpenFile", RookOpenFile, 1},
    {"RookHalfOpenFile", RookHalfOpenFile, 1},
    {"AttackedByPawn", AttackedByPawn, 1},
    {"HangingPiece", HangingPiece, 1},
    {"Tempo", Tempo, 1},
}};

}  // namespace tarvok::strong
