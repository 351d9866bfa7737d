/*
 * Works out distances to mate backwards from the mated positions, and builds whole sets of tables
 * on several threads. generate_tables takes the materials stage by stage and hands each to
 * generate_table unless a usable file exists; a Retrograde then carries one table from start to
 * end. Inside it, decisions wait in now_ and reach work_ only when apply() closes a pass, and the
 * positions so decided lead to the candidates of the next. Other materials are looked up in a
 * TableSet, which gains tables only after the threads of their stage have been joined.
 */
#include "strong/tablebase/generator.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <thread>

#include "strong/tablebase/table_file.h"
#include "strong/tablebase/table_stats.h"

namespace tarvok::strong::tablebase {

namespace {

// The working value of a position while its table is made: 0 not decided
// yet, 1 cannot arise, 2 + the plies to mate once decided.
using Work = std::uint16_t;
constexpr Work Undecided = 0;
constexpr Work Impossible = 1;

// The sides alternate, so parity tells who wins: 0 is the side to move already mated, 1 is a mate
// with its next move, 2 is a side that is mated after one move each.
TableValue plies_value(int plies) { return {plies % 2 ? Wdl::Win : Wdl::Loss, plies}; }

// The positions from which the side that just moved reached `squares` by a
// move that neither captured nor promoted: its piece taken back along its own
// move onto an empty square.
template <class Visit>
void for_each_predecessor(const Material& material, Squares squares, const Visit& visit) {
  const int mover = squares.side ^ 3;
  const int pieces = material.count + 2;
  Bitboard occupied = 0;
  for (int i = 0; i < pieces; ++i) occupied |= square_bb(squares.square[static_cast<std::size_t>(i)]);
  squares.side = mover;
  for (int i = 0; i < pieces; ++i) {
    const int color = i < 2 ? (i == 0 ? White : Black) : material.color[static_cast<std::size_t>(i - 2)];
    if (color != mover) continue;
    const int type = i < 2 ? King : material.type[static_cast<std::size_t>(i - 2)];
    const int to = squares.square[static_cast<std::size_t>(i)];
    Bitboard from = 0;
    if (type == Pawn) {
      const int back = mover == White ? -8 : 8;
      const int rank = rank_of_square(to);
      // A White Pawn on rank index 1 has not moved yet, so a step back needs index 2 or more. From
      // index 3 it may also have come two squares, from index 1, if both squares behind it are
      // empty. Black mirrors this.
      const bool single = mover == White ? rank >= 2 : rank <= 5;
      if (single && !(occupied & square_bb(to + back))) {
        from |= square_bb(to + back);
        if (rank == (mover == White ? 3 : 4) && !(occupied & square_bb(to + 2 * back))) from |= square_bb(to + 2 * back);
      }
    } else {
      // These pieces move the same way in both directions, so the attacks from the target square
      // are also the squares the piece can have come from.
      from = piece_attacks(type, to, occupied) & ~occupied;
    }
    while (from) {
      squares.square[static_cast<std::size_t>(i)] = pop_lsb(from);
      visit(squares);
    }
    // The next piece must be taken back from the unchanged position, so this one returns to where
    // it stood.
    squares.square[static_cast<std::size_t>(i)] = to;
  }
}

// One table being made: the working values, the passes and what they decide.
class Retrograde {
 public:
  // Members are initialised in the order they are declared, so layout_ must stay ahead of work_
  // and marked_, which take their sizes from it. marked_ has one bit per index, rounded up: 65
  // indices take two words.
  Retrograde(const Material& material, const TableSet& smaller)
      : material_(material), layout_(material), signature_(material.signature()), smaller_(smaller),
        work_(layout_.size(), Undecided), marked_((layout_.size() + 63) / 64, 0) {}

  // Pass 0 tries every index and later passes only candidates. On failure `entries` is left as it
  // was, since it is filled only after the last pass.
  std::string run(std::vector<std::uint8_t>& entries) {
    Position pos;
    Squares squares;
    for (std::uint64_t index = 0; index < layout_.size(); ++index) {
      // decode() also refuses the second index of a position that has two, so such duplicates are
      // ruled out here as well; index() never leads to them.
      if (!layout_.decode(index, squares) || !set_up(material_, squares, pos)) {
        work_[index] = Impossible;
        continue;
      }
      consider(index, pos, 0);
    }
    apply();
    // A pass may decide nothing while positions are still filed for a later one, so an empty
    // decided_ alone does not end the loop.
    for (int pass = 1; !decided_.empty() || pending_after(pass - 1); ++pass) {
      if (pass > 2 * MaxMateMoves)
        return material_name(material_) + ": a mate longer than " + std::to_string(MaxMateMoves) + " moves";
      collect_candidates(pass);
      // Cleared only now, because collect_candidates() has just read the previous pass's decisions
      // from it.
      decided_.clear();
      for (const std::uint64_t index : candidates_) {
        if (work_[index] != Undecided) continue;
        layout_.decode(index, squares);
        set_up(material_, squares, pos);
        consider(index, pos, pass);
      }
      apply();
    }
    // The entries of positions that cannot arise are never read: they take
    // the commonest value, which packs best.
    std::array<std::uint64_t, 256> counts{};
    // Positions still undecided keep this 0, and they are counted below with the rest.
    entries.assign(layout_.size(), 0);
    for (std::uint64_t index = 0; index < layout_.size(); ++index) {
      if (work_[index] >= 2) entries[index] = mate_entry(work_[index] - 2);
      if (work_[index] != Impossible) ++counts[entries[index]];
    }
    const auto commonest = static_cast<std::uint8_t>(std::max_element(counts.begin(), counts.end()) - counts.begin());
    for (std::uint64_t index = 0; index < layout_.size(); ++index)
      if (work_[index] == Impossible) entries[index] = commonest;
    return "";
  }

 private:
  // The value for the side to move. A position of another material, reached by a capture or
  // promotion, is answered by the smaller tables; one of this table is unknown until an earlier
  // pass has decided it.
  Known value(const Position& pos) const {
    Squares squares;
    const Signature signature = table_squares(pos, squares);
    if (signature != signature_) return smaller_.value(signature, squares);
    const Work w = work_[layout_.index(squares)];
    if (w < 2) return {};
    return {true, plies_value(w - 2)};
  }

  // Decides the position in this pass, or files it for the pass that will.
  void consider(std::uint64_t index, Position& pos, int pass) {
    const Options o = successor_options(pos, [this](const Position& p) { return value(p); }, pass);
    int plies = -1;
    // Without a move, check means mate at 0 plies. Stalemate leaves plies at -1, so the position
    // stays undecided and ends as a draw.
    if (o.moves == 0) {
      if (pos.in_check()) plies = 0;
    } else if (o.win != INT_MAX) {
      plies = o.win;
    } else if (o.unknown) {
      // The filed pass must be a later one, as the list of the current pass has already been
      // taken. When nothing is filed, the position comes back only if one of its successors in
      // this table is decided.
      if (o.recheck != INT_MAX) file(index, std::max(o.recheck, pass + 1));
    } else if (!o.draw) {
      plies = o.loss;
    }
    if (plies < 0) return;
    // A distance beyond the current pass is not final. A win in 5 plies found in pass 0 is filed
    // for pass 5 and considered again there, unless a quicker mate has decided the position
    // before.
    if (plies <= pass) now_.push_back({index, plies});
    else file(index, plies);
  }

  void file(std::uint64_t index, int pass) {
    if (pending_.size() <= static_cast<std::size_t>(pass)) pending_.resize(static_cast<std::size_t>(pass) + 1);
    pending_[static_cast<std::size_t>(pass)].push_back(index);
  }

  bool pending_after(int pass) const {
    for (std::size_t p = static_cast<std::size_t>(pass) + 1; p < pending_.size(); ++p)
      if (!pending_[p].empty()) return true;
    return false;
  }

  // Writing the results only at the end of a pass keeps the positions tried within it from seeing
  // each other's decisions, so their order does not matter.
  void apply() {
    for (const auto& [index, plies] : now_) {
      work_[index] = static_cast<Work>(plies + 2);
      decided_.push_back(index);
    }
    now_.clear();
  }

  // Queues an undecided position once per pass, however many decided successors or filings lead to
  // it. A filing that outlived its position's decision is dropped here too.
  void mark(std::uint64_t index) {
    std::uint64_t& word = marked_[index / 64];
    const std::uint64_t bit = std::uint64_t{1} << (index % 64);
    if ((word & bit) || work_[index] != Undecided) return;
    word |= bit;
    candidates_.push_back(index);
  }

  // The positions that may be decided in this pass: those with a move to a
  // position decided in the last one, and those filed for this one.
  void collect_candidates(int pass) {
    // Each set bit belongs to a position in candidates_, so clearing whole words loses nothing and
    // costs far less than wiping the full bitmap.
    for (const std::uint64_t index : candidates_) marked_[index / 64] = 0;
    candidates_.clear();
    Squares squares;
    for (const std::uint64_t index : decided_) {
      layout_.decode(index, squares);
      for_each_predecessor(material_, squares, [this](const Squares& s) { mark(layout_.index(s)); });
    }
    if (static_cast<std::size_t>(pass) < pending_.size()) {
      for (const std::uint64_t index : pending_[static_cast<std::size_t>(pass)]) mark(index);
      // Swapping with an empty vector gives the memory back, which clear() would not do.
      std::vector<std::uint64_t>().swap(pending_[static_cast<std::size_t>(pass)]);
    }
  }

  const Material material_;
  const Layout layout_;
  const Signature signature_;
  const TableSet& smaller_;
  std::vector<Work> work_;
  std::vector<std::uint64_t> marked_;
  std::vector<std::uint64_t> candidates_;
  std::vector<std::uint64_t> decided_;  // in the last pass
  std::vector<std::pair<std::uint64_t, int>> now_;  // decided in this pass, applied at its end
  std::vector<std::vector<std::uint64_t>> pending_;  // by the pass that decides them
};

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

void TableSet::add(const Material& material, std::vector<std::uint8_t> entries) {
  tables_.insert_or_assign(material.signature(), Table{Layout(material), std::move(entries)});
}

// `signature` must be canonical and `squares` in the piece order of its material, as
// table_squares() delivers them.
Known TableSet::value(Signature signature, const Squares& squares) const {
  if (signature == 0) return {true, {}};
  const auto it = tables_.find(signature);
  if (it == tables_.end()) return {};
  return {true, entry_value(it->second.entries[it->second.layout.index(squares)])};
}

Known TableSet::value(const Position& pos) const {
  Squares squares;
  const Signature signature = table_squares(pos, squares);
  return value(signature, squares);
}

// The pointer survives the adding of other tables, since a std::map does not move its elements;
// adding the same signature again replaces the contents behind it.
const std::vector<std::uint8_t>* TableSet::entries(Signature signature) const {
  const auto it = tables_.find(signature);
  return it == tables_.end() ? nullptr : &it->second.entries;
}

bool set_up(const Material& material, const Squares& squares, Position& pos) {
  std::array<std::pair<int, int>, MaxPieces> pieces{};
  const int count = material.count + 2;
  Bitboard seen = 0;
  for (int i = 0; i < count; ++i) {
    const int square = squares.square[static_cast<std::size_t>(i)];
    if (seen & square_bb(square)) return false;
    seen |= square_bb(square);
    const int color = i < 2 ? (i == 0 ? White : Black) : material.color[static_cast<std::size_t>(i - 2)];
    const int type = i < 2 ? King : material.type[static_cast<std::size_t>(i - 2)];
    if (type == Pawn && (rank_of_square(square) == 0 || rank_of_square(square) == 7)) return false;
    pieces[static_cast<std::size_t>(i)] = {piece_code(color, type), square};
  }
  return pos.set_pieces(pieces.data(), count, squares.side);
}

std::string generate_table(const Material& material, const TableSet& smaller, std::vector<std::uint8_t>& entries) {
  Retrograde retrograde(material, smaller);
  return retrograde.run(entries);
}

std::string generate_tables(const GenerateSettings& settings) {
  const std::vector<Material> materials = materials_up_to(settings.pieces);
  TableSet tables;
  // Guards failure, done and the progress callback while the workers run.
  std::mutex lock;
  std::string failure;
  const auto say = [&](const std::string& line) {
    if (settings.progress) settings.progress(line);
  };
  const auto all_start = std::chrono::steady_clock::now();
  int done = 0;
  const int total = static_cast<int>(materials.size());
  for (std::size_t first = 0; first < materials.size() && failure.empty();) {
    // One stage at a time: its tables read only the ones made before it.
    std::size_t last = first;
    while (last < materials.size() && generation_stage(materials[last]) == generation_stage(materials[first])) ++last;
    // One slot per material of the stage, so workers write to separate elements, and a material
    // that fails leaves its slot empty.
    std::vector<std::pair<Material, std::vector<std::uint8_t>>> made(last - first);
    std::atomic<std::size_t> next{first};
    const auto worker = [&] {
      for (std::size_t i; (i = next.fetch_add(1)) < last;) {
        const Material& material = materials[i];
        const Layout layout(material);
        const std::string path = settings.directory + "/" + table_file_name(material);
        const auto start = std::chrono::steady_clock::now();
        std::vector<std::uint8_t> entries;
        bool kept = read_table(path, material.signature(), layout.size(), entries).empty();
        std::string error;
        if (!kept) {
          // `tables` is read here without the lock, which holds only because nothing is added to
          // it while workers run.
          error = generate_table(material, tables, entries);
          if (error.empty()) error = write_table(path, material.signature(), entries);
        }
        const TableStats stats = error.empty() ? table_stats(material, entries) : TableStats{};
        std::lock_guard<std::mutex> guard(lock);
        if (!error.empty()) {
          // The first error is the one reported. The remaining materials of the stage are still
          // tried, but no further stage starts.
          if (failure.empty()) failure = error;
          continue;
        }
        char line[200];
        std::snprintf(line, sizeof line, "[%2d/%d] %-7s %9llu positions  won %5.1f%%  longest mate %3d moves  %s %.1f s",
                      ++done, total, material_name(material).c_str(), static_cast<unsigned long long>(stats.legal),
                      stats.won_percent(), stats.longest_moves(), kept ? "kept" : "made in", seconds_since(start));
        say(line);
        made[i - first] = {material, std::move(entries)};
      }
    };
    std::vector<std::thread> helpers;
    // The calling thread works too, so 4 threads means 3 helpers, and 1 means none.
    for (int t = 1; t < settings.threads; ++t) helpers.emplace_back(worker);
    worker();
    for (std::thread& t : helpers) t.join();
    for (auto& [material, entries] : made)
      if (!entries.empty()) tables.add(material, std::move(entries));
    first = last;
  }
  if (!failure.empty()) return failure;
  char line[100];
  std::snprintf(line, sizeof line, "%d tables in %.1f s", total, seconds_since(all_start));
  say(line);
  return "";
}

}  // namespace tarvok::strong::tablebase
