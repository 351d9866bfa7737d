/*
 * Parses a text file of perft reference counts once and serves the records as parameters for
 * tests. A '#' line names the records after it, fen opens a record, nodes stores it, and any key
 * besides these and depth is a move with its count.
 */
#include "support/perft_records.h"

#include <cctype>
#include <fstream>

namespace tarvok::testing {

namespace {

std::vector<PerftRecord> load_records() {
  std::vector<PerftRecord> records;
  std::ifstream in(std::string(TARVOK_TEST_DATA) + "/perft_divides.txt");
  // An unreadable file yields an empty list, not an error.
  if (!in) return records;
  std::string line, name;
  PerftRecord current;
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    if (line[0] == '#') {
      name = line.size() > 2 ? line.substr(2) : "";
      continue;
    }
    const auto colon = line.find(": ");
    if (colon == std::string::npos) {
      current.error = "line without ': ': " + line;
      continue;
    }
    const std::string key = line.substr(0, colon);
    const std::string value = line.substr(colon + 2);
    if (key == "fen") {
      current = PerftRecord{};
      current.name = name;
      current.fen = value;
    } else if (key == "depth") {
      current.depth = std::stoi(value);
    } else if (key == "nodes") {
      current.nodes = std::stoull(value);
      // The record is copied out here, so its depth and moves must precede the nodes line.
      records.push_back(current);
      current = PerftRecord{};
    } else if (!current.divide.emplace(key, std::stoull(value)).second) {
      current.error = "move listed twice: " + key;
    }
  }
  return records;
}

}  // namespace

void PrintTo(const PerftRecord& record, std::ostream* out) { *out << record.name << " (" << record.fen << ")"; }

const std::vector<PerftRecord>& perft_records() {
  static const std::vector<PerftRecord> loaded = load_records();
  return loaded;
}

std::string perft_record_name(const ::testing::TestParamInfo<PerftRecord>& info) {
  std::string name = info.param.name.empty() ? "record" : info.param.name;
  // GoogleTest accepts only letters, digits and underscores here: "start pos" at depth 3 becomes
  // "start_pos_depth3".
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name + "_depth" + std::to_string(info.param.depth);
}

}  // namespace tarvok::testing
