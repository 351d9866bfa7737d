/*
 * Finds table files, loads their entries on demand and answers probes from them. set_path
 * registers each file whose header fits; the first probe of an ending calls load, which settles
 * its table as Ready or Refused. value_of adds one step of search for positions with an en-passant
 * square, using probe for the positions behind it. Searching threads share the tables through an
 * atomic state and a lock per table.
 */
#include "strong/tablebase/tablebases.h"

#include <filesystem>

#include "strong/tablebase/successors.h"
#include "strong/tablebase/table_file.h"

namespace tarvok::strong::tablebase {

std::vector<std::string> Tablebases::set_path(const std::string& directory) {
  tables_.clear();
  max_pieces_ = 0;
  path_ = directory == "<empty>" ? "" : directory;
  std::vector<std::string> lines;
  if (path_.empty()) return lines;
  std::error_code error;
  if (!std::filesystem::is_directory(path_, error)) {
    lines.push_back("no tablebase directory " + path_ + ": playing without tables");
    return lines;
  }
  int found = 0;
  std::vector<Material> absent;
  for (const Material& material : materials_up_to(MaxPieces)) {
    const std::string file = path_ + "/" + table_file_name(material);
    if (!std::filesystem::exists(file, error)) {
      absent.push_back(material);
      continue;
    }
    const std::string problem = check_table_header(file, material.signature(), Layout(material).size());
    if (!problem.empty()) {
      lines.push_back("tablebase " + problem + ": left aside");
      continue;
    }
    // Table holds a mutex and an atomic and so cannot be moved; the map keeps a pointer to it.
    tables_.emplace(material.signature(), std::make_unique<Table>(material, file));
    ++found;
    if (material.count + 2 > max_pieces_) max_pieces_ = material.count + 2;
  }
  if (found == 0) {
    lines.push_back("no tablebase files in " + path_ + ": playing without tables");
    return lines;
  }
  // The endings of a size that is there but whose files are not: those positions are searched.
  std::string missing;
  for (const Material& material : absent) {
    // With three-piece files alone, the absent four-piece tables are not listed.
    if (material.count + 2 > max_pieces_) continue;
    if (!missing.empty()) missing += ", ";
    missing += table_file_name(material);
  }
  if (!missing.empty()) lines.push_back("tablebase files missing from " + path_ + ": " + missing);
  lines.push_back("found " + std::to_string(found) + " tablebase files with up to " + std::to_string(max_pieces_) +
                  " pieces in " + path_);
  return lines;
}

bool Tablebases::load(Table& table) {
  std::lock_guard<std::mutex> guard(table.reading);
  // Another thread may have finished the reading while this one waited for the lock, so the state
  // is looked at again and the file is read once.
  int state = table.state.load(std::memory_order_acquire);
  if (state != Unread) return state == Ready;
  const std::string problem = read_table(table.path, table.layout.material().signature(), table.layout.size(), table.entries);
  if (problem.empty()) {
    // The release store pairs with the acquire load in probe: a thread that sees Ready also sees
    // the finished entries, and reads them without a lock.
    table.state.store(Ready, std::memory_order_release);
    return true;
  }
  // Refused lasts until set_path is called again, so a bad file gives one message, not one per
  // probe.
  table.state.store(Refused, std::memory_order_release);
  std::lock_guard<std::mutex> messages(messages_lock_);
  messages_.push_back("tablebase " + problem + ": left aside");
  return false;
}

bool Tablebases::probe(const Position& pos, TableValue& value) {
  if (max_pieces_ == 0 || popcount(pos.pieces()) > max_pieces_ || pos.castling() != 0 || pos.ep_square() != NoSquare)
    return false;
  Squares squares;
  const Signature signature = table_squares(pos, squares);
  // A zero signature means two bare Kings: a draw that needs no file.
  if (signature == 0) {
    value = {};
    return true;
  }
  const auto it = tables_.find(signature);
  if (it == tables_.end()) return false;
  Table& table = *it->second;
  const int state = table.state.load(std::memory_order_acquire);
  if (state == Refused || (state == Unread && !load(table))) return false;
  value = entry_value(table.entries[table.layout.index(squares)]);
  return true;
}

bool Tablebases::value_of(Position& pos, TableValue& value) {
  if (pos.ep_square() == NoSquare) return probe(pos, value);
  if (max_pieces_ == 0 || popcount(pos.pieces()) > max_pieces_) return false;
  bool missing = false;
  const auto source = [this, &missing](const Position& p) {
    TableValue v;
    if (probe(p, v)) return Known{true, v};
    // Noted apart from the unknown value, because a pass of INT_MAX makes resolve accept any win
    // it sees. A reply without a table could hide a shorter mate, so one missing value refuses the
    // whole answer.
    missing = true;
    return Known{};
  };
  const Options options = successor_options(pos, source, INT_MAX);
  const Known known = resolve(options, INT_MAX, pos.in_check());
  if (missing || !known.known) return false;
  value = known.value;
  return true;
}

std::vector<std::string> Tablebases::take_messages() {
  std::lock_guard<std::mutex> guard(messages_lock_);
  std::vector<std::string> out;
  // The swap empties the shared list under the lock, so each message is handed out once.
  out.swap(messages_);
  return out;
}

}  // namespace tarvok::strong::tablebase
