/*
 * Orders move lists by captured type and then history score, packing both with the list position
 * into one integer per move. Sorting these keys avoids shifting whole moves about.
 */
#include "movegen/legality.h"


namespace tarvok {

thread_local constinit long long DroppedMoves = 0;

int compare_moves(const Move& a, const Move& b) {
  if (a.captured_type > b.captured_type) return -1;
  if (a.captured_type < b.captured_type) return 1;
  if (a.score > b.score) return -1;
  if (a.score < b.score) return 1;
  return 0;
}

void sort_moves(MoveList& list) {
  // Insertion sort on the keys: lists are short and mostly in order already.
  const int count = list.last + 1;
  if (count < 2) return;
  std::uint64_t keys[MAX_MOVES];
  bool sorted = true;
  for (int i = 0; i < count; ++i) {
    // Earlier positions get larger low bits, 511 for index 0 and 510 for index 1, so ties keep
    // their order and already count as sorted.
    keys[i] = move_sort_key(list.moves[i], i);
    if (i > 0 && keys[i] > keys[i - 1]) sorted = false;
  }
  if (sorted) return;
  for (int i = 1; i < count; ++i) {
    const std::uint64_t key = keys[i];
    int j = i - 1;
    while (j >= 0 && keys[j] < key) {
      keys[j + 1] = keys[j];
      --j;
    }
    keys[j + 1] = key;
  }
  // The moves are copied first because writing them back in place would overwrite entries still to
  // be read.
  Move original[MAX_MOVES];
  for (int i = 0; i < count; ++i) original[i] = list.moves[i];
  for (int i = 0; i < count; ++i) list.moves[i] = original[move_index_of_key(keys[i])];
}

}  // namespace tarvok
