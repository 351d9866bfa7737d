/*
 * Walks the indexes of one table, turns each back into a position and solves it one step deep: the
 * values of its successors, looked up in the table set, give the value that its own entry must
 * match. Mismatches are counted and the first is kept as text.
 */
#include "strong/tablebase/verifier.h"

namespace tarvok::strong::tablebase {

namespace {

std::string value_text(const TableValue& v) {
  if (v.wdl == Wdl::Draw) return "draw";
  return std::string(v.wdl == Wdl::Win ? "win in " : "loss in ") + std::to_string(v.plies) + " plies";
}

}  // namespace

VerifyReport verify_table(const Material& material, const TableSet& tables, std::uint64_t first, std::uint64_t step) {
  VerifyReport report;
  const Layout layout(material);
  const std::vector<std::uint8_t>* entries = tables.entries(material.signature());
  // Past this test every index below the layout's size can be read from the entries.
  if (!entries || entries->size() != layout.size()) {
    report.wrong = 1;
    report.first_wrong = material_name(material) + ": no table of the right size";
    return report;
  }
  Position pos;
  Squares squares;
  const auto source = [&tables](const Position& p) { return tables.value(p); };
  for (std::uint64_t index = first; index < layout.size(); index += step) {
    // The entry of a position that cannot arise (or that another index holds) is never read.
    if (!layout.decode(index, squares) || !set_up(material, squares, pos)) continue;
    ++report.checked;
    const TableValue stored = entry_value((*entries)[index]);
    const Options options = successor_options(pos, source, INT_MAX);
    const Known known = resolve(options, INT_MAX, pos.in_check());
    // An unresolved position gets a loss in -1 plies, which no entry decodes to, so it counts as
    // wrong whatever is stored.
    const TableValue derived = known.known ? known.value : TableValue{Wdl::Loss, -1};
    if (derived == stored) continue;
    if (report.wrong++ == 0)
      report.first_wrong = "entry " + std::to_string(index) + " (" + pos.fen() + "): stored " + value_text(stored) +
                           ", derived " + value_text(derived);
  }
  return report;
}

}  // namespace tarvok::strong::tablebase
