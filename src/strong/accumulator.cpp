/*
 * Keeps the network's first-layer sums up to date as moves are made and taken back, with one half
 * for White's view and one for Black's. A push just records the changed pieces; the sums are
 * worked out when an evaluation asks for them. Then each view either replays the recorded changes
 * from the nearest computed entry, or, when its King has changed bucket or reflection, is rebuilt
 * through a cache. Pushes and pops must pair up, and the position passed in must be the one the
 * top entry stands for.
 */
#include "strong/accumulator.h"

namespace tarvok::strong {

namespace {

// The bucket entry (bucket and reflection) of a view whose side's King stands on `king`.
std::uint8_t key_of(const NetworkWeights& weights, int view, int king) {
  // Black's view sees the board with its ranks flipped, so a King on 60 is looked up as 60 ^ 56 =
  // 4.
  return weights.king_buckets[static_cast<std::size_t>(view == 0 ? king : king ^ 56)];
}

// The first-layer row of a piece for a view with bucket entry `key`.
const std::int16_t* row_of(const NetworkWeights& weights, int view, std::uint8_t key, int piece, int square) {
  const int color = view == 0 ? White : Black;
  // Each bucket has its own block of NetInputs rows, so a change of bucket replaces the row of
  // every piece in the view.
  const int input = net_bucket(key) * NetInputs +
                    net_input(code_color(piece) == color, code_type(piece), square, view == 1, net_mirrored(key));
  return &weights.first[static_cast<std::size_t>(input) * NetHidden];
}

// dst = src + the rows of `add` - the rows of `remove`, in one pass; the same code
// is built for AVX2 and for the baseline processor (integer sums agree exactly).
template <int Adds, int Removes>
[[gnu::always_inline]] inline void update_half(AccumulatorHalf& dst, const AccumulatorHalf& src,
                                               const std::int16_t* const* add, const std::int16_t* const* remove) {
  // Each value is read before it is written, so dst and src may be the same half, as they are in
  // refresh.
  for (int i = 0; i < NetHidden; ++i) {
    int v = src.values[i];
    for (int k = 0; k < Adds; ++k) v += add[k][i];
    for (int k = 0; k < Removes; ++k) v -= remove[k][i];
    dst.values[i] = static_cast<std::int16_t>(v);
  }
}

// The usual counts get a version with fixed loop lengths: a plain move is 1 and 1, a capture 1 and
// 2, castling 2 and 2. The body is a macro so that update_half is inlined, and so compiled, once
// for each processor target.
#define TARVOK_APPLY_BODY                                                          \
  if (adds == 1 && removes == 1) update_half<1, 1>(dst, src, add, remove);         \
  else if (adds == 1 && removes == 2) update_half<1, 2>(dst, src, add, remove);    \
  else if (adds == 2 && removes == 2) update_half<2, 2>(dst, src, add, remove);    \
  else if (adds == 1 && removes == 0) update_half<1, 0>(dst, src, add, remove);    \
  else if (adds == 0 && removes == 1) update_half<0, 1>(dst, src, add, remove);    \
  else if (adds == 0 && removes == 0) dst = src;                                   \
  else update_general(dst, src, add, adds, remove, removes);

// Takes the remaining counts, such as the batches of up to four rows that refresh collects.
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

void apply(AccumulatorHalf& dst, const AccumulatorHalf& src, const std::int16_t* const* add, int adds,
           const std::int16_t* const* remove, int removes) {
  // The AVX2 build may contain instructions that other processors cannot execute, so the check has
  // to come first.
  if (cpu_has_avx2()) apply_avx2(dst, src, add, adds, remove, removes);
  else apply_portable(dst, src, add, adds, remove, removes);
}

// Whether the move recorded in `c` took the view's King to another bucket or reflection.
bool king_changes_key(const ChangedPieces& c, int view, const NetworkWeights& weights) {
  const int king = piece_code(view == 0 ? White : Black, King);
  for (int k = 0; k < c.count; ++k) {
    const std::size_t piece = static_cast<std::size_t>(k);
    // A King that merely appears or disappears in the record is not compared. The whole key is
    // compared, so crossing to the mirrored side counts even within one bucket.
    if (c.piece[piece] == king && c.from[piece] != NoSquare && c.to[piece] != NoSquare &&
        key_of(weights, view, c.from[piece]) != key_of(weights, view, c.to[piece]))
      return true;
  }
  return false;
}

}  // namespace

// Sums the biases and one row per piece for both views, without using the stack or its cache. It
// is the fallback for positions deeper than the stack holds.
Accumulator full_accumulator(const Position& pos, const NetworkWeights& weights) {
  Accumulator a;
  for (int view = 0; view < 2; ++view) {
    const std::uint8_t key = key_of(weights, view, pos.king_square(view == 0 ? White : Black));
    auto& values = a.half[static_cast<std::size_t>(view)].values;
    for (int i = 0; i < NetHidden; ++i) values[i] = weights.first_bias[i];
    for (Bitboard b = pos.pieces(); b;) {
      const int square = pop_lsb(b);
      const std::int16_t* weight = row_of(weights, view, key, pos.piece_on(square), square);
      for (int i = 0; i < NetHidden; ++i) values[i] = static_cast<std::int16_t>(values[i] + weight[i]);
    }
  }
  return a;
}

void AccumulatorStack::reset() {
  top_ = 0;
  // Higher entries need no reset, since push clears their flags before they are used.
  beyond_ = 0;
  // The first evaluation computes it from the board.
  entries_[0].computed = {false, false};
  // An invalid cache entry starts again from the biases and an empty board at its next refresh.
  for (auto& view : cache_)
    for (Cached& cached : view) cached.valid = false;
}

void AccumulatorStack::push(const ChangedPieces& changed) {
  // Once the stack is full, further pushes are only counted. Two pushes past the end make beyond_
  // 2, and two pops bring it back to 0 with the stored entries intact.
  if (beyond_ > 0 || top_ + 1 >= StackSize) {
    ++beyond_;
    return;
  }
  Entry& entry = entries_[static_cast<std::size_t>(++top_)];
  entry.changed = changed;
  entry.computed = {false, false};
}

// For a step that moves no piece: it keeps the pops paired, and the new entry becomes a copy of
// the one below when evaluated.
void AccumulatorStack::push_unchanged() { push(ChangedPieces{}); }

void AccumulatorStack::pop() {
  // Uncounted pushes come off first. Halves computed in the entries below stay valid, so the next
  // move tried from there can build on them.
  if (beyond_ > 0) --beyond_;
  else if (top_ > 0) --top_;
}

// The view's half of `pos` from the cache entry of its bucket: only the pieces
// that differ from the board it last held are added or removed.
void AccumulatorStack::refresh(AccumulatorHalf& half, int view, const Position& pos,
                               const NetworkWeights& weights) {
  const std::uint8_t key = key_of(weights, view, pos.king_square(view == 0 ? White : Black));
  // Bucket and reflection together choose the slot: bucket 3 mirrored is 3 * 2 + 1 = 7.
  Cached& cached = cache_[static_cast<std::size_t>(view)]
                         [static_cast<std::size_t>(net_bucket(key) * 2 + (net_mirrored(key) ? 1 : 0))];
  // The biases are the sums of an empty board, so the half and the piece sets agree and the loops
  // below add every piece.
  if (!cached.valid) {
    for (int i = 0; i < NetHidden; ++i) cached.half.values[i] = weights.first_bias[i];
    for (auto& by_type : cached.pieces) by_type.fill(0);
    cached.valid = true;
  }
  const std::int16_t* add[4];
  const std::int16_t* remove[4];
  int adds = 0, removes = 0;
  // Empties both arrays together; calling it as soon as either holds four rows keeps both within
  // bounds.
  auto flush = [&] {
    apply(cached.half, cached.half, add, adds, remove, removes);
    adds = removes = 0;
  };
  for (int c = 0; c < 2; ++c) {
    const int color = c == 0 ? White : Black;
    for (int type = Pawn; type <= King; ++type) {
      Bitboard& held = cached.pieces[static_cast<std::size_t>(c)][static_cast<std::size_t>(type)];
      const Bitboard now = pos.pieces(color, type);
      const int piece = piece_code(color, type);
      // A piece that went from 12 to 28 since the last refresh shows up as 12 gone here and 28
      // come below.
      for (Bitboard gone = held & ~now; gone;) {
        remove[removes++] = row_of(weights, view, key, piece, pop_lsb(gone));
        if (removes == 4) flush();
      }
      for (Bitboard come = now & ~held; come;) {
        add[adds++] = row_of(weights, view, key, piece, pop_lsb(come));
        if (adds == 4) flush();
      }
      // Some rows may still be waiting in the arrays; the last flush makes the half match these
      // sets again.
      held = now;
    }
  }
  if (adds + removes > 0) flush();
  half = cached.half;
}

// The reference points into the stack or to scratch_, so use it before a later push or evaluation
// overwrites it.
const Accumulator& AccumulatorStack::current(const Position& pos, const NetworkWeights& weights) {
  if (beyond_ > 0) {
    scratch_ = full_accumulator(pos, weights);
    return scratch_;
  }
  Entry& top = entries_[static_cast<std::size_t>(top_)];
  for (int view = 0; view < 2; ++view) {
    const std::size_t v = static_cast<std::size_t>(view);
    // The nearest entry computed for this view with the King in the same bucket since.
    int first = top_;
    bool rebuild = false;
    while (!entries_[static_cast<std::size_t>(first)].computed[v]) {
      // Entry 0 has no predecessor to build on, and a changed King key makes the older sums
      // useless for this view. The other view is decided separately.
      if (first == 0 || king_changes_key(entries_[static_cast<std::size_t>(first)].changed, view, weights)) {
        rebuild = true;
        break;
      }
      --first;
    }
    if (rebuild) {
      // Only the top entry is filled; those skipped below stay uncomputed until an evaluation
      // needs them.
      refresh(top.accumulator.half[v], view, pos, weights);
      top.computed[v] = true;
      continue;
    }
    const std::uint8_t key = key_of(weights, view, pos.king_square(view == 0 ? White : Black));
    // With top_ at 5 and entry 3 computed, this fills 4 and then 5; if the top is already computed
    // it does nothing. One key serves the whole run because the walk found no change of it.
    for (int i = first + 1; i <= top_; ++i) {
      Entry& entry = entries_[static_cast<std::size_t>(i)];
      const ChangedPieces& c = entry.changed;
      // There is room for three rows each way, so one push must not record more arrivals or
      // departures than that.
      const std::int16_t* add[3];
      const std::int16_t* remove[3];
      int adds = 0, removes = 0;
      for (int k = 0; k < c.count; ++k) {
        const std::size_t piece = static_cast<std::size_t>(k);
        // NoSquare as origin marks a piece that appears, and as destination one that leaves the
        // board.
        if (c.from[piece] != NoSquare) remove[removes++] = row_of(weights, view, key, c.piece[piece], c.from[piece]);
        if (c.to[piece] != NoSquare) add[adds++] = row_of(weights, view, key, c.piece[piece], c.to[piece]);
      }
      apply(entry.accumulator.half[v], entries_[static_cast<std::size_t>(i - 1)].accumulator.half[v], add, adds,
            remove, removes);
      entry.computed[v] = true;
    }
  }
  return top.accumulator;
}

int AccumulatorStack::evaluate(const Position& pos, const NetworkWeights& weights) {
  const Accumulator& a = current(pos, weights);
  // The half of the side to move goes first, so the two halves swap places with the turn.
  const int own = pos.side_to_move() == White ? 0 : 1;
  return network_output(a.half[static_cast<std::size_t>(own)], a.half[static_cast<std::size_t>(1 - own)], weights);
}

}  // namespace tarvok::strong
