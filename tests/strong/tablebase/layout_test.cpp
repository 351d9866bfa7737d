// The tables' index: the symmetries it folds are symmetries of every piece's
// moves, each position has one index that all its images share, and the
// materials come in an order in which a table's captures and promotions
// reach only tables made before it.
#include <gtest/gtest.h>

#include <random>

#include "strong/board/bitboard.h"
#include "strong/tablebase/generator.h"
#include "strong/tablebase/layout.h"

namespace tarvok::strong::tablebase {
namespace {

Bitboard transform_set(Bitboard b, int symmetry) {
  Bitboard out = 0;
  while (b) out |= square_bb(transform_square(pop_lsb(b), symmetry));
  return out;
}

TEST(TablebaseLayout, EverySymmetryMapsEachPieceMovesOntoItsMoves) {
  std::mt19937_64 random(7);
  for (int symmetry = 0; symmetry < 8; ++symmetry)
    for (int square = 0; square < 64; ++square) {
      const int image = transform_square(square, symmetry);
      EXPECT_EQ(transform_set(king_attacks(square), symmetry), king_attacks(image)) << symmetry << " " << square;
      EXPECT_EQ(transform_set(mann_attacks(square), symmetry), mann_attacks(image)) << symmetry << " " << square;
      const Bitboard occupied = random() & random();
      const Bitboard moved = transform_set(occupied, symmetry);
      EXPECT_EQ(transform_set(queen_attacks(square, occupied), symmetry), queen_attacks(image, moved));
      EXPECT_EQ(transform_set(rook_attacks(square, occupied), symmetry), rook_attacks(image, moved));
    }
}

struct LayoutCase {
  const char* material;
  int symmetries;  // the images that must share an index: all eight, or the mirror only
};

class TablebaseIndex : public ::testing::TestWithParam<LayoutCase> {};

// Random positions: the index is in range, decoding it gives a position with
// the same index, and every allowed image of the position has that index too.
TEST_P(TablebaseIndex, ImagesShareOneIndexThatDecodesBack) {
  Material material;
  ASSERT_TRUE(parse_material(GetParam().material, material));
  const Layout layout(material);
  std::mt19937 random(11);
  Position pos;
  int tried = 0;
  while (tried < 2000) {
    Squares squares;
    squares.side = random() & 1 ? White : Black;
    for (int i = 0; i < material.count + 2; ++i) squares.square[static_cast<std::size_t>(i)] = static_cast<int>(random() % 64);
    if (!set_up(material, squares, pos)) continue;
    ++tried;
    const std::uint64_t index = layout.index(squares);
    ASSERT_LT(index, layout.size());
    Squares decoded;
    ASSERT_TRUE(layout.decode(index, decoded)) << pos.fen();
    EXPECT_EQ(layout.index(decoded), index);
    for (int symmetry = 0; symmetry < GetParam().symmetries; ++symmetry) {
      Squares image = squares;
      for (int i = 0; i < material.count + 2; ++i)
        image.square[static_cast<std::size_t>(i)] = transform_square(squares.square[static_cast<std::size_t>(i)], symmetry);
      EXPECT_EQ(layout.index(image), index) << pos.fen() << " symmetry " << symmetry;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Materials, TablebaseIndex,
                         ::testing::Values(LayoutCase{"KQvK", 8}, LayoutCase{"KRRvK", 8}, LayoutCase{"KBvKM", 8},
                                           LayoutCase{"KPvK", 2}, LayoutCase{"KPvKP", 2}, LayoutCase{"KPPvK", 2}),
                         [](const auto& info) { return std::string(info.param.material); });

TEST(TablebaseMaterial, NamesColoursAndTheOrderOfMaking) {
  const std::vector<Material> all = materials_up_to(4);
  EXPECT_EQ(all.size(), 35u);
  EXPECT_EQ(materials_up_to(3).size(), 5u);
  for (const char* name : {"KQvK", "KMPvK", "KQvKR", "KPvKP", "KBBvK"}) {
    Material m;
    ASSERT_TRUE(parse_material(name, m)) << name;
    EXPECT_EQ(material_name(m), name);
    EXPECT_TRUE(is_canonical(m.signature())) << name;
  }
  Material m;
  EXPECT_FALSE(parse_material("KRvKQ", m));  // the weaker side first is not a table's name
  EXPECT_FALSE(parse_material("KQRBvK", m));
  EXPECT_FALSE(parse_material("KXvK", m));
  // A capture or a promotion leads to an earlier stage.
  Material qk, pk, qpk, qkp;
  parse_material("KQvK", qk);
  parse_material("KPvK", pk);
  parse_material("KQPvK", qpk);
  parse_material("KQvKP", qkp);
  EXPECT_LT(generation_stage(qk), generation_stage(pk));
  EXPECT_EQ(generation_stage(qpk), generation_stage(qkp));
  EXPECT_FALSE(is_canonical(flipped(qkp.signature())));
}

}  // namespace
}  // namespace tarvok::strong::tablebase
