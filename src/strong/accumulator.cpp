#include "strong/accumulator.h"

namespace tarvok::strong {

namespace {

int input_of(int view, int piece, int square) {
  return net_input(code_color(piece) == view, code_type(piece), square, view == Black);
}

// dst = src + the rows of `add` - the rows of `remove`, in one pass; the same code
// is built for AVX2 and for the baseline processor (integer sums agree exactly).
template <int Adds, int Removes>
[[gnu::always_inline]] inline void update_half(AccumulatorHalf& dst, const AccumulatorHalf& src,
                                               const std::int16_t* const* add, const std::int16_t* const* remove) {
  for (int i = 0; i < NetHidden; ++i) {
    int v = src.values[i];
    for (int k = 0; k < Adds; ++k) v += add[k][i];
    for (int k = 0; k < Removes; ++k) v -= remove[k][i];
    dst.values[i] = static_cast<std::int16_t>(v);
  }
}

#define TARVOK_APPLY_BODY                                                          \
  if (adds == 1 && removes == 1) update_half<1, 1>(dst, src, add, remove);         \
  else if (adds == 1 && removes == 2) update_half<1, 2>(dst, src, add, remove);    \
  else if (adds == 2 && removes == 2) update_half<2, 2>(dst, src, add, remove);    \
  else if (adds == 0 && removes == 0) dst = src;                                   \
  else update_general(dst, src, add, adds, remove, removes);

void update_general(AccumulatorHalf& dst, const AccumulatorHalf& src, const std::int16_t* const* add, int adds,
                    const std::int16_t* const* remove, int removes) {
  for (int i = 0; i < NetHidden; ++i) {
    int v = src.values[i];
    for (int k = 0; k < adds; ++k) v += add[k][i];
    for (int k = 0; k < removes; ++k) v -= remove[k][i];
    dst.values[i] = static_cast<std::int16_t>(v);
  }
}

__attribute__((target("avx2"))) void apply_avx2(AccumulatorHalf& dst, const AccumulatorHalf& src,
                                                const std::int16_t* const* add, int adds,
                                                const std::int16_t* const* remove, int removes) {
  TARVOK_APPLY_BODY
}

void apply_portable(AccumulatorHalf& dst, const AccumulatorHalf& src, const std::int16_t* const* add, int adds,
                    const std::int16_t* const* remove, int removes) {
  TARVOK_APPLY_BODY
}
#undef TARVOK_APPLY_BODY

}  // namespace

Accumulator full_accumulator(const Position& pos, const NetworkWeights& weights) {
  Accumulator a;
  for (int view = 0; view < 2; ++view) {
    const int color = view == 0 ? White : Black;
    auto& values = a.half[view].values;
    for (int i = 0; i < NetHidden; ++i) values[i] = weights.first_bias[i];
    for (Bitboard b = pos.pieces(); b;) {
      const int square = pop_lsb(b);
      const int row = input_of(color, pos.piece_on(square), square);
      const std::int16_t* weight = &weights.first[static_cast<std::size_t>(row) * NetHidden];
      for (int i = 0; i < NetHidden; ++i) values[i] = static_cast<std::int16_t>(values[i] + weight[i]);
    }
  }
  return a;
}

void AccumulatorStack::reset() {
  top_ = 0;
  beyond_ = 0;
  // The first evaluation computes it from the board.
  entries_[0].computed = false;
}

void AccumulatorStack::push(const ChangedPieces& changed) {
  if (beyond_ > 0 || top_ + 1 >= StackSize) {
    ++beyond_;
    return;
  }
  Entry& entry = entries_[static_cast<std::size_t>(++top_)];
  entry.changed = changed;
  entry.computed = false;
}

void AccumulatorStack::push_unchanged() { push(ChangedPieces{}); }

void AccumulatorStack::pop() {
  if (beyond_ > 0) --beyond_;
  else if (top_ > 0) --top_;
}

const Accumulator& AccumulatorStack::current(const Position& pos, const NetworkWeights& weights) {
  if (beyond_ > 0) {
    scratch_ = full_accumulator(pos, weights);
    return scratch_;
  }
  int first = top_;
  while (first > 0 && !entries_[static_cast<std::size_t>(first)].computed) --first;
  if (!entries_[static_cast<std::size_t>(first)].computed) {
    // Nothing below is known: the top from the board.
    Entry& top = entries_[static_cast<std::size_t>(top_)];
    top.accumulator = full_accumulator(pos, weights);
    top.computed = true;
    return top.accumulator;
  }
  const bool avx2 = cpu_has_avx2();
  for (int i = first + 1; i <= top_; ++i) {
    Entry& entry = entries_[static_cast<std::size_t>(i)];
    const Entry& below = entries_[static_cast<std::size_t>(i - 1)];
    const ChangedPieces& c = entry.changed;
    for (int view = 0; view < 2; ++view) {
      const int color = view == 0 ? White : Black;
      const std::int16_t* add[3];
      const std::int16_t* remove[3];
      int adds = 0, removes = 0;
      for (int k = 0; k < c.count; ++k) {
        const std::size_t piece = static_cast<std::size_t>(k);
        if (c.from[piece] != NoSquare)
          remove[removes++] =
              &weights.first[static_cast<std::size_t>(input_of(color, c.piece[piece], c.from[piece])) * NetHidden];
        if (c.to[piece] != NoSquare)
          add[adds++] =
              &weights.first[static_cast<std::size_t>(input_of(color, c.piece[piece], c.to[piece])) * NetHidden];
      }
      if (avx2)
        apply_avx2(entry.accumulator.half[view], below.accumulator.half[view], add, adds, remove, removes);
      else
        apply_portable(entry.accumulator.half[view], below.accumulator.half[view], add, adds, remove, removes);
    }
    entry.computed = true;
  }
  return entries_[static_cast<std::size_t>(top_)].accumulator;
}

int AccumulatorStack::evaluate(const Position& pos, const NetworkWeights& weights) {
  const Accumulator& a = current(pos, weights);
  const int own = pos.side_to_move() == White ? 0 : 1;
  return network_output(a.half[own], a.half[1 - own], weights);
}

}  // namespace tarvok::strong
