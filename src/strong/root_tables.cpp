// The strong search's root in the endgame tables: a position they hold is
// answered at once with the tables' move and its exact distance to mate.
// Where the fifty-move rule may stop the tables' mate, or the search must run
// on (analysis, pondering, a limited strength, a restricted choice), the root
// keeps only the moves that keep its result and the search goes ahead.
#include <algorithm>

#include "control/settings.h"
#include "strong/engine.h"
#include "strong/strength.h"
#include "strong/tablebase/root_choice.h"
#include "strong/worker.h"

namespace tarvok::strong {

bool Worker::answer_from_tables(const SearchRequest& request, SearchResult& result) {
  const tablebase::RootChoice choice = tablebase::choose_root_move(engine_.tablebases, pos_);
  if (!choice.found || choice.line.empty()) return false;
  for (std::size_t i = 0; i < root_.size(); ++i) engine_.count_tablebase_hit();
  const bool at_once = choice.sure && request.allowed.empty() && !limits_.infinite && !pondering_ && !analysis_mode &&
                       (engine_.options.analyse_mode || !strength_limit(engine_.options.strength).active);
  if (!at_once) {
    std::vector<RootMove> kept;
    for (const Move m : choice.keeping)
      for (const RootMove& rm : root_)
        if (rm.move == m) kept.push_back(rm);
    if (!kept.empty()) root_ = std::move(kept);
    return false;
  }
  const tablebase::TableValue& v = choice.value;
  const int score = v.wdl == tablebase::Wdl::Win    ? mate_in(v.plies)
                    : v.wdl == tablebase::Wdl::Loss ? mated_in(v.plies)
                                                    : 0;
  const int depth = std::max(1, v.plies);
  const RootMove rm{choice.line.front(), score, depth, choice.line};
  show_line(rm, depth, 1, ScoreBound::Exact, 0);
  result.has_move = true;
  result.best = rm.move;
  result.has_ponder = rm.line.size() >= 2;
  if (result.has_ponder) result.ponder = rm.line[1];
  result.depth = depth;
  result.score = score;
  result.nodes = 0;
  return true;
}

}  // namespace tarvok::strong
