/*
 * Holds the limits and stop state of the running search and the filter on its root moves.
 * begin_search_limits turns the interface's clock into an absolute deadline, which
 * search_must_stop compares with now_ms. search_pondering must be set before that call, as it
 * leaves the deadline open until ponder_hit sets one.
 */
#include "control/search_limits.h"

#include "control/settings.h"

namespace tarvok {

InterfaceClock interface_clock{};
Millis hard_deadline_ms = NoDeadline;
int move_overhead_ms = 0;
SearchStop stop_request = SearchStop::None;
bool search_stopped = false;
bool poll_input_during_search = false;
SearchProgress search_progress{};
RootFilter root_filter{};
bool search_pondering = false;
Millis ponder_hit_ms = -1;

bool RootFilter::allows(const Move& m) const {
  bool listed = false;
  for (int i = 0; i < count && !listed; ++i) listed = same_squares(moves[static_cast<std::size_t>(i)], m);
  // A listed move passes when only_listed is set, an unlisted one when it is not.
  return listed == only_listed;
}

void RootFilter::list(const Move& m) {
  for (int i = 0; i < count; ++i)
    if (same_squares(moves[static_cast<std::size_t>(i)], m)) return;
  // A duplicate was turned away above, so unlist need remove only one entry; a move beyond the
  // array's room is dropped.
  if (count < static_cast<int>(moves.size())) moves[static_cast<std::size_t>(count++)] = m;
}

void RootFilter::unlist(const Move& m) {
  for (int i = 0; i < count; ++i) {
    if (!same_squares(moves[static_cast<std::size_t>(i)], m)) continue;
    // The last entry fills the gap; the list's order does not matter to allows.
    moves[static_cast<std::size_t>(i)] = moves[static_cast<std::size_t>(count - 1)];
    --count;
    return;
  }
}

void filter_root_moves(MoveList& root) {
  if (!root_filter.active()) return;
  // Counted first because the loop below overwrites the list in place.
  int kept = 0;
  for (int i = 0; i <= root.last; ++i)
    if (root_filter.allows(root.moves[i])) ++kept;
  if (kept == 0) return;
  int next = 0;
  for (int i = 0; i <= root.last; ++i)
    if (root_filter.allows(root.moves[i])) root.moves[next++] = root.moves[i];
  root.last = next - 1;
}

Millis hard_limit_ms(const InterfaceClock& clock) {
  if (clock.infinite) return NoDeadline;
  Millis limit = NoDeadline;
  if (clock.remaining_ms >= 0) {
    const Millis tenth = clock.remaining_ms / 10;
    const Millis third = clock.remaining_ms / 3 - ClockSafetyMs;
    // With 60000 ms left the third wins, 19970 against 6000; with 90 ms it is 0, so the tenth
    // gives 9.
    limit = third > tenth ? third : tenth;
    if (limit < 1) limit = 1;
  }
  if (clock.move_time_ms >= 0 && clock.move_time_ms < limit) limit = clock.move_time_ms;
  return limit;
}

void begin_search_limits(Millis start) {
  const Millis limit = search_pondering ? NoDeadline : hard_limit_ms(interface_clock);
  // Comparing against NoDeadline - start keeps the sum from passing NoDeadline.
  hard_deadline_ms = limit >= NoDeadline - start ? NoDeadline : start + limit;
  ponder_hit_ms = -1;
  stop_request = SearchStop::None;
  search_stopped = false;
}

void ponder_hit() {
  if (!search_pondering) return;
  search_pondering = false;
  ponder_hit_ms = now_ms();
  const Millis limit = hard_limit_ms(interface_clock);
  hard_deadline_ms = limit >= NoDeadline ? NoDeadline : ponder_hit_ms + limit;
}

bool search_must_stop() {
  if (poll_input_during_search) {
    const SearchStop asked = poll_input();
    // A request only grows stronger: Abandon replaces MoveNow, never the reverse, and it holds
    // until the next begin_search_limits.
    if (static_cast<int>(asked) > static_cast<int>(stop_request)) stop_request = asked;
  }
  if (interface_clock.node_limit > 0 && node_count >= interface_clock.node_limit) return true;
  return stop_request != SearchStop::None || now_ms() >= hard_deadline_ms;
}

}  // namespace tarvok
