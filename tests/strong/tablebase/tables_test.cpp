// The three-piece tables that the test run makes: the verifier agrees with
// them and catches a spoiled entry, hand-checked positions read right, the
// prober leaves bad files aside with a message, and the strong search answers
// from the tables, in process and through the engine's protocols.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "strong/engine.h"
#include "strong/score.h"
#include "strong/tablebase/table_file.h"
#include "strong/tablebase/verifier.h"
#include "support/engine_process.h"

namespace tarvok::strong::tablebase {
namespace {

const std::string Tables = TARVOK_TABLES;

Position from_fen(const std::string& fen) {
  Position pos;
  EXPECT_EQ(pos.set_fen(fen), "") << fen;
  return pos;
}

std::vector<std::uint8_t> read(const Material& material) {
  std::vector<std::uint8_t> entries;
  EXPECT_EQ(read_table(Tables + "/" + table_file_name(material), material.signature(), Layout(material).size(), entries), "");
  return entries;
}

TableSet all_tables() {
  TableSet set;
  for (const Material& material : materials_up_to(3)) set.add(material, read(material));
  return set;
}

TEST(TablebaseTables, TheVerifierAgreesAndCatchesASpoiledEntry) {
  TableSet set = all_tables();
  for (const Material& material : materials_up_to(3)) {
    const VerifyReport report = verify_table(material, set);
    EXPECT_GT(report.checked, 40000u) << material_name(material);
    EXPECT_EQ(report.wrong, 0u) << report.first_wrong;
  }
  // One win made a move longer: the verifier names it.
  Material kqk;
  ASSERT_TRUE(parse_material("KQvK", kqk));
  std::vector<std::uint8_t> spoiled = read(kqk);
  const Squares squares{{0, 63, 10, 0}, White};  // Ka1, Kh8, Qc2, White to move
  const std::uint64_t index = Layout(kqk).index(squares);
  ASSERT_EQ(entry_value(spoiled[index]).wdl, Wdl::Win);
  spoiled[index] = static_cast<std::uint8_t>(spoiled[index] + 1);
  set.add(kqk, spoiled);
  const VerifyReport report = verify_table(kqk, set);
  EXPECT_EQ(report.wrong, 1u);
  EXPECT_NE(report.first_wrong.find("stored win in"), std::string::npos) << report.first_wrong;
}

struct KnownCase {
  const char* name;
  const char* fen;
  TableValue value;
};

TEST(TablebaseTables, HandCheckedPositionsReadRight) {
  const TableSet set = all_tables();
  const std::vector<KnownCase> cases = {
      // The Bishop checks from b7 and the White King's leaps take b6 and c7.
      {"mated", "k7/1B6/8/3K4/8/8/8/8 b - - 0 1", {Wdl::Loss, 0}},
      {"mate in one", "k1B5/8/8/3K4/8/8/8/8 w - - 0 1", {Wdl::Win, 1}},
      // The Black King leaps onto the Queen.
      {"queen taken", "8/8/8/8/8/2k5/8/1Q2K3 b - - 0 1", {Wdl::Draw, 0}},
      // The same colours exchanged and the board turned: read from KQvK.
      {"colours exchanged", "1q2k3/8/2K5/8/8/8/8/8 w - - 0 1", {Wdl::Draw, 0}},
      {"a pawn that promotes", "8/4P3/8/8/8/8/k7/6K1 w - - 0 1", {Wdl::Win, 7}},
  };
  for (const KnownCase& c : cases) {
    const Known known = set.value(from_fen(c.fen));
    ASSERT_TRUE(known.known) << c.name;
    EXPECT_EQ(known.value.wdl, c.value.wdl) << c.name;
    EXPECT_EQ(known.value.plies, c.value.plies) << c.name;
  }
}

// A scratch directory with copies of some of the tables, spoiled as a case wants.
std::string scratch(const std::string& name) {
  const std::string dir = ::testing::TempDir() + "/tables_" + name;
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  for (const Material& material : materials_up_to(3))
    std::filesystem::copy_file(Tables + "/" + table_file_name(material), dir + "/" + table_file_name(material));
  return dir;
}

bool mentions(const std::vector<std::string>& lines, const std::string& text) {
  for (const std::string& line : lines)
    if (line.find(text) != std::string::npos) return true;
  return false;
}

TEST(TablebaseProbe, BadFilesAreLeftAsideWithAMessageAndTheRestIsRead) {
  Tablebases tables;
  EXPECT_TRUE(mentions(tables.set_path(Tables + "/nowhere"), "no tablebase directory"));
  EXPECT_EQ(tables.max_pieces(), 0);

  EXPECT_TRUE(mentions(tables.set_path(::testing::TempDir()), "no tablebase files in"));
  const std::string dir = scratch("bad");
  std::filesystem::resize_file(dir + "/KRvK.tkm", 100);  // truncated: refused when the path is set
  std::filesystem::remove(dir + "/KBvK.tkm");
  {
    std::fstream damaged(dir + "/KQvK.tkm", std::ios::in | std::ios::out | std::ios::binary);
    damaged.seekp(TableHeaderSize + 5000);
    damaged.put('\x55');  // damaged: refused when first read
  }
  const std::vector<std::string> lines = tables.set_path(dir);
  EXPECT_TRUE(mentions(lines, "KRvK.tkm: truncated")) << lines.front();
  EXPECT_TRUE(mentions(lines, "missing from " + dir + ": KBvK.tkm"));
  EXPECT_TRUE(mentions(lines, "found 3 tablebase files with up to 3 pieces"));
  TableValue v;
  EXPECT_FALSE(tables.probe(from_fen("8/8/8/8/8/2k5/8/1Q2K3 b - - 0 1"), v));
  EXPECT_TRUE(mentions(tables.take_messages(), "checksum"));
  EXPECT_TRUE(tables.take_messages().empty());
  EXPECT_FALSE(tables.probe(from_fen("k1B5/8/8/3K4/8/8/8/8 w - - 0 1"), v));  // KBvK is missing
  EXPECT_TRUE(tables.probe(from_fen("8/4P3/8/8/8/8/k7/6K1 w - - 0 1"), v));
  EXPECT_EQ(v, (TableValue{Wdl::Win, 7}));
  // Castling rights are never probed, nor more pieces than the tables hold.
  EXPECT_FALSE(tables.probe(from_fen("4k3/8/8/8/8/8/8/R3K3 w Q - 0 1"), v));
  EXPECT_FALSE(tables.probe(from_fen("k1B5/8/8/3K4/8/8/8/7B w - - 0 1"), v));
}

SearchResult search(Engine& engine, const std::string& fen, int depth) {
  SearchRequest request;
  request.position = from_fen(fen);
  request.limits.depth = depth;
  return engine.search(request);
}

TEST(TablebaseSearch, TheRootIsAnsweredAtOnceAndTheTreeScoresExactly) {
  Engine engine;
  engine.tablebases.set_path(Tables);
  // In the tables: the mate at its distance, no node searched, a move that keeps it.
  const std::string promotes = "8/4P3/8/8/8/8/k7/6K1 w - - 0 1";
  const SearchResult at_once = search(engine, promotes, 20);
  EXPECT_EQ(at_once.score, mate_in(7));
  EXPECT_EQ(at_once.nodes, 0);
  Position after = from_fen(promotes);
  after.do_move(at_once.best);
  TableValue v;
  ASSERT_TRUE(engine.tablebases.value_of(after, v));
  EXPECT_EQ(v, (TableValue{Wdl::Loss, 6}));
  // Four pieces: taking the Rook leaves a KQvK lost in two moves, which the
  // tables score exactly, so that one ply already sees a mate in three.
  const std::string takes = "8/8/8/3r4/8/8/k7/3Q2K1 w - - 0 1";
  const SearchResult with_tables = search(engine, takes, 1);
  EXPECT_EQ(with_tables.score, mate_in(5));
  EXPECT_EQ(move_text(with_tables.best), "d1d5");
  Engine without;
  EXPECT_LT(search(without, takes, 1).score, MateBound);
}

// Four threads meet the same unread tables at once: each file is read once,
// and every thread's probes count.
TEST(TablebaseThreadedSearch, FourThreadsReadTheTablesTogether) {
  Engine engine;
  engine.set_threads(4);
  engine.tablebases.set_path(Tables);
  // Five pieces: two captures lead into the three-piece tables.
  const SearchResult result = search(engine, "8/8/8/3r4/8/8/k3P3/3Q2K1 w - - 0 1", 8);
  EXPECT_TRUE(result.has_move);
  EXPECT_GT(engine.tablebase_hits(), 0);
  EXPECT_TRUE(engine.tablebases.take_messages().empty());
}

TEST(TablebaseProtocols, UciAndXboardNameTheTablesAndAnswerWithTheMate) {
  {
    testing::EngineProcess engine(TARVOK_BINARY, {});
    ASSERT_TRUE(engine.started());
    engine.send("uci\nsetoption name Style value strong\nsetoption name TablebasePath value " + Tables +
                "\nposition fen 8/4P3/8/8/8/8/k7/6K1 w - - 0 1\ngo wtime 10000 btime 10000\n");
    ASSERT_TRUE(engine.wait_for("bestmove ", 30)) << engine.output();
    engine.send("quit\n");
    engine.wait_exit(10);
    const std::string& out = engine.output();
    EXPECT_NE(out.find("option name TablebasePath type string default <empty>"), std::string::npos) << out;
    EXPECT_NE(out.find("info string found 5 tablebase files with up to 3 pieces"), std::string::npos) << out;
    EXPECT_NE(out.find("score mate 4 "), std::string::npos) << out;
    EXPECT_NE(out.find(" tbhits "), std::string::npos) << out;
  }
  {
    testing::EngineProcess engine(TARVOK_BINARY, {"--style=strong"});
    ASSERT_TRUE(engine.started());
    engine.send("xboard\nprotover 2\negtpath tarvok " + Tables + "\negtpath tarvok " + Tables +
                "/nowhere\negtpath syzygy /x\nping 1\n");
    ASSERT_TRUE(engine.wait_for("pong 1", 30)) << engine.output();
    engine.send("quit\n");
    engine.wait_exit(10);
    const std::string& out = engine.output();
    EXPECT_NE(out.find("feature egt=\"tarvok\""), std::string::npos) << out;
    EXPECT_NE(out.find("telluser found 5 tablebase files"), std::string::npos) << out;
    EXPECT_NE(out.find("telluser no tablebase directory"), std::string::npos) << out;
    EXPECT_NE(out.find("Error (unknown table type): syzygy"), std::string::npos) << out;
  }
}

}  // namespace
}  // namespace tarvok::strong::tablebase
