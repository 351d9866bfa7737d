// The strong style's position: a value that can be copied, held many times in
// one process and searched on any thread. Bitboards by colour and piece type,
// a mailbox for the piece on each square, and a stack of per-ply states that
// undoing a move pops. The 64-bit key is kept incrementally.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "control/types.h"
#include "strong/board/bitboard.h"
#include "strong/board/move.h"

namespace tarvok::strong {

// A piece on the board: (colour << 3) | type, 0 on an empty square.
inline constexpr int piece_code(int color, int type) { return (color << 3) | type; }
inline constexpr int code_type(int code) { return code & 7; }
inline constexpr int code_color(int code) { return code >> 3; }

// Castling rights, one bit each.
enum CastlingRight : int { WhiteShort = 1, WhiteLong = 2, BlackShort = 4, BlackLong = 8 };

// What a move changed on the board, for an evaluation that updates itself from
// it: up to three pieces, each leaving `from` and arriving on `to`, either of
// which is NoSquare for a piece that appears (a promotion's new piece) or
// disappears (a capture's victim, a promoting pawn).
struct ChangedPieces {
  int count = 0;
  std::array<int, 3> piece{};  // piece codes
  std::array<int, 3> from{};
  std::array<int, 3> to{};
};

// What undoing a move needs and what the position knows about the ply.
struct PlyState {
  // Copied forward by do_move.
  int castling = 0;
  int ep_square = NoSquare;  // the square a pawn passed over, when an en-passant capture is legal
  int rule50 = 0;            // plies since the last capture or pawn move
  int plies_from_null = 0;   // plies since the last null move (repetitions are not looked for across it)
  // Computed by do_move.
  std::uint64_t key = 0;
  Bitboard checkers = 0;             // the pieces that give check to the side to move
  std::array<Bitboard, 3> blockers{};  // by colour: pieces that shield that colour's King from a slider
  std::array<Bitboard, 3> pinners{};   // by colour: the sliders of the other side that pin such a piece
  int captured = 0;                  // piece code taken by the move that led here
  ChangedPieces changed;             // what the move that led here changed
};

class Position {
 public:
  // An empty board; set_fen fills it.
  Position();

  // Sets up the position; returns "" when accepted, else why it was rejected,
  // with the classic FEN reader's messages ("each side needs exactly one King").
  // A rejected FEN leaves the position as it was. Castling rights whose King
  // and Rook are not on their home squares are dropped, and so is an
  // en-passant square that no double step can have produced or where no
  // en-passant capture is legal.
  std::string set_fen(const std::string& fen);
  std::string fen() const;
  // Sets up pieces (piece code, square) with no castling rights, no en-passant
  // square and no history, as the endgame tables see a position; false, and
  // the position unusable, when the side not to move would be in check.
  bool set_pieces(const std::pair<int, int>* pieces, int count, int side_to_move);

  int side_to_move() const { return side_; }
  Bitboard pieces() const { return by_color_[White] | by_color_[Black]; }
  Bitboard pieces(int color) const { return by_color_[color]; }
  Bitboard pieces(int color, int type) const { return by_color_[color] & by_type_[type]; }
  Bitboard pieces_of_type(int type) const { return by_type_[type]; }
  int piece_on(int square) const { return board_[static_cast<std::size_t>(square)]; }
  int type_on(int square) const { return code_type(board_[static_cast<std::size_t>(square)]); }
  int color_on(int square) const { return code_color(board_[static_cast<std::size_t>(square)]); }
  int king_square(int color) const { return king_[color]; }
  int count(int color, int type) const { return popcount(pieces(color, type)); }

  const PlyState& state() const { return states_.back(); }
  std::uint64_t key() const { return state().key; }
  Bitboard checkers() const { return state().checkers; }
  bool in_check() const { return state().checkers != 0; }
  int castling() const { return state().castling; }
  int ep_square() const { return state().ep_square; }
  int rule50() const { return state().rule50; }
  // Plies played since the position was set up.
  int game_ply() const { return static_cast<int>(states_.size()) - 1; }
  // How often the position has stood here since the last capture or pawn move
  // (this time included), by its key: the same pieces, side to move, castling
  // rights and legal en-passant capture.
  int occurrences() const;

  // The pieces of both colours that attack `square` with the board `occupied`.
  Bitboard attackers_to(int square, Bitboard occupied) const;
  bool square_attacked(int square, int by_color) const;

  // A move the generator gives for this position (a table or killer move may be
  // stale): true only when it could have been generated here.
  bool pseudo_legal(Move m) const;
  // A generated (pseudo-legal) move that does not leave the mover's King attacked.
  bool legal(Move m) const;
  bool is_capture(Move m) const;        // en passant included
  int captured_type(Move m) const;      // the victim's type, Pawn for en passant, 0 when none
  int moved_type(Move m) const { return type_on(m.from()); }
  // A capture, or a promotion to Queen: the moves the capture stages hand out.
  bool is_tactical(Move m) const;
  // Whether a legal move gives check, directly or by uncovering a slider;
  // castling and en passant are counted as checks, without looking.
  bool gives_check(Move m) const;

  void do_move(Move m);
  void undo_move(Move m);
  // Passing the move, for the null-move search.
  void do_null_move();
  void undo_null_move();

  // Drawn by the fifty-move rule (without looking for mate) or by a repetition
  // of an earlier position since the last capture or pawn move (one repetition
  // counts, within the game's history as well as the search's).
  bool drawn_by_rule() const;

  // The static exchange: true when the move wins at least `threshold`
  // (centipawns of SeeValue) when both sides go on capturing on its square
  // with their least valuable piece and either may stop.
  bool see_ge(Move m, int threshold) const;
  // The exchange's value itself.
  int see(Move m) const;

  // The position's key computed from scratch, for checks of the incremental one.
  std::uint64_t compute_key() const;

 private:
  void put_piece(int code, int square);
  void remove_piece(int square);
  void move_piece(int from, int to);
  void compute_checks(PlyState& st) const;
  bool en_passant_legal(int square) const;

  std::array<std::uint8_t, 64> board_{};
  std::array<Bitboard, 3> by_color_{};  // [White], [Black]
  std::array<Bitboard, 7> by_type_{};   // [Pawn .. King]
  std::array<int, 3> king_{NoSquare, NoSquare, NoSquare};
  int side_ = White;
  int start_ply_ = 0;  // the game ply of the FEN's move number
  std::vector<PlyState> states_;
};

// The move named by its text ("e2e4", "e7e8m", castling "e1g1") if it is legal here, else NoMove.
Move parse_move(const Position& pos, const std::string& text);

}  // namespace tarvok::strong
