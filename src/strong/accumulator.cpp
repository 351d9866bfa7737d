#include "strong/accumulator.h"

#include <memory>

#include "position/make_move.h"
#include "position/position.h"
#include "strong/score.h"

namespace tarvok::strong {

namespace {

// One piece appearing on or leaving a square.
struct PieceChange {
  int color;
  int type;
  int square;  // 0x88
};

// What a move changes on the board: at most two pieces leave and two appear
// (a capture, or the Rook's step when castling).
struct Changes {
  int added = 0;
  int removed = 0;
  std::array<PieceChange, 2> add{};
  std::array<PieceChange, 2> remove{};
};

struct Entry {
  Accumulator accumulator;
  Changes changes;      // from the entry below to this one
  bool computed = false;
};

// The root and every ply the search reaches, quiescence included, with room to spare.
constexpr int StackSize = MaxPly + 8;

struct Stack {
  std::array<Entry, StackSize> entries;
  int top = 0;
  // Plies played past the end of the stack; their evaluations refresh from the board.
  int beyond = 0;
  Accumulator scratch;
};

// Each thread's stack lives on the heap: only a pointer is thread-local.
Stack& this_thread_stack() {
  thread_local std::unique_ptr<Stack> stack;
  if (!stack) stack = std::make_unique<Stack>();
  return *stack;
}

int input_of(int view, const PieceChange& p) {
  return net_input(p.color == view, p.type, square64(p.square), view == Black);
}

Changes changes_of(int side, const Move& m) {
  Changes c;
  const int opponent = OpponentOf[side];
  c.remove[c.removed++] = {side, m.type, m.from};
  c.add[c.added++] = {side, m.special > Pawn ? m.special : m.type, m.to};
  if (m.special == -1) {
    c.remove[c.removed++] = {opponent, Pawn, m.to - ForwardStep[side]};
  } else if (m.captured_type > 0) {
    c.remove[c.removed++] = {opponent, m.captured_type, m.to};
  } else if (m.type == King && (m.to - m.from == 2 || m.from - m.to == 2)) {
    const int rook_from = m.from < m.to ? m.to + 1 : m.to - 2;
    const int rook_to = m.from < m.to ? m.from + 1 : m.from - 1;
    c.remove[c.removed++] = {side, Rook, rook_from};
    c.add[c.added++] = {side, Rook, rook_to};
  }
  return c;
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

template <bool Avx2>
void apply_changes(AccumulatorHalf& dst, const AccumulatorHalf& src, const std::int16_t* const* add, int adds,
                   const std::int16_t* const* remove, int removes);

#define TARVOK_APPLY_BODY                                                \
  if (adds == 1 && removes == 1) update_half<1, 1>(dst, src, add, remove); \
  else if (adds == 1 && removes == 2) update_half<1, 2>(dst, src, add, remove); \
  else update_half<2, 2>(dst, src, add, remove);

template <>
__attribute__((target("avx2"))) void apply_changes<true>(AccumulatorHalf& dst, const AccumulatorHalf& src,
                                                         const std::int16_t* const* add, int adds,
                                                         const std::int16_t* const* remove, int removes) {
  TARVOK_APPLY_BODY
}

template <>
void apply_changes<false>(AccumulatorHalf& dst, const AccumulatorHalf& src, const std::int16_t* const* add,
                          int adds, const std::int16_t* const* remove, int removes) {
  TARVOK_APPLY_BODY
}
#undef TARVOK_APPLY_BODY

void update_entry(Entry& entry, const Entry& below, const NetworkWeights& weights) {
  const Changes& c = entry.changes;
  for (int view = 0; view < 2; ++view) {
    const int color = view == 0 ? White : Black;
    const std::int16_t* add[2];
    const std::int16_t* remove[2];
    for (int k = 0; k < c.added; ++k) add[k] = &weights.first[static_cast<std::size_t>(input_of(color, c.add[k])) * NetHidden];
    for (int k = 0; k < c.removed; ++k)
      remove[k] = &weights.first[static_cast<std::size_t>(input_of(color, c.remove[k])) * NetHidden];
    if (cpu_has_avx2())
      apply_changes<true>(entry.accumulator.half[view], below.accumulator.half[view], add, c.added, remove,
                          c.removed);
    else
      apply_changes<false>(entry.accumulator.half[view], below.accumulator.half[view], add, c.added, remove,
                           c.removed);
  }
  entry.computed = true;
}

}  // namespace

Accumulator full_accumulator(const NetworkWeights& weights) {
  Accumulator a;
  for (int view = 0; view < 2; ++view) {
    const int color = view == 0 ? White : Black;
    auto& values = a.half[view].values;
    for (int i = 0; i < NetHidden; ++i) values[i] = weights.first_bias[i];
    for (int square = 0; square < BoardSize; ++square) {
      if (!on_board(square) || Board[square].color == NoColor) continue;
      const int row = input_of(color, {Board[square].color, Board[square].type, square});
      const std::int16_t* weight = &weights.first[static_cast<std::size_t>(row) * NetHidden];
      for (int i = 0; i < NetHidden; ++i) values[i] = static_cast<std::int16_t>(values[i] + weight[i]);
    }
  }
  return a;
}

void refresh_accumulator() {
  Stack& stack = this_thread_stack();
  stack.top = 0;
  stack.beyond = 0;
  // The first evaluation computes it from the board.
  stack.entries[0].computed = false;
}

void play_move(int side, const Move& move) {
  if (UseNetwork) {
    Stack& stack = this_thread_stack();
    if (stack.beyond > 0 || stack.top + 1 >= StackSize) {
      ++stack.beyond;
    } else {
      Entry& entry = stack.entries[++stack.top];
      entry.changes = changes_of(side, move);
      entry.computed = false;
    }
  }
  make_move(side, move);
}

void take_back_move(int side, const Move& move) {
  unmake_move(side, move);
  if (!UseNetwork) return;
  Stack& stack = this_thread_stack();
  if (stack.beyond > 0) --stack.beyond;
  else if (stack.top > 0) --stack.top;
}

const Accumulator& current_accumulator() {
  Stack& stack = this_thread_stack();
  const NetworkWeights& weights = network();
  if (stack.beyond > 0) {
    stack.scratch = full_accumulator(weights);
    return stack.scratch;
  }
  int first = stack.top;
  while (first > 0 && !stack.entries[first].computed) --first;
  if (!stack.entries[first].computed) {
    // Nothing below is known (no search refreshed the stack): the top from the board.
    Entry& top = stack.entries[stack.top];
    top.accumulator = full_accumulator(weights);
    top.computed = true;
    return top.accumulator;
  }
  for (int i = first + 1; i <= stack.top; ++i) update_entry(stack.entries[i], stack.entries[i - 1], weights);
  return stack.entries[stack.top].accumulator;
}

int network_evaluate(int side) {
  const Accumulator& a = current_accumulator();
  const int own = side == White ? 0 : 1;
  return network_output(a.half[own], a.half[1 - own], network());
}

}  // namespace tarvok::strong
