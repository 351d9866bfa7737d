/*
 * Keeps the move statistics of a search and turns them into ordering scores. A quiet cutoff or a
 * credited capture passes a bonus through one gravity step into the tables, and quiet_score reads
 * the quiet ones back. Which table applies depends on the moves recorded in played_, so
 * note_played has to record a ply before a later ply is scored or credited.
 */
#include "strong/histories.h"

#include <cstring>

#include "strong/search_params.h"

namespace tarvok::strong {

namespace {

// Gravity: the nearer the limit, the smaller the step, so entries never leave ±HistoryLimit.
template <typename Entry>
void update(Entry& entry, int bonus) {
  // At entry 8192 a bonus of 1000 adds 1000 - 500 = 500, and at 16384 it adds nothing. The bound
  // holds for bonuses of at most HistoryLimit in size.
  const int magnitude = bonus < 0 ? -bonus : bonus;
  entry = static_cast<Entry>(entry + bonus - entry * magnitude / HistoryLimit);
}

}  // namespace

void Histories::clear() {
  // Member by member, in place: the tables are too large for a temporary on the stack.
  std::memset(static_cast<void*>(killers_.data()), 0, sizeof killers_);
  std::memset(static_cast<void*>(butterfly_.data()), 0, sizeof butterfly_);
  std::memset(static_cast<void*>(continuation_.data()), 0, sizeof continuation_);
  std::memset(static_cast<void*>(counter_.data()), 0, sizeof counter_);
  std::memset(static_cast<void*>(capture_.data()), 0, sizeof capture_);
  // An empty PlayedMove holds NoPiece, which is 12 and not zero, so zeroed bytes would read as a
  // real piece.
  played_.fill(PlayedMove{});
}

void Histories::start_search() {
  killers_ = {};
  // The continuation, counter and capture tables carry over whole.
  for (auto& side : butterfly_)
    for (auto& row : side)
      for (int& entry : row) entry /= 2;
}

const PieceToHistory& Histories::continuation(int ply, int back) const {
  const int before = ply - back;
  // A ply before the root shares this table with a passed move, which is recorded as NoPiece with
  // square 0.
  if (before < 0) return continuation_[NoPiece][0];
  const PlayedMove& p = played_[static_cast<std::size_t>(before)];
  return continuation_[static_cast<std::size_t>(p.piece)][static_cast<std::size_t>(p.to)];
}

Move Histories::counter_move(int ply) const {
  if (ply < 1) return NoMove;
  const PlayedMove& p = played_[static_cast<std::size_t>(ply - 1)];
  return counter_[static_cast<std::size_t>(p.piece)][static_cast<std::size_t>(p.to)];
}

int Histories::quiet_score(int side, int piece_type, Move m, int ply) const {
  const std::size_t piece = static_cast<std::size_t>(piece_index(side, piece_type));
  const std::size_t to = static_cast<std::size_t>(m.to());
  // Three entries of up to 16384 each can reach 49152, beyond int16, so the sum is an int.
  return butterfly_[static_cast<std::size_t>(side)][static_cast<std::size_t>(m.from())][to] +
         continuation(ply, 1)[piece][to] + continuation(ply, 2)[piece][to];
}

void Histories::credit_quiet(int side, int piece_type, Move m, int ply, int bonus) {
  const std::size_t piece = static_cast<std::size_t>(piece_index(side, piece_type));
  const std::size_t to = static_cast<std::size_t>(m.to());
  update(butterfly_[static_cast<std::size_t>(side)][static_cast<std::size_t>(m.from())][to], bonus);
  update(continuation(ply, 1)[piece][to], bonus);
  update(continuation(ply, 2)[piece][to], bonus);
}

// `pos` must be the position before `best` is played. `quiets` must not contain `best`, or its
// gain would be taken back.
void Histories::credit_quiet_cutoff(const Position& pos, int ply, Move best, const Move* quiets, int quiet_count,
                                    int depth) {
  const int side = pos.side_to_move();
  const int bonus = history_bonus(depth);
  credit_quiet(side, pos.moved_type(best), best, ply, bonus);
  for (int i = 0; i < quiet_count; ++i) credit_quiet(side, pos.moved_type(quiets[i]), quiets[i], ply, -bonus);
  // The index is held at 0 for the root only to stay in the array; the test below discards that
  // case.
  const PlayedMove& previous = played_[static_cast<std::size_t>(ply > 0 ? ply - 1 : 0)];
  if (ply >= 1 && previous.piece != NoPiece)
    counter_[static_cast<std::size_t>(previous.piece)][static_cast<std::size_t>(previous.to)] = best;
  KillerPair& pair = killers_[static_cast<std::size_t>(ply)];
  // A repeated killer must not fill both slots: {A, B} stays so after A, and becomes {C, A} after
  // C.
  if (pair[0] != best) {
    pair[1] = pair[0];
    pair[0] = best;
  }
}

void Histories::credit_capture(const Position& pos, Move m, int bonus) {
  const int side = pos.side_to_move();
  update(capture_[static_cast<std::size_t>(piece_index(side, pos.moved_type(m)))][static_cast<std::size_t>(m.to())]
                 [static_cast<std::size_t>(pos.captured_type(m))],
         bonus);
}

int history_bonus(int depth) {
  const int bonus = params::HistoryBonusPerDepth * depth - params::HistoryBonusOffset;
  return bonus < params::HistoryBonusMax ? bonus : params::HistoryBonusMax;
}

}  // namespace tarvok::strong
