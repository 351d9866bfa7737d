// The strong search's constants in one place: margins in centipawns, depths in plies.
// Each was set by self-play under cutechess-cli; docs/strong-tests.md keeps the results.
//
// The ones marked TARVOK_TUNABLE are constants in the normal build. A tuning build
// (cmake -DTARVOK_TUNE=ON) makes them variables that the engine options of the same
// names set (tools/spsa.py tunes them); the two reduction factors are set in hundredths.
#pragma once

#ifdef TARVOK_TUNE
#define TARVOK_TUNABLE inline
#else
#define TARVOK_TUNABLE inline constexpr
#endif

namespace tarvok::strong::params {

// --- quiescence -------------------------------------------------------------------
// A capture that cannot lift the standing pat to alpha even with this margin is not tried.
inline constexpr int DeltaMargin = 200;

// --- pruning before the moves ------------------------------------------------------
// Reverse futility: a static score this far above beta at low depth stands.
inline constexpr int ReverseFutilityDepth = 8;
TARVOK_TUNABLE int ReverseFutilityMargin = 90;  // per ply, one ply less when improving

// Razoring: a static score this far below alpha drops into quiescence.
inline constexpr int RazorDepth = 4;
inline constexpr int RazorBase = 350;
inline constexpr int RazorPerDepthSquared = 250;

// ProbCut: from this depth, a capture that beats beta + Margin at depth - Reduction cuts.
inline constexpr int ProbCutDepth = 5;
TARVOK_TUNABLE int ProbCutMargin = 200;
inline constexpr int ProbCutReduction = 4;

// --- pruning of single moves -----------------------------------------------------------
// Late-move pruning: past (LateMoveBase + depth^2) / (2 - improving) moves, quiet moves are skipped.
inline constexpr int LateMoveDepth = 8;
inline constexpr int LateMoveBase = 3;

// Futility: a quiet move whose static score plus this margin stays below alpha is skipped.
inline constexpr int FutilityDepth = 8;
TARVOK_TUNABLE int FutilityBase = 120;
TARVOK_TUNABLE int FutilityPerDepth = 120;

// Static exchange: quiet moves losing more than this times the depth squared,
// captures losing more than this times the depth, are skipped.
inline constexpr int SeeQuietDepth = 8;
TARVOK_TUNABLE int SeeQuietMargin = 30;
inline constexpr int SeeCaptureDepth = 8;
TARVOK_TUNABLE int SeeCaptureMargin = 100;

// --- extensions and reductions of a whole node -------------------------------------
// Singular extensions from this depth; the other moves must fall Margin * depth / 8 short.
inline constexpr int SingularDepth = 7;
TARVOK_TUNABLE int SingularMargin = 16;
// Twice as deep where they fall this much further short (off the principal line).
inline constexpr int DoubleExtensionMargin = 25;
// Internal iterative reduction from this depth.
inline constexpr int IirDepth = 4;

// --- late-move reductions ----------------------------------------------------------
TARVOK_TUNABLE double ReductionBase = 0.5;
TARVOK_TUNABLE double ReductionDivisor = 2.25;
// A quiet move's histories (plain and two continuations, up to three times the
// history limit) change its reduction by one ply per this much.
TARVOK_TUNABLE int ReductionHistoryDivisor = 12000;

// --- histories -------------------------------------------------------------------------
// The step of a history update after a search to depth d: PerDepth * d - Offset, at most Max.
TARVOK_TUNABLE int HistoryBonusPerDepth = 170;
inline constexpr int HistoryBonusOffset = 100;
inline constexpr int HistoryBonusMax = 1500;

// --- the root ------------------------------------------------------------------------
// Aspiration windows from this depth: ±Delta around the last score, widened by half
// on each failure, the whole width once past FullWidth.
inline constexpr int AspirationDepth = 4;
TARVOK_TUNABLE int AspirationDelta = 20;
inline constexpr int AspirationFullWidth = 600;

// --- time ------------------------------------------------------------------------------
// The share of the optimum the next iteration may start within is scaled by
// (StabilityBase - StabilityStep * min(stable iterations, StableIterationsMax))
// * (EffortBase - the best move's share of the nodes)
// * (1 + min(score drop, ScoreDropMax) / ScoreDropDivisor), within [Min, Max].
inline constexpr int StableIterationsMax = 6;
inline constexpr double StabilityBase = 1.4;
inline constexpr double StabilityStep = 0.1;
inline constexpr double EffortBase = 1.5;
inline constexpr int ScoreDropMax = 100;
inline constexpr double ScoreDropDivisor = 200.0;
inline constexpr double TimeScaleMin = 0.35;
inline constexpr double TimeScaleMax = 2.0;

}  // namespace tarvok::strong::params
