// The tables the strong search reads: the files of a directory the user
// names, each file's header checked when the directory is set and its
// entries read (and their checksum checked) the first time a position of its
// ending is probed. A file that cannot be trusted is left aside with a
// message, and the engine plays on without it.
#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "strong/board/position.h"
#include "strong/tablebase/layout.h"
#include "strong/tablebase/value.h"

namespace tarvok::strong::tablebase {

class Tablebases {
 public:
  // Looks for the tables in `directory` ("" or "<empty>": none). Returns what
  // to tell the user: what was found, and each file left aside and why.
  // Never during a search.
  std::vector<std::string> set_path(const std::string& directory);
  const std::string& path() const { return path_; }
  // The most pieces of any table found (0: none).
  int max_pieces() const { return max_pieces_; }

  // The value for the side to move, when a table holds the position: no
  // castling rights, no en-passant square, few enough pieces, its file sound.
  // Safe on any number of threads at once.
  bool probe(const Position& pos, TableValue& value);
  // The value of any position whose moves all lead into the tables: its own
  // entry, or else (an en-passant square) the best of its moves' values.
  bool value_of(Position& pos, TableValue& value);

  // What went wrong reading files during the searches since the last call.
  std::vector<std::string> take_messages();

 private:
  enum State : int { Unread, Ready, Refused };
  struct Table {
    explicit Table(const Material& m, std::string file) : layout(m), path(std::move(file)) {}
    Layout layout;
    std::string path;
    std::atomic<int> state{Unread};
    std::mutex reading;
    std::vector<std::uint8_t> entries;
  };
  bool load(Table& table);

  std::string path_;
  int max_pieces_ = 0;
  std::map<Signature, std::unique_ptr<Table>> tables_;
  std::mutex messages_lock_;
  std::vector<std::string> messages_;
};

}  // namespace tarvok::strong::tablebase
