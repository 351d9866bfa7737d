// tarvok-tb: makes the endgame tables, checks them and tells what they hold.
//   tarvok-tb generate DIR [--pieces N] [--threads N]
//   tarvok-tb verify DIR [--pieces N] [--threads N]
//   tarvok-tb stats DIR [--pieces N] [--markdown]
//   tarvok-tb sample DIR [--count N] [--seed S] [--pieces N]
//   tarvok-tb probe DIR FEN
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "strong/tablebase/generator.h"
#include "strong/tablebase/table_file.h"
#include "strong/tablebase/table_stats.h"
#include "strong/tablebase/verifier.h"

using namespace tarvok;
using namespace tarvok::strong;
using namespace tarvok::strong::tablebase;

namespace {

// One set of arguments for all commands; each command reads the fields it needs and ignores the
// others. By default the work covers tables up to MaxPieces.
struct Arguments {
  std::string command, directory, fen;
  int pieces = MaxPieces;
  int threads = 1;
  int count = 20;
  unsigned seed = 1;
  bool markdown = false;
};

int usage() {
  std::fprintf(stderr,
               "usage: tarvok-tb generate DIR [--pieces N] [--threads N]\n"
               "       tarvok-tb verify DIR [--pieces N] [--threads N]\n"
               "       tarvok-tb stats DIR [--pieces N] [--markdown]\n"
               "       tarvok-tb sample DIR [--count N] [--seed S] [--pieces N]\n"
               "       tarvok-tb probe DIR FEN\n"
               "N pieces from 3 to %d, the Kings included.\n",
               MaxPieces);
  return 2;
}

// The command and the directory have fixed places; options follow in any order. An unknown word,
// or an option without its value, makes the whole call fail. The command's name is not checked
// here but in main.
bool parse(int argc, char** argv, Arguments& a) {
  if (argc < 3) return false;
  a.command = argv[1];
  a.directory = argv[2];
  for (int i = 3; i < argc; ++i) {
    const std::string word = argv[i];
    const bool has_value = i + 1 < argc;
    if (word == "--markdown") a.markdown = true;
    else if (word == "--pieces" && has_value) a.pieces = std::atoi(argv[++i]);
    else if (word == "--threads" && has_value) a.threads = std::atoi(argv[++i]);
    else if (word == "--count" && has_value) a.count = std::atoi(argv[++i]);
    else if (word == "--seed" && has_value) a.seed = static_cast<unsigned>(std::strtoul(argv[++i], nullptr, 10));
    else if (a.command == "probe" && a.fen.empty()) {
      // For probe, the first word that is not an option starts the FEN, which takes everything up
      // to the end of the line. Options therefore have to come before it.
      for (int j = i; j < argc; ++j) {
        if (j > i) a.fen += ' ';
        a.fen += argv[j];
      }
      break;
    } else return false;
  }
  // atoi turns text that is no number into 0, which the lower limits for pieces and threads
  // refuse.
  return a.pieces >= 3 && a.pieces <= MaxPieces && a.threads >= 1 && a.threads <= 64 && a.count >= 0;
}

// Reads every table up to `pieces` from the directory; false (and a message) when one is missing or refused.
bool load_tables(const std::string& directory, int pieces, TableSet& tables, std::vector<Material>& materials) {
  materials = materials_up_to(pieces);
  // Reading goes on after an error, so one run names every table that is missing or refused.
  bool ok = true;
  for (const Material& material : materials) {
    std::vector<std::uint8_t> entries;
    // The signature and the size that the layout calls for are passed along, so the file is read
    // against what this material should hold.
    const std::string error = read_table(directory + "/" + table_file_name(material), material.signature(),
                                         Layout(material).size(), entries);
    if (!error.empty()) {
      std::fprintf(stderr, "%s\n", error.c_str());
      ok = false;
      continue;
    }
    tables.add(material, std::move(entries));
  }
  return ok;
}

// Tables count in plies, the text in moves of the winning side, rounded up: a win in 3 plies is
// "win 2", a loss in 2 plies is "loss 1", and a side already mated has "loss 0".
std::string value_text(const TableValue& v) {
  if (v.wdl == Wdl::Draw) return "draw";
  return std::string(v.wdl == Wdl::Win ? "win " : "loss ") + std::to_string((v.plies + 1) / 2);
}

int generate(const Arguments& a) {
  GenerateSettings settings;
  settings.directory = a.directory;
  settings.pieces = a.pieces;
  settings.threads = a.threads;
  settings.progress = [](const std::string& line) {
    std::printf("%s\n", line.c_str());
    // Shows each line at once, even when the output goes to a file or a pipe.
    std::fflush(stdout);
  };
  const std::string error = generate_tables(settings);
  if (!error.empty()) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  return 0;
}

// Checks one table after another, each split among the threads, and returns 1 if any position is
// wrong. All tables are loaded first because a capture or a promotion leads from one material into
// another.
int verify(const Arguments& a) {
  TableSet tables;
  std::vector<Material> materials;
  if (!load_tables(a.directory, a.pieces, tables, materials)) return 1;
  std::uint64_t wrong = 0;
  for (const Material& material : materials) {
    // Each thread writes only to its own element and the vector does not grow meanwhile, so no
    // lock is needed. The results are read after every join.
    std::vector<VerifyReport> reports(static_cast<std::size_t>(a.threads));
    std::vector<std::thread> threads;
    for (int t = 0; t < a.threads; ++t)
      threads.emplace_back([&, t] {
        reports[static_cast<std::size_t>(t)] =
            verify_table(material, tables, static_cast<std::uint64_t>(t), static_cast<std::uint64_t>(a.threads));
      });
    for (std::thread& t : threads) t.join();
    VerifyReport all;
    for (const VerifyReport& r : reports) {
      all.checked += r.checked;
      all.wrong += r.wrong;
      // Keeps the example from the lowest-numbered thread that found one, which need not be the
      // lowest position in the table.
      if (all.first_wrong.empty()) all.first_wrong = r.first_wrong;
    }
    // The text built for a wrong table is a temporary that lives until printf returns, so its
    // c_str stays valid for the call.
    std::printf("%-7s %9llu positions  %s\n", material_name(material).c_str(),
                static_cast<unsigned long long>(all.checked), all.wrong == 0 ? "ok" : ("WRONG: " + std::to_string(all.wrong) + ", " + all.first_wrong).c_str());
    std::fflush(stdout);
    wrong += all.wrong;
  }
  std::printf("%s\n", wrong == 0 ? "every position agrees with its successors" : "some positions disagree");
  return wrong == 0 ? 0 : 1;
}

int stats(const Arguments& a) {
  TableSet tables;
  std::vector<Material> materials;
  if (!load_tables(a.directory, a.pieces, tables, materials)) return 1;
  if (a.markdown)
    std::printf("| ending | result | White to move: won / drawn / lost | Black to move: won / drawn / lost | longest mate | longest position | file |\n"
                "|---|---|---|---|---|---|---|\n");
  for (const Material& material : materials) {
    // The pointer can be followed because load_tables returned true only after adding every
    // material in the list.
    const TableStats s = table_stats(material, *tables.entries(material.signature()));
    // Percentage of one result for one side, with side 0 for White and results in the order won,
    // drawn, lost. Counts of 30, 10 and 60 give 30.0 for result 0. A side without positions gives
    // 0 instead of dividing by zero.
    const auto share = [&s](int side, int result) {
      const auto& r = s.results[static_cast<std::size_t>(side)];
      const double all = static_cast<double>(r[0] + r[1] + r[2]);
      return all == 0 ? 0.0 : 100.0 * static_cast<double>(r[static_cast<std::size_t>(result)]) / all;
    };
    // With an error code file_size reports a failure here instead of throwing, and the table then
    // shows 0 KB.
    std::error_code error;
    const auto bytes = std::filesystem::file_size(a.directory + "/" + table_file_name(material), error);
    if (a.markdown)
      std::printf("| %s | %s | %.1f / %.1f / %.1f %% | %.1f / %.1f / %.1f %% | %s | %s | %.0f KB |\n",
                  material_name(material).c_str(), s.verdict().c_str(), share(0, 0), share(0, 1), share(0, 2),
                  share(1, 0), share(1, 1), share(1, 2),
                  s.longest_plies < 0 ? "-" : std::to_string(s.longest_moves()).c_str(),
                  s.longest_fen.empty() ? "-" : ("`" + s.longest_fen + "`").c_str(),
                  error ? 0.0 : static_cast<double>(bytes) / 1024.0);
    else
      std::printf("%-7s %-5s %9llu positions  White to move wins %5.1f%%  longest mate %3d moves  %s\n",
                  material_name(material).c_str(), s.verdict().c_str(), static_cast<unsigned long long>(s.legal),
                  share(0, 0), s.longest_moves(), s.longest_fen.c_str());
  }
  return 0;
}

// Random positions of every table that can arise, with no capture or
// promotion pending that the checker would have to see through en passant:
// "FEN;value" lines, the value "win N", "loss N" (moves) or "draw".
int sample(const Arguments& a) {
  TableSet tables;
  std::vector<Material> materials;
  if (!load_tables(a.directory, a.pieces, tables, materials)) return 1;
  // One generator serves all tables in turn, so the same seed, count and piece limit repeat the
  // output, while another count also changes the samples of the later tables.
  std::mt19937_64 random(a.seed);
  Position pos;
  Squares squares;
  for (const Material& material : materials) {
    const Layout layout(material);
    const auto& entries = *tables.entries(material.signature());
    // n counts printed positions, not attempts, so it is raised only at the end of the body and a
    // rejected index is simply drawn again. The same position may come up twice.
    for (int n = 0; n < a.count;) {
      const std::uint64_t index = random() % layout.size();
      // decode fills squares and set_up reads them, so the order matters. Either may refuse an
      // index that stands for no usable position.
      if (!layout.decode(index, squares) || !set_up(material, squares, pos)) continue;
      MoveList list;
      generate_legal(pos, list);
      // Leaves out positions where the game is already over by mate or stalemate.
      if (list.size == 0) continue;
      // Each line starts with the material's name, before the FEN and the value.
      std::printf("%s;%s;%s\n", material_name(material).c_str(), pos.fen().c_str(),
                  value_text(entry_value(entries[index])).c_str());
      ++n;
    }
  }
  return 0;
}

// Exit status 2 means a bad FEN and 1 that no value could be given, so a script can tell them
// apart; 0 comes with a printed value.
int probe(const Arguments& a) {
  Position pos;
  const std::string error = pos.set_fen(a.fen);
  if (!error.empty()) {
    std::fprintf(stderr, "bad FEN: %s\n", error.c_str());
    return 2;
  }
  Squares squares;
  const Signature signature = table_squares(pos, squares);
  // Checked before loading, since no table covers so many pieces.
  if (piece_count(signature) > MaxPieces) {
    std::fprintf(stderr, "more than %d pieces\n", MaxPieces);
    return 1;
  }
  TableSet tables;
  std::vector<Material> materials;
  // Loads no larger tables than the position needs. The smallest have three pieces, so two bare
  // Kings are raised to 3.
  if (!load_tables(a.directory, piece_count(signature) < 3 ? 3 : piece_count(signature), tables, materials)) return 1;
  const Known v = tables.value(pos);
  std::printf("%s\n", v.known ? value_text(v.value).c_str() : "not in the tables");
  return v.known ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  Arguments a;
  if (!parse(argc, argv, a)) return usage();
  if (a.command == "generate") return generate(a);
  if (a.command == "verify") return verify(a);
  if (a.command == "stats") return stats(a);
  if (a.command == "sample") return sample(a);
  if (a.command == "probe" && !a.fen.empty()) return probe(a);
  // Reached by an unknown command and by probe without a FEN, neither of which parse refuses.
  return usage();
}
