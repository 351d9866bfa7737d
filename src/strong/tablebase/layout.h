// Where a position stands in its table: the index of its squares after the
// board's symmetries. The Knightmate King's leap, the Mann's step and the
// sliders' lines look the same in a mirror and on a turned board, so a table
// without pawns keeps only the positions with the White King in the triangle
// a1-d1-d4 (the eight symmetries); pawns move up the board, so a table with
// pawns keeps the White King on files a to d (the left-right mirror only).
// Castling rights and en-passant squares are not part of a table's position.
#pragma once

#include <array>
#include <cstdint>

#include "strong/tablebase/material.h"

namespace tarvok::strong::tablebase {

// A position as its table sees it: [0] the White King, [1] the Black King,
// then the squares of the material's pieces in its order; the side to move.
struct Squares {
  std::array<int, MaxPieces> square{};
  int side = White;
};

// One of the eight symmetries of the board: bit 0 mirrors the files, bit 1
// the ranks, bit 2 exchanges files and ranks (after the mirrors).
int transform_square(int square, int symmetry);

class Layout {
 public:
  explicit Layout(const Material& material);

  const Material& material() const { return material_; }
  int pieces() const { return pieces_; }
  std::uint64_t size() const { return size_; }

  // The index of a position (any squares; the symmetry is applied here). The
  // squares must differ and pawns must stand on ranks 2 to 7.
  std::uint64_t index(const Squares& squares) const;
  // The position at an index: false when two pieces share a square or the
  // position has another index (the one that index() gives).
  bool decode(std::uint64_t index, Squares& squares) const;

 private:
  std::array<int, MaxPieces> transformed(const Squares& squares, int symmetry) const;
  bool same_piece(int a, int b) const;

  Material material_;
  int pieces_ = 2;
  bool pawns_ = false;
  std::array<int, MaxPieces> radix_{};
  std::uint64_t size_ = 0;
};

// The squares of a position in the order of its material's table, with the
// colours exchanged (and the board turned over) when its material is not the
// canonical one. Returns the canonical signature.
Signature table_squares(const Position& pos, Squares& squares);

}  // namespace tarvok::strong::tablebase
