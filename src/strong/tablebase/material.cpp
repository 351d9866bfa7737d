/*
 * Turns an ending's material between its three forms: packed counts, an ordered list of pieces and
 * a name such as KQvKR. shift_of fixes the bits of each colour and type, and the other functions
 * rely on that layout. material_of expands a signature into the list that naming and staging read;
 * parse_material builds a signature from a name, then names the result again to check it.
 * materials_up_to enumerates signatures, keeps the canonical ones and sorts them by stage.
 */
#include "strong/tablebase/material.h"

#include <algorithm>

namespace tarvok::strong::tablebase {

namespace {

constexpr char Letters[] = " PMBRQK";

// White's Queen lands at bit 12 and Black's Rook at bit 24, so KQvKR is 2^12 + 2^24. This needs
// the types to be numbered in a row from Pawn to Queen.
int shift_of(int color, int type) { return 3 * ((color == White ? 0 : 5) + type - Pawn); }

int count_in(Signature signature, int color, int type) { return static_cast<int>((signature >> shift_of(color, type)) & 7); }

// A side's pieces strongest first, as a sequence to compare.
std::vector<int> side_pieces(Signature signature, int color) {
  std::vector<int> pieces;
  for (int type = Queen; type >= Pawn; --type)
    for (int i = 0; i < count_in(signature, color, type); ++i) pieces.push_back(type);
  return pieces;
}

}  // namespace

bool Material::has_pawns() const {
  for (int i = 0; i < count; ++i)
    if (type[static_cast<std::size_t>(i)] == Pawn) return true;
  return false;
}

Signature Material::signature() const {
  Signature s = 0;
  for (int i = 0; i < count; ++i)
    s += Signature{1} << shift_of(color[static_cast<std::size_t>(i)], type[static_cast<std::size_t>(i)]);
  return s;
}

Signature signature_of(const Position& pos) {
  Signature s = 0;
  // A count is capped at 7 because an eighth piece would carry into the three bits of the next
  // type.
  for (int color : {White, Black})
    for (int type = Pawn; type <= Queen; ++type)
      s += static_cast<Signature>(std::min(pos.count(color, type), 7)) << shift_of(color, type);
  return s;
}

Material material_of(Signature signature) {
  Material m;
  for (int color : {White, Black})
    for (int type : side_pieces(signature, color)) {
      // The arrays have room for two pieces, so a larger signature gives its first two, White's
      // before Black's.
      if (m.count == MaxPieces - 2) return m;
      m.type[static_cast<std::size_t>(m.count)] = type;
      m.color[static_cast<std::size_t>(m.count)] = color;
      ++m.count;
    }
  return m;
}

Signature flipped(Signature signature) { return ((signature & 0x7FFF) << 15) | (signature >> 15); }

bool is_canonical(Signature signature) {
  const std::vector<int> white = side_pieces(signature, White), black = side_pieces(signature, Black);
  if (white.size() != black.size()) return white.size() > black.size();
  // Vectors compare element by element, strongest piece first: a Queen beats a Rook, so KQvKR is
  // canonical and KRvKQ is not. Equal sides such as KRvKR count as canonical.
  return white >= black;
}

int piece_count(Signature signature) {
  int count = 2;
  for (int shift = 0; shift < 30; shift += 3) count += static_cast<int>((signature >> shift) & 7);
  return count;
}

std::string material_name(const Material& material) {
  std::string name = "K";
  for (int color : {White, Black}) {
    if (color == Black) name += "vK";
    for (int i = 0; i < material.count; ++i)
      if (material.color[static_cast<std::size_t>(i)] == color) name += Letters[material.type[static_cast<std::size_t>(i)]];
  }
  return name;
}

bool parse_material(const std::string& name, Material& material) {
  const std::size_t v = name.find('v');
  if (name.size() < 3 || name[0] != 'K' || v == std::string::npos || v + 1 >= name.size() || name[v + 1] != 'K')
    return false;
  Signature s = 0;
  int pieces = 2;
  for (std::size_t i = 1; i < name.size(); ++i) {
    if (i == v || i == v + 1) continue;
    // The search ends before the K, so a further King is refused like an unknown letter.
    const char* letter = std::find(Letters + 1, Letters + 6, name[i]);
    if (letter == Letters + 6) return false;
    if (++pieces > MaxPieces) return false;
    s += Signature{1} << shift_of(i < v ? White : Black, static_cast<int>(letter - Letters));
  }
  material = material_of(s);
  // The signature forgets the order of the letters, so KRQvK comes back as KQRvK and is refused
  // here. By then material has already been overwritten.
  return is_canonical(s) && material_name(material) == name;
}

int generation_stage(const Material& material) {
  int pawns = 0;
  for (int i = 0; i < material.count; ++i) pawns += material.type[static_cast<std::size_t>(i)] == Pawn;
  // A capture lowers the count and a promotion lowers the pawns, so both lead to a smaller stage.
  // With at most two pawns the factor 5 keeps the count dominant: KQvK is 5, KPvK 6, KQvKR 10.
  return material.count * (MaxPieces + 1) + pawns;
}

namespace {

// Every multiset of `left` more pieces from the kinds `first` on (kind = colour * 5 + type).
void add_materials(Signature s, int first, int left, std::vector<Material>& all) {
  if (s != 0 && is_canonical(s)) all.push_back(material_of(s));
  if (left == 0) return;
  // Kinds are added in rising order, never going back below `first`, so each multiset is built
  // once.
  for (int kind = first; kind < 10; ++kind)
    add_materials(s + (Signature{1} << (3 * kind)), kind, left - 1, all);
}

}  // namespace

std::vector<Material> materials_up_to(int max_pieces) {
  std::vector<Material> all;
  add_materials(0, 0, std::min(max_pieces, MaxPieces) - 2, all);
  std::stable_sort(all.begin(), all.end(), [](const Material& a, const Material& b) {
    return generation_stage(a) != generation_stage(b) ? generation_stage(a) < generation_stage(b)
                                                       : material_name(a) < material_name(b);
  });
  return all;
}

}  // namespace tarvok::strong::tablebase
