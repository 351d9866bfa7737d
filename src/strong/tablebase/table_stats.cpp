/*
 * Walks a table's indices once, tallying the result of each position that decodes and can be set
 * up, by side to move. It remembers the index of the longest win and rebuilds that position at the
 * end for its FEN.
 */
#include "strong/tablebase/table_stats.h"

#include "strong/tablebase/generator.h"
#include "strong/tablebase/value.h"

namespace tarvok::strong::tablebase {

double TableStats::won_percent() const {
  const std::uint64_t white = results[0][0] + results[0][1] + results[0][2];
  return white == 0 ? 0.0 : 100.0 * static_cast<double>(results[0][0]) / static_cast<double>(white);
}

std::string TableStats::verdict() const {
  const double won = won_percent();
  return won >= 90.0 ? "won" : won <= 10.0 ? "drawn" : "mixed";
}

TableStats table_stats(const Material& material, const std::vector<std::uint8_t>& entries) {
  TableStats stats;
  const Layout layout(material);
  // A size mismatch gives empty statistics, with longest_plies still -1.
  if (entries.size() != layout.size()) return stats;
  Position pos;
  Squares squares;
  std::uint64_t longest_index = 0;
  for (std::uint64_t index = 0; index < layout.size(); ++index) {
    if (!layout.decode(index, squares) || !set_up(material, squares, pos)) continue;
    ++stats.legal;
    const TableValue v = entry_value(entries[index]);
    const int result = v.wdl == Wdl::Win ? 0 : v.wdl == Wdl::Draw ? 1 : 2;
    ++stats.results[squares.side == White ? 0 : 1][static_cast<std::size_t>(result)];
    // The strict comparison keeps the lowest index among equally long wins.
    if (v.wdl == Wdl::Win && v.plies > stats.longest_plies) {
      stats.longest_plies = v.plies;
      longest_index = index;
    }
  }
  if (stats.longest_plies >= 0) {
    layout.decode(longest_index, squares);
    set_up(material, squares, pos);
    stats.longest_fen = pos.fen();
  }
  return stats;
}

}  // namespace tarvok::strong::tablebase
