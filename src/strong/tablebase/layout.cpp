/*
 * Numbers the positions of one material and turns the numbers back into squares. index() moves the
 * board so that the White King lands in a small region, sorts identical pieces, and combines the
 * squares as digits of a mixed-radix number with the side to move last. decode() undoes the digits
 * and then asks index() whether the number is the one it would give. table_squares() comes before
 * both, bringing a Position to the canonical colours and piece order.
 */
#include "strong/tablebase/layout.h"

#include <algorithm>
#include <utility>

namespace tarvok::strong::tablebase {

namespace {

// The triangle a1-d1-d4: file 0..3, rank <= file.
constexpr std::array<int, 64> TriangleIndex = [] {
  // Counts along the ranks: a1 to d1 are 0 to 3, b2 to d2 are 4 to 6, and d4 is 9. Squares outside
  // the triangle hold -1.
  std::array<int, 64> index{};
  index.fill(-1);
  int next = 0;
  for (int rank = 0; rank < 4; ++rank)
    for (int file = rank; file < 4; ++file) index[static_cast<std::size_t>(file + 8 * rank)] = next++;
  return index;
}();

// The inverse of TriangleIndex, for decode().
constexpr std::array<int, 10> TriangleSquare = [] {
  std::array<int, 10> squares{};
  for (int s = 0; s < 64; ++s)
    if (TriangleIndex[static_cast<std::size_t>(s)] >= 0) squares[static_cast<std::size_t>(TriangleIndex[static_cast<std::size_t>(s)])] = s;
  return squares;
}();

// The symmetry that brings the White King to the kept part of the board.
int symmetry_for(int white_king, bool pawns) {
  int file = white_king & 7, rank = white_king >> 3;
  int symmetry = 0;
  if (file > 3) {
    symmetry |= 1;
    file = 7 - file;
  }
  // Pawns give the board a direction, so only the left-right mirror keeps the position equivalent.
  if (pawns) return symmetry;
  if (rank > 3) {
    symmetry |= 2;
    rank = 7 - rank;
  }
  if (rank > file) symmetry |= 4;
  return symmetry;
}

}  // namespace

// The steps must run in this order, because symmetry_for() decides on the diagonal swap after both
// mirrors. A King on g3 gets symmetry 5: mirrored to b3, then swapped to c2.
int transform_square(int square, int symmetry) {
  int file = square & 7, rank = square >> 3;
  if (symmetry & 1) file = 7 - file;
  if (symmetry & 2) rank = 7 - rank;
  if (symmetry & 4) {
    const int t = file;
    file = rank;
    rank = t;
  }
  return file + 8 * rank;
}

Layout::Layout(const Material& material) : material_(material), pieces_(material.count + 2), pawns_(material.has_pawns()) {
  // The King has files a to d with Pawns on the board (32 squares), otherwise the triangle (10).
  // Pawns have 48 squares, and the leading 2 of size_ is for the side to move. King and Queen
  // against King takes 2 * 10 * 64 * 64 = 81920 entries.
  radix_[0] = pawns_ ? 32 : 10;
  radix_[1] = 64;
  for (int i = 0; i < material.count; ++i)
    radix_[static_cast<std::size_t>(i + 2)] = material.type[static_cast<std::size_t>(i)] == Pawn ? 48 : 64;
  size_ = 2;
  for (int i = 0; i < pieces_; ++i) size_ *= static_cast<std::uint64_t>(radix_[static_cast<std::size_t>(i)]);
}

// The squares under `symmetry`, identical pieces in the order of their squares.
std::array<int, MaxPieces> Layout::transformed(const Squares& squares, int symmetry) const {
  std::array<int, MaxPieces> out{};
  for (int i = 0; i < pieces_; ++i)
    out[static_cast<std::size_t>(i)] = transform_square(squares.square[static_cast<std::size_t>(i)], symmetry);
  // An insertion sort within runs of identical pieces, so exchanging two of them gives the same
  // index. It starts at 3 because the Kings hold 0 and 1, and same_piece() needs both positions to
  // be at least 2.
  for (int i = 3; i < pieces_; ++i)
    for (int j = i; j > 2 && same_piece(j - 1, j) && out[static_cast<std::size_t>(j)] < out[static_cast<std::size_t>(j - 1)]; --j)
      std::swap(out[static_cast<std::size_t>(j)], out[static_cast<std::size_t>(j - 1)]);
  return out;
}

bool Layout::same_piece(int a, int b) const {
  const auto x = static_cast<std::size_t>(a - 2), y = static_cast<std::size_t>(b - 2);
  return material_.type[x] == material_.type[y] && material_.color[x] == material_.color[y];
}

std::uint64_t Layout::index(const Squares& squares) const {
  const int symmetry = symmetry_for(squares.square[0], pawns_);
  std::array<int, MaxPieces> s = transformed(squares, symmetry);
  // A White King on the diagonal a1-h8 leaves one mirror: the smaller of the two.
  if (!pawns_ && (s[0] & 7) == (s[0] >> 3)) s = std::min(s, transformed(squares, symmetry | 4));
  const int king = s[0];
  std::uint64_t index = static_cast<std::uint64_t>(pawns_ ? (king & 7) + 4 * (king >> 3) : TriangleIndex[static_cast<std::size_t>(king)]);
  // With the White King on d1 (3), the Black King on e8 (60) and a Queen on h5 (39), the number
  // grows from 3 to 3 * 64 + 60 = 252, then to 252 * 64 + 39 = 16167, and with White to move ends
  // as 32334.
  for (int i = 1; i < pieces_; ++i) {
    int square = s[static_cast<std::size_t>(i)];
    if (radix_[static_cast<std::size_t>(i)] == 48) square -= 8;
    index = index * static_cast<std::uint64_t>(radix_[static_cast<std::size_t>(i)]) + static_cast<std::uint64_t>(square);
  }
  return index * 2 + (squares.side == White ? 0 : 1);
}

// `index` must be below the layout's size. The digits come off in reverse, so the last piece is
// read first. `squares` is filled in even when the result is false.
bool Layout::decode(std::uint64_t index, Squares& squares) const {
  const std::uint64_t original = index;
  squares.side = (index & 1) ? Black : White;
  index >>= 1;
  for (int i = pieces_ - 1; i >= 1; --i) {
    const auto radix = static_cast<std::uint64_t>(radix_[static_cast<std::size_t>(i)]);
    int s = static_cast<int>(index % radix);
    index /= radix;
    if (radix == 48) s += 8;
    squares.square[static_cast<std::size_t>(i)] = s;
  }
  const int k = static_cast<int>(index);
  squares.square[0] = pawns_ ? (k & 3) + 8 * (k >> 2) : TriangleSquare[static_cast<std::size_t>(k)];
  std::uint64_t seen = 0;
  for (int i = 0; i < pieces_; ++i) {
    const std::uint64_t bit = std::uint64_t{1} << squares.square[static_cast<std::size_t>(i)];
    if (seen & bit) return false;
    seen |= bit;
  }
  // Another index may hold the same position (its mirror on the diagonal
  // a1-h8, or identical pieces exchanged): only the one index() gives counts.
  return this->index(squares) == original;
}

// When the signature is not canonical, the colours are exchanged and the board is turned over by ^
// 56, which takes a2 to a7, so that Pawns still advance the right way. The side to move changes
// with them, which keeps the value the same for the player to move.
Signature table_squares(const Position& pos, Squares& squares) {
  Signature signature = signature_of(pos);
  const bool flip = !is_canonical(signature);
  if (flip) signature = flipped(signature);
  const int white = flip ? Black : White;
  const int turn = flip ? 56 : 0;
  squares.square[0] = pos.king_square(white) ^ turn;
  squares.square[1] = pos.king_square(white ^ 3) ^ turn;
  squares.side = flip ? (pos.side_to_move() ^ 3) : pos.side_to_move();
  // This order, Queen down to Pawn for one colour and then the other, has to match the material's
  // piece list, since index() picks each radix by position. Identical pieces may come out unsorted
  // after the turn; index() sorts them.
  std::size_t next = 2;
  for (int color : {white, white ^ 3})
    for (int type = Queen; type >= Pawn; --type) {
      Bitboard b = pos.pieces(color, type);
      while (b && next < squares.square.size()) squares.square[next++] = pop_lsb(b) ^ turn;
    }
  return signature;
}

}  // namespace tarvok::strong::tablebase
