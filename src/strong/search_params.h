// The strong search's constants in one place: margins in centipawns, depths in plies.
// Each was set by self-play under cutechess-cli; docs/strong-tests.md keeps the results.
//
// The tunable ones are declared once, in TARVOK_TUNABLE_PARAMS below, with their
// defaults, ranges and SPSA steps. In the normal build they are constants like the
// rest. A tuning build (cmake -DTARVOK_TUNE=ON) makes them variables and engine
// options of the same names, with those ranges; tools/spsa.py reads the list from
// the engine's answer to `uci`.
#pragma once

// WHOLE(Name, default, min, max, step) is a whole number; HUNDREDTHS(...) is a
// factor given in hundredths (the search reads default / 100.0) and set in
// hundredths in a tuning build. min and max bound the engine option; step is the
// perturbation tools/spsa.py reaches at the last planned pair, in the option's units.
// The order is the tuner's: its logs name the parameters in this order.
#define TARVOK_TUNABLE_PARAMS(WHOLE, HUNDREDTHS)                                      \
  /* reverse futility: per ply, one ply less when improving */                        \
  WHOLE(ReverseFutilityMargin, 90, 20, 300, 12)                                       \
  /* ProbCut: a capture must beat beta + this */                                      \
  WHOLE(ProbCutMargin, 200, 50, 500, 25)                                              \
  /* futility: Base + PerDepth * depth */                                             \
  WHOLE(FutilityBase, 120, 0, 400, 20)                                                \
  WHOLE(FutilityPerDepth, 120, 20, 400, 15)                                           \
  /* static exchange: quiet moves per depth squared, captures per depth */            \
  WHOLE(SeeQuietMargin, 30, 0, 200, 5)                                                \
  WHOLE(SeeCaptureMargin, 100, 0, 400, 15)                                            \
  /* singular extensions: the other moves must fall Margin * depth / 8 short */       \
  WHOLE(SingularMargin, 16, 1, 64, 3)                                                 \
  /* late-move reductions: Base + log(depth) * log(move number) / Divisor */          \
  HUNDREDTHS(ReductionBase, 50, -100, 300, 15)                                        \
  HUNDREDTHS(ReductionDivisor, 225, 100, 500, 20)                                     \
  /* a quiet move's histories (plain and two continuations, up to three times */     \
  /* the history limit) change its reduction by one ply per this much */              \
  WHOLE(ReductionHistoryDivisor, 12000, 1000, 50000, 1500)                            \
  /* the history step after a search to depth d: PerDepth * d - Offset, at most Max */ \
  WHOLE(HistoryBonusPerDepth, 170, 20, 800, 25)                                       \
  /* aspiration windows: ±Delta around the last score */                              \
  WHOLE(AspirationDelta, 20, 5, 200, 4)

namespace tarvok::strong::params {

#ifdef TARVOK_TUNE
#define TARVOK_WHOLE_PARAM(name, value, min, max, step) inline int name = value;
#define TARVOK_HUNDREDTHS_PARAM(name, value, min, max, step) inline double name = (value) / 100.0;
#else
#define TARVOK_WHOLE_PARAM(name, value, min, max, step) inline constexpr int name = value;
#define TARVOK_HUNDREDTHS_PARAM(name, value, min, max, step) inline constexpr double name = (value) / 100.0;
#endif
// The tunable ones, then the fixed ones.
TARVOK_TUNABLE_PARAMS(TARVOK_WHOLE_PARAM, TARVOK_HUNDREDTHS_PARAM)
#undef TARVOK_WHOLE_PARAM
#undef TARVOK_HUNDREDTHS_PARAM

#define TARVOK_CHECK_PARAM(name, value, min, max, step) \
  static_assert((min) <= (value) && (value) <= (max) && (step) > 0, #name ": the default lies outside the range");
TARVOK_TUNABLE_PARAMS(TARVOK_CHECK_PARAM, TARVOK_CHECK_PARAM)
#undef TARVOK_CHECK_PARAM

// --- quiescence -------------------------------------------------------------------
// A capture that cannot lift the standing pat to alpha even with this margin is not tried.
inline constexpr int DeltaMargin = 200;

// --- pruning before the moves ------------------------------------------------------
// Reverse futility: a static score this far above beta at low depth stands.
inline constexpr int ReverseFutilityDepth = 8;

// Razoring: a static score this far below alpha drops into quiescence.
inline constexpr int RazorDepth = 4;
inline constexpr int RazorBase = 350;
inline constexpr int RazorPerDepthSquared = 250;

// ProbCut: from this depth, a capture that beats beta + Margin at depth - Reduction cuts.
inline constexpr int ProbCutDepth = 5;
inline constexpr int ProbCutReduction = 4;

// --- pruning of single moves -----------------------------------------------------------
// Late-move pruning: past (LateMoveBase + depth^2) / (2 - improving) moves, quiet moves are skipped.
inline constexpr int LateMoveDepth = 8;
inline constexpr int LateMoveBase = 3;
// Up to this depth the quiet checks past the count are still searched.
inline constexpr int QuietCheckDepth = 2;

// Futility: a quiet move whose static score plus this margin stays below alpha is skipped.
inline constexpr int FutilityDepth = 8;

// Static exchange: quiet moves losing more than this times the depth squared,
// captures losing more than this times the depth, are skipped.
inline constexpr int SeeQuietDepth = 8;
inline constexpr int SeeCaptureDepth = 8;

// --- extensions and reductions of a whole node -------------------------------------
// Singular extensions from this depth; the other moves must fall Margin * depth / 8 short.
inline constexpr int SingularDepth = 7;
// Twice as deep where they fall this much further short (off the principal line).
inline constexpr int DoubleExtensionMargin = 25;
// Internal iterative reduction from this depth.
inline constexpr int IirDepth = 4;

// --- histories -------------------------------------------------------------------------
// The step of a history update after a search to depth d: PerDepth * d - Offset, at most Max.
inline constexpr int HistoryBonusOffset = 100;
inline constexpr int HistoryBonusMax = 1500;

// --- the root ------------------------------------------------------------------------
// Aspiration windows from this depth: ±Delta around the last score, widened by half
// on each failure, the whole width once past FullWidth.
inline constexpr int AspirationDepth = 4;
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
