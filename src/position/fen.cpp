/*
 * Turns a FEN into the global position and writes one back. load_fen parses into local arrays,
 * gives each piece a PieceList slot and checks castling and en passant against that board. Only
 * then does it overwrite Board, PieceList and PawnsPerFile for the check test; GameState, the
 * piece values and the history follow once the test has passed. The direction table and the hash
 * tables must be filled beforehand. position_to_fen reads the same globals and reverses the ply
 * and en-passant conversions.
 */
#include "position/fen.h"

#include <array>
#include <sstream>
#include <vector>

#include "control/fen_fields.h"
#include "position/attack.h"
#include "position/new_game.h"
#include "position/piece_values.h"
#include "position/position.h"
#include "position/zobrist.h"

namespace tarvok {

namespace {

FenResult reject(const std::string& why) { return {false, why, 0}; }

// Home slots by piece type, tried in order.
std::vector<int> preferred_slots(int type) {
  // The numbers are those new_game gives, so StartFen ends with the same slots as a new game. King
  // and pawns get no list because load_fen places them in passes of their own.
  switch (type) {
    case Queen: return {1};
    case Rook: return {2, 3};
    case Bishop: return {4, 5};
    case Mann: return {6, 7};
    default: return {};
  }
}

// Slots for the pieces that find their home slots taken (a second Queen, a
// third Rook, a second pawn on a file): first the pawn slots and then the
// Mann slots, which no evaluation term reads by role (a promoted piece keeps
// its pawn's slot anyway). Only a side with more pieces than promotions can
// give (fifteen pawns, fifteen Queens) fills all of them; its last pieces
// then take the free role slots, the Rooks' first and the Bishops' last.
constexpr std::array<int, 15> ExtraSlots{8, 9, 10, 11, 12, 13, 14, 15, 6, 7, 2, 3, 1, 4, 5};
}  // namespace

FenResult load_fen(const std::string& fen) {
  std::istringstream in(fen);
  std::string placement, side, castling, ep, halfmove_text, fullmove_text, extra;
  if (!(in >> placement)) return reject("empty FEN");
  if (!(in >> side)) return reject("missing side to move");
  if (!(in >> castling)) castling = "-";
  if (!(in >> ep)) ep = "-";
  if (!(in >> halfmove_text)) halfmove_text = "0";
  if (!(in >> fullmove_text)) fullmove_text = "1";
  if (in >> extra) return reject("unexpected text after the move counters");

  std::array<SquareRecord, BoardSize> board;
  board.fill({0, -1, 0});
  int rank = 7, file = 0;
  for (char c : placement) {
    if (c == '/') {
      if (file != 8) return reject("a rank does not hold eight squares");
      if (rank == 0) return reject("more than eight ranks");
      --rank;
      file = 0;
    } else if (c >= '1' && c <= '8') {
      file += c - '0';
      if (file > 8) return reject("a rank holds more than eight squares");
    } else {
      const int type = piece_from_letter(c);
      if (type == Empty) {
        std::string why = "unknown piece letter ";
        why += c;
        return reject(why);
      }
      if (file >= 8) return reject("a rank holds more than eight squares");
      board[make_square(file, rank)] = {type, -1, (c >= 'a' && c <= 'z') ? Black : White};
      ++file;
    }
  }
  if (rank != 0 || file != 8) return reject("the board does not hold eight ranks of eight squares");

  int to_move;
  if (side == "w") to_move = White;
  else if (side == "b") to_move = Black;
  else return reject("side to move must be w or b");

  // Slots: King 0, pawns on 8 + file, pieces on their home slots, the rest on ExtraSlots.
  std::array<std::array<int, 16>, 3> pieces;
  for (auto& row : pieces) row.fill(-1);
  std::array<std::array<int, 8>, 3> pawns{};
  std::array<int, 3> kings{0, 0, 0};
  std::array<int, 3> counts{0, 0, 0};
  for (int square = 0; square < BoardSize; ++square) {
    if (!on_board(square) || board[square].type == Empty) continue;
    const SquareRecord& r = board[square];
    // With at most sixteen pieces, one of them the King on slot 0, the fifteen ExtraSlots are
    // enough for the last pass to place every piece still waiting.
    if (++counts[r.color] > 16) return reject("a side has more than sixteen pieces");
    if (r.type == King) ++kings[r.color];
    if (r.type == Pawn) {
      if (rank_of(square) == 0 || rank_of(square) == 7) return reject("a pawn stands on the first or last rank");
      ++pawns[r.color][file_of(square)];
    }
  }
  if (kings[White] != 1 || kings[Black] != 1) return reject("each side needs exactly one King");

  auto place = [&](int square, int slot) {
    board[square].slot = slot;
    pieces[board[square].color][slot] = square;
  };
  // Pass 0 places Kings, 1 pawns, 2 pieces on home slots, 3 the rest. The order keeps a spare
  // piece from taking a slot that another has first claim to: with white pawns on e2 and e3, e2
  // takes slot 12 and e3 waits for pass 3, when the pawns of other files already have theirs.
  for (int pass = 0; pass < 4; ++pass) {
    for (int square = 0; square < BoardSize; ++square) {
      if (!on_board(square) || board[square].type == Empty || board[square].slot >= 0) continue;
      const int type = board[square].type;
      auto& row = pieces[board[square].color];
      if (pass == 0 && type == King) place(square, 0);
      if (pass == 1 && type == Pawn && row[8 + file_of(square)] < 0) place(square, 8 + file_of(square));
      if (pass == 2)
        for (int slot : preferred_slots(type))
          if (row[slot] < 0) {
            place(square, slot);
            break;
          }
      if (pass == 3)
        for (int slot : ExtraSlots)
          if (row[slot] < 0) {
            place(square, slot);
            break;
          }
    }
  }

  std::array<int, 3> castle_short{0, 0, 0}, castle_long{0, 0, 0};
  if (castling != "-") {
    for (char c : castling) {
      const int color = (c == 'K' || c == 'Q') ? White : (c == 'k' || c == 'q') ? Black : NoColor;
      if (color == NoColor) return reject("castling rights must be - or letters from KQkq");
      // Squares are 16 * rank + file: e1 is 4 and e8 is 116, with the h-file corner 3 above and
      // the a-file corner 4 below.
      const int home = color == White ? 4 : 116;
      const int corner = (c == 'K' || c == 'k') ? home + 3 : home - 4;
      const bool present = board[home].type == King && board[home].color == color &&
                           board[corner].type == Rook && board[corner].color == color;
      if (!present) continue;
      if (c == 'K' || c == 'k') castle_short[color] = 1;
      else castle_long[color] = 1;
    }
  }

  int ep_square = 0;
  if (ep != "-") {
    if (ep.size() != 2 || ep[0] < 'a' || ep[0] > 'h' || ep[1] < '1' || ep[1] > '8')
      return reject("en-passant square must be - or a square");
    const int behind = make_square(ep[0] - 'a', ep[1] - '1');
    const int pawn = behind - ForwardStep[to_move];
    const int origin = behind + ForwardStep[to_move];
    const int expected_rank = to_move == White ? 5 : 2;
    // FEN names the square passed over, ep_square the pawn itself: with White to move, e6 is 84,
    // the pawn stands on 68 (e5) and came from 100 (e7). The rank is tested first because from
    // rank 1 or 8 one of the two neighbouring indexes would lie outside the array.
    if (rank_of(behind) == expected_rank && board[pawn].type == Pawn && board[pawn].color == OpponentOf[to_move] &&
        board[behind].type == Empty && board[origin].type == Empty)
      ep_square = pawn;
  }

  long long halfmove = 0, fullmove = 1;
  if (!parse_counter(halfmove_text, halfmove)) return reject("the halfmove clock must be a number");
  if (!parse_counter(fullmove_text, fullmove)) return reject("the move number must be a number");
  if (fullmove < 1) fullmove = 1;
  const int clock = static_cast<int>(halfmove > 100 ? 100 : halfmove);
  long long game_ply = 2 * (fullmove - 1) + (to_move == Black ? 1 : 0);
  if (game_ply > MaxLoadedPly) game_ply = MaxLoadedPly;
  // The ply is never below the clock, so that last_irreversible cannot go negative: clock 30 at
  // move 1 with White to move gives ply 30, not 0.
  const int ply = game_ply < clock ? clock : static_cast<int>(game_ply);

  // The side that has just moved must not be in check: try it on the real
  // position and put everything back if it fails.
  const PositionSnapshot before = take_snapshot();
  Board = board;
  PieceList = pieces;
  PawnsPerFile = pawns;
  if (square_attacked(OpponentOf[to_move], PieceList[OpponentOf[to_move]][0])) {
    restore_snapshot(before);
    return reject("the side not to move is in check");
  }

  GameStateBlock& g = GameState;
  g.castle_short = castle_short;
  g.castle_long = castle_long;
  g.ep_square = ep_square;
  g.ply = ply;
  // At ply 0 this is 1, as in new_game, which makes ply - last_irreversible -1; position_to_fen
  // writes that as 0.
  g.last_irreversible = ply == 0 ? 1 : ply - clock;
  g.positional = {0, 0, 0};
  // A set-up position starts with the opening values, as a new game does.
  PieceValue = OpeningPieceValue;
  // The 10 brings a full first set to the 3900 of new_game: 800 for pawns, 560 for Manns, 630 for
  // Bishops, 1000 for Rooks and 900 for the Queen.
  g.material = {0, 10, 10};
  for (int square = 0; square < BoardSize; ++square)
    if (on_board(square) && Board[square].type != Empty && Board[square].type != King)
      g.material[Board[square].color] += PieceValue[Board[square].type];
  // Writes HashA and HashB into GameState, so it has to come before g is stored in StateHistory.
  compute_hash_keys();
  // Earlier plies of a loaded position never happened: no key can match them.
  GameStateBlock unknown = g;
  // Computed keys lie between 0 and HashModulus - 1, so -1 equals none of them.
  unknown.HashA = -1;
  for (int p = 0; p < ply; ++p) {
    StateHistory[p] = unknown;
    KeyHistory[p] = UnknownKey;
  }
  StateHistory[ply] = g;
  refresh_position_key();
  return {true, "", to_move};
}

std::string position_to_fen(int side) {
  static constexpr char Letters[] = " PMBRQKpmbrqk";
  std::string fen;
  for (int rank = 7; rank >= 0; --rank) {
    int empty = 0;
    for (int file = 0; file < 8; ++file) {
      const SquareRecord& r = Board[make_square(file, rank)];
      if (r.type == Empty) {
        ++empty;
        continue;
      }
      if (empty) fen += static_cast<char>('0' + empty);
      empty = 0;
      // Black letters start six further on: a black Rook is 4 + 6 = 10, the 'r'.
      fen += Letters[r.type + (r.color == Black ? 6 : 0)];
    }
    if (empty) fen += static_cast<char>('0' + empty);
    if (rank) fen += '/';
  }
  fen += side == Black ? " b " : " w ";
  std::string rights;
  if (GameState.castle_short[White]) rights += 'K';
  if (GameState.castle_long[White]) rights += 'Q';
  if (GameState.castle_short[Black]) rights += 'k';
  if (GameState.castle_long[Black]) rights += 'q';
  fen += rights.empty() ? "-" : rights;
  const int e = GameState.ep_square;
  const int mover = OpponentOf[side];
  // The square is written only for a pawn of the side that has just moved, on its double-step
  // rank; -1 and 0 both give a dash. A white pawn on e4 (52) gives 36, e3.
  if (e > 0 && on_board(e) && Board[e].type == Pawn && Board[e].color == mover &&
      rank_of(e) == (mover == White ? 3 : 4)) {
    const int behind = e - ForwardStep[mover];
    fen += ' ';
    fen += static_cast<char>('a' + file_of(behind));
    fen += static_cast<char>('1' + rank_of(behind));
  } else {
    fen += " -";
  }
  const int clock = GameState.ply - GameState.last_irreversible;
  // Two plies make one move, counted from 1: ply 19 is move 10 with Black to move.
  fen += ' ' + std::to_string(clock > 0 ? clock : 0) + ' ' + std::to_string(GameState.ply / 2 + 1);
  return fen;
}

}  // namespace tarvok
