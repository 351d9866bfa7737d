// Makes the tables by retrograde analysis: the mates first, then pass after
// pass the positions one ply further from mate, each found from the
// positions decided in the pass before by taking their last move back and
// trying the positions so reached forwards. Captures and promotions lead into
// smaller tables, made first. What no pass decides is a draw. The fifty-move
// rule is not applied: a table gives the distance to mate with best play
// whatever the move counter (the search decides whether it can be used).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "strong/tablebase/layout.h"
#include "strong/tablebase/successors.h"

namespace tarvok::strong::tablebase {

// Finished tables held in memory, for the tables made after them.
class TableSet {
 public:
  void add(const Material& material, std::vector<std::uint8_t> entries);
  bool has(Signature signature) const { return signature == 0 || tables_.count(signature) != 0; }
  // The value of the position of canonical `signature` at `squares` (the two
  // Kings alone: a draw); unknown when the table is not held.
  Known value(Signature signature, const Squares& squares) const;
  Known value(const Position& pos) const;
  const std::vector<std::uint8_t>* entries(Signature signature) const;

 private:
  struct Table {
    Layout layout;
    std::vector<std::uint8_t> entries;
  };
  std::map<Signature, Table> tables_;
};

// Sets up the position of `squares` in `material`'s table: false when it
// cannot arise (pieces on one square, the side not to move in check).
bool set_up(const Material& material, const Squares& squares, Position& pos);

// Makes the table of `material`; every table its captures and promotions reach
// must be in `smaller`. Returns "" or why it failed (a mate beyond MaxMateMoves).
std::string generate_table(const Material& material, const TableSet& smaller, std::vector<std::uint8_t>& entries);

struct GenerateSettings {
  std::string directory;
  int pieces = MaxPieces;
  int threads = 1;
  std::function<void(const std::string&)> progress;  // a line of progress (called from one thread at a time)
};

// Makes every table up to `settings.pieces` into the directory, keeping the
// ones already there that read back whole. Returns "" or what went wrong.
std::string generate_tables(const GenerateSettings& settings);

}  // namespace tarvok::strong::tablebase
