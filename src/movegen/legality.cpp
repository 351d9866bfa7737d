#include "movegen/legality.h"

namespace tarvok {

long long DroppedMoves = 0;

int compare_moves(const Move& a, const Move& b) {
  if (a.captured_type > b.captured_type) return -1;
  if (a.captured_type < b.captured_type) return 1;
  if (a.score > b.score) return -1;
  if (a.score < b.score) return 1;
  return 0;
}

void sort_moves(MoveList& list) {
  // Insertion sort: lists are short and mostly ordered already (captures are rare, scores often equal).
  for (int i = 1; i <= list.last; ++i) {
    const Move move = list.moves[i];
    int j = i - 1;
    while (j >= 0 && compare_moves(move, list.moves[j]) < 0) {
      list.moves[j + 1] = list.moves[j];
      --j;
    }
    list.moves[j + 1] = move;
  }
}

}  // namespace tarvok
