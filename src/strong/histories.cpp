#include "strong/histories.h"

#include "control/types.h"
#include "strong/ordering_memory.h"
#include "strong/search_params.h"

namespace tarvok::strong {

thread_local constinit std::array<PlayedMove, MaxPly + 2> Played{};

namespace {

// [previous piece][previous to]: the history of the moves after that one.
thread_local constinit std::array<std::array<PieceToHistory, 64>, PieceKinds + 1> ContinuationHistory{};
thread_local constinit std::array<std::array<PackedMove, 64>, PieceKinds + 1> CounterMoves{};
// [piece][to][victim type]
thread_local constinit std::array<std::array<std::array<std::int16_t, 7>, 64>, PieceKinds> CaptureHistory{};

// Gravity, as in the plain history: the nearer the limit, the smaller the step.
void update(std::int16_t& entry, int bonus) {
  const int magnitude = bonus < 0 ? -bonus : bonus;
  const int value = entry + bonus - entry * magnitude / HistoryLimit;
  entry = static_cast<std::int16_t>(value);
}

PieceToHistory& continuation_of(int ply, int back) {
  const int before = ply - back;
  if (before < 0) return ContinuationHistory[NoPiece][0];
  return ContinuationHistory[Played[before].piece][Played[before].to];
}

}  // namespace

void note_played(int ply, int side, const Move* m) {
  if (m == nullptr) {
    Played[ply] = PlayedMove{};
    return;
  }
  Played[ply] = PlayedMove{piece_index(side, m->type), square64(m->to)};
}

const PieceToHistory& continuation(int ply, int back) { return continuation_of(ply, back); }

PackedMove counter_move(int ply) {
  if (ply < 1) return NoPackedMove;
  return CounterMoves[Played[ply - 1].piece][Played[ply - 1].to];
}

int quiet_score(int side, const Move& m, int ply) {
  const int piece = piece_index(side, m.type);
  const int to = square64(m.to);
  return history_of(side, m) + continuation_of(ply, 1)[piece][to] + continuation_of(ply, 2)[piece][to];
}

int capture_score(int side, const Move& m) {
  return CaptureHistory[piece_index(side, m.type)][square64(m.to)][m.captured_type];
}

int history_bonus(int depth) {
  const int bonus = params::HistoryBonusPerDepth * depth - params::HistoryBonusOffset;
  return bonus < params::HistoryBonusMax ? bonus : params::HistoryBonusMax;
}

void credit_quiet_cutoff(int side, int ply, const Move& best, const Move* quiets, int quiet_count, int depth) {
  const int bonus = history_bonus(depth);
  auto credit = [&](const Move& m, int step) {
    credit_quiet(side, m, step);
    const int piece = piece_index(side, m.type);
    const int to = square64(m.to);
    update(continuation_of(ply, 1)[piece][to], step);
    update(continuation_of(ply, 2)[piece][to], step);
  };
  credit(best, bonus);
  for (int i = 0; i < quiet_count; ++i) credit(quiets[i], -bonus);
  if (ply >= 1 && Played[ply - 1].piece != NoPiece)
    CounterMoves[Played[ply - 1].piece][Played[ply - 1].to] = pack_move(best);
}

void credit_capture(int side, const Move& m, int bonus) {
  update(CaptureHistory[piece_index(side, m.type)][square64(m.to)][m.captured_type], bonus);
}

void clear_histories() {
  ContinuationHistory = {};
  CounterMoves = {};
  CaptureHistory = {};
  Played = {};
}

}  // namespace tarvok::strong
