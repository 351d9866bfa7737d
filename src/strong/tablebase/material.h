// The material of an ending: the pieces beside the two Kings, a signature that
// names it in one number, its colouring with the stronger side as White (the
// one that has a table), and its name ("KQvKR").
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "strong/board/position.h"

namespace tarvok::strong::tablebase {

// The most pieces a table holds, the two Kings included.
inline constexpr int MaxPieces = 4;

// Counts by colour and type (Pawn .. Queen), three bits each: White's five
// types in bits 0-14, Black's in 15-29.
using Signature = std::uint32_t;

struct Material {
  int count = 0;  // pieces beside the Kings
  // White's pieces first, each side's strongest first (Queen, Rook, Bishop, Mann, Pawn).
  std::array<int, MaxPieces - 2> type{};
  std::array<int, MaxPieces - 2> color{};

  bool has_pawns() const;
  Signature signature() const;
};

Signature signature_of(const Position& pos);
// The pieces beside the Kings in a position, as many as the table needs (false when more).
Material material_of(Signature signature);
// The same material with the colours exchanged.
Signature flipped(Signature signature);
// White's side is at least as strong as Black's: more pieces, or as many and
// the stronger first piece that differs. Only such a material has a table;
// the others are read from it with the colours exchanged.
bool is_canonical(Signature signature);
int piece_count(Signature signature);  // the Kings included

// "KQvKR", "KMPvK"; the Mann is M.
std::string material_name(const Material& material);
// The material of a table's name, false when it is none (the weaker side
// first, more than MaxPieces pieces, a letter out of place).
bool parse_material(const std::string& name, Material& material);

// Every canonical material with three to `max_pieces` pieces, in an order in
// which each table comes after every table its captures and promotions reach.
std::vector<Material> materials_up_to(int max_pieces);
// The stage of a material in that order: tables of one stage never reach each other.
int generation_stage(const Material& material);

}  // namespace tarvok::strong::tablebase
