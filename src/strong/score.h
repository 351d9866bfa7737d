// Score bounds of the strong search and the encoding of mate scores by distance.
#pragma once

namespace tarvok::strong {

inline constexpr int Infinity = 32000;
// Being mated at the root scores -MateScore; mated n plies from the root, -MateScore + n.
inline constexpr int MateScore = 31000;
// Every score beyond this bound is a mate score.
inline constexpr int MateBound = MateScore - 1000;
// The deepest ply the search reaches, quiescence included.
inline constexpr int MaxPly = 100;

inline constexpr int mated_in(int ply) { return -MateScore + ply; }
inline constexpr int mate_in(int ply) { return MateScore - ply; }
inline constexpr bool is_mate_score(int score) { return score >= MateBound || score <= -MateBound; }

// The table stores mate scores as the distance from the stored node, so that an
// entry reached at another ply still counts the moves to mate correctly.
inline constexpr int score_to_table(int score, int ply) {
  if (score >= MateBound) return score + ply;
  if (score <= -MateBound) return score - ply;
  return score;
}
inline constexpr int score_from_table(int score, int ply) {
  if (score >= MateBound) return score - ply;
  if (score <= -MateBound) return score + ply;
  return score;
}

}  // namespace tarvok::strong
