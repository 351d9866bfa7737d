/*
 * Keeps a position as a square array, colour and type sets and King squares that must all agree,
 * plus a stack with one PlyState per ply. do_move pushes a state, edits the board through the
 * three piece helpers, updates the key as it goes and then recomputes checkers and blockers, on
 * which gives_check, pseudo_legal and legal rely. undo_move reverses the board edits and pops the
 * state, so moves must be undone in reverse order, with the same move. The repetition tests read
 * earlier keys from that stack. set_fen assembles a separate position and takes it over only when
 * every test has passed.
 */
#include "strong/board/position.h"

#include <algorithm>
#include <array>
#include <sstream>

#include "control/fen_fields.h"
#include "strong/board/zobrist.h"

namespace tarvok::strong {

namespace {

// White is 1 and Black 2, so xor with 3 swaps them.
constexpr int opponent(int color) { return color ^ 3; }
constexpr int forward(int color) { return color == White ? 8 : -8; }

// The rights that a move from or to the square gives up: the King's and the corners'.
constexpr std::array<int, 64> CastlingKeep = [] {
  std::array<int, 64> keep{};
  // Squares not named below keep all four rights. do_move masks with the entries of both squares
  // of a move, so h1 gives up White's short castling whether the Rook leaves or is captured there.
  keep.fill(15);
  keep[4] = 15 & ~(WhiteShort | WhiteLong);
  keep[0] = 15 & ~WhiteLong;
  keep[7] = 15 & ~WhiteShort;
  keep[60] = 15 & ~(BlackShort | BlackLong);
  keep[56] = 15 & ~BlackLong;
  keep[63] = 15 & ~BlackShort;
  return keep;
}();

// Room in the state stack for a search from the position without reallocating.
constexpr std::size_t StateReserve = 512;

// NoSquare as `from` means that the piece appears, as `to` that it leaves the board. do_move makes
// at most three entries, for a capturing promotion.
inline void add_change(ChangedPieces& changed, int piece, int from, int to) {
  const auto i = static_cast<std::size_t>(changed.count++);
  changed.piece[i] = piece;
  changed.from[i] = from;
  changed.to[i] = to;
}

}  // namespace

Position::Position() {
  states_.reserve(StateReserve);
  // The root state is always present, so the stack is never empty.
  states_.emplace_back();
}

// The square must be empty: the sets are only added to, and the bits of a piece already there
// would remain.
inline void Position::put_piece(int code, int square) {
  const Bitboard b = square_bb(square);
  board_[static_cast<std::size_t>(square)] = static_cast<std::uint8_t>(code);
  by_color_[static_cast<std::size_t>(code_color(code))] |= b;
  by_type_[static_cast<std::size_t>(code_type(code))] |= b;
  if (code_type(code) == King) king_[static_cast<std::size_t>(code_color(code))] = square;
}

// The square must hold a piece, as xor clears bits only where they are set.
inline void Position::remove_piece(int square) {
  const int code = board_[static_cast<std::size_t>(square)];
  const Bitboard b = square_bb(square);
  by_color_[static_cast<std::size_t>(code_color(code))] ^= b;
  by_type_[static_cast<std::size_t>(code_type(code))] ^= b;
  board_[static_cast<std::size_t>(square)] = 0;
}

// One xor clears the origin and sets the destination, which therefore must be empty; do_move
// removes a captured piece first.
inline void Position::move_piece(int from, int to) {
  const int code = board_[static_cast<std::size_t>(from)];
  const Bitboard b = square_bb(from) | square_bb(to);
  by_color_[static_cast<std::size_t>(code_color(code))] ^= b;
  by_type_[static_cast<std::size_t>(code_type(code))] ^= b;
  board_[static_cast<std::size_t>(from)] = 0;
  board_[static_cast<std::size_t>(to)] = static_cast<std::uint8_t>(code);
  if (code_type(code) == King) king_[static_cast<std::size_t>(code_color(code))] = to;
}

// Looks outward from the square: a piece attacks it if the same kind of piece standing on it would
// attack that piece. Pawns are not symmetric, so the opposite colour's pattern is used. `occupied`
// affects only the sliders' rays; the piece sets are those of the present board, so a caller that
// imagines pieces gone must mask them out of the result.
Bitboard Position::attackers_to(int square, Bitboard occupied) const {
  return (pawn_attacks(White, square) & pieces(Black, Pawn)) | (pawn_attacks(Black, square) & pieces(White, Pawn)) |
         (mann_attacks(square) & by_type_[Mann]) | (king_attacks(square) & by_type_[King]) |
         (bishop_attacks(square, occupied) & (by_type_[Bishop] | by_type_[Queen])) |
         (rook_attacks(square, occupied) & (by_type_[Rook] | by_type_[Queen]));
}

bool Position::square_attacked(int square, int by_color) const {
  return (attackers_to(square, pieces()) & pieces(by_color)) != 0;
}

// Call it after the board is final and side_ names the side to move, since checkers are sought
// only against that side's King. Blockers and pinners are computed for both Kings.
void Position::compute_checks(PlyState& st) const {
  st.checkers = attackers_to(king_[side_], pieces()) & pieces(opponent(side_));
  const Bitboard occupied = pieces();
  for (int color : {White, Black}) {
    const int king = king_[color];
    const int them = opponent(color);
    // The enemy sliders that would reach the King on an empty board.
    Bitboard snipers = ((rook_attacks(king, 0) & (by_type_[Rook] | by_type_[Queen])) |
                        (bishop_attacks(king, 0) & (by_type_[Bishop] | by_type_[Queen]))) &
                       pieces(them);
    Bitboard blockers = 0, pinners = 0;
    while (snipers) {
      const int sniper = pop_lsb(snipers);
      const Bitboard between = between_bb(king, sniper) & occupied;
      // Nothing between is a direct check, and two or more pieces shield each other, so only a
      // lone piece counts.
      if (between && !more_than_one(between)) {
        // A lone piece of the King's colour is pinned; one of the other colour gives a discovered
        // check when it leaves the line. Only the first makes the slider a pinner.
        blockers |= between;
        if (between & pieces(color)) pinners |= square_bb(sniper);
      }
    }
    st.blockers[static_cast<std::size_t>(color)] = blockers;
    st.pinners[static_cast<std::size_t>(color)] = pinners;
  }
}

// The key from scratch, which must equal what do_move reaches step by step. The castling entry is
// mixed in even when no right is left, and do_move accordingly swaps entries only on a change.
std::uint64_t Position::compute_key() const {
  std::uint64_t key = 0;
  for (int square = 0; square < 64; ++square)
    if (board_[static_cast<std::size_t>(square)])
      key ^= zobrist.piece[board_[static_cast<std::size_t>(square)]][static_cast<std::size_t>(square)];
  if (side_ == Black) key ^= zobrist.side;
  key ^= zobrist.castling[static_cast<std::size_t>(state().castling)];
  if (state().ep_square != NoSquare) key ^= zobrist.ep_file[static_cast<std::size_t>(file_of_square(state().ep_square))];
  return key;
}

// Returns an empty string on success, otherwise the reason, with this position left untouched.
// Placement and side are required; the later fields have defaults.
std::string Position::set_fen(const std::string& fen) {
  std::istringstream in(fen);
  std::string placement, side, castling, ep, halfmove_text, fullmove_text, extra;
  if (!(in >> placement)) return "empty FEN";
  if (!(in >> side)) return "missing side to move";
  if (!(in >> castling)) castling = "-";
  if (!(in >> ep)) ep = "-";
  if (!(in >> halfmove_text)) halfmove_text = "0";
  if (!(in >> fullmove_text)) fullmove_text = "1";
  if (in >> extra) return "unexpected text after the move counters";

  std::array<int, 64> board{};
  // FEN starts at a8, so ranks count down from 7 while files count up.
  int rank = 7, file = 0;
  for (char c : placement) {
    if (c == '/') {
      if (file != 8) return "a rank does not hold eight squares";
      if (rank == 0) return "more than eight ranks";
      --rank;
      file = 0;
    } else if (c >= '1' && c <= '8') {
      file += c - '0';
      if (file > 8) return "a rank holds more than eight squares";
    } else {
      const int type = piece_from_letter(c);
      if (type == Empty) return "unknown piece letter " + std::string(1, c);
      if (file >= 8) return "a rank holds more than eight squares";
      board[static_cast<std::size_t>(make_square64(file, rank))] = piece_code((c >= 'a' && c <= 'z') ? Black : White, type);
      ++file;
    }
  }
  // Catches too few ranks as well as a short last one, which no slash has tested.
  if (rank != 0 || file != 8) return "the board does not hold eight ranks of eight squares";

  int to_move;
  if (side == "w") to_move = White;
  else if (side == "b") to_move = Black;
  else return "side to move must be w or b";

  std::array<int, 3> counts{0, 0, 0}, kings{0, 0, 0};
  for (int square = 0; square < 64; ++square) {
    const int code = board[static_cast<std::size_t>(square)];
    if (!code) continue;
    // Counted per side with King and pawns included; MaxMoves relies on this limit.
    if (++counts[static_cast<std::size_t>(code_color(code))] > 16) return "a side has more than sixteen pieces";
    if (code_type(code) == King) ++kings[static_cast<std::size_t>(code_color(code))];
    if (code_type(code) == Pawn && (rank_of_square(square) == 0 || rank_of_square(square) == 7))
      return "a pawn stands on the first or last rank";
  }
  if (kings[White] != 1 || kings[Black] != 1) return "each side needs exactly one King";

  int rights = 0;
  if (castling != "-") {
    for (char c : castling) {
      const int color = (c == 'K' || c == 'Q') ? White : (c == 'k' || c == 'q') ? Black : NoColor;
      if (color == NoColor) return "castling rights must be - or letters from KQkq";
      const bool short_side = c == 'K' || c == 'k';
      const int home = color == White ? 4 : 60;
      const int corner = short_side ? home + 3 : home - 4;
      // A right without its King and Rook at home is dropped rather than refused. Castling later
      // moves the Rook without looking for it.
      if (board[static_cast<std::size_t>(home)] != piece_code(color, King) ||
          board[static_cast<std::size_t>(corner)] != piece_code(color, Rook))
        continue;
      rights |= color == White ? (short_side ? WhiteShort : WhiteLong) : (short_side ? BlackShort : BlackLong);
    }
  }

  int ep_square = NoSquare;
  if (ep != "-") {
    if (ep.size() != 2 || ep[0] < 'a' || ep[0] > 'h' || ep[1] < '1' || ep[1] > '8')
      return "en-passant square must be - or a square";
    const int behind = make_square64(ep[0] - 'a', ep[1] - '1');
    // The square passed over lies on the sixth rank if White is to move, on the third if Black is.
    // For e6 (44) the black pawn must stand on e5 (36), with e6 and e7 (52) empty; otherwise the
    // field is ignored.
    const int expected_rank = to_move == White ? 5 : 2;
    if (rank_of_square(behind) == expected_rank &&
        board[static_cast<std::size_t>(behind - forward(to_move))] == piece_code(opponent(to_move), Pawn) &&
        board[static_cast<std::size_t>(behind)] == 0 && board[static_cast<std::size_t>(behind + forward(to_move))] == 0)
      ep_square = behind;
  }

  long long halfmove = 0, fullmove = 1;
  if (!parse_counter(halfmove_text, halfmove)) return "the halfmove clock must be a number";
  if (!parse_counter(fullmove_text, fullmove)) return "the move number must be a number";
  if (fullmove < 1) fullmove = 1;
  // Larger values change nothing, as the draw rule already applies at 100.
  const int clock = static_cast<int>(std::min(halfmove, 100LL));
  // Move 5 gives ply 8 with White to move and 9 with Black; fen() turns both back into 5.
  const long long game_ply = std::min(2 * (fullmove - 1) + (to_move == Black ? 1 : 0), static_cast<long long>(MaxLoadedPly));

  Position p;
  for (int square = 0; square < 64; ++square)
    if (board[static_cast<std::size_t>(square)]) p.put_piece(board[static_cast<std::size_t>(square)], square);
  p.side_ = to_move;
  // The game cannot be shorter than its halfmove clock, so a clock of 10 at move 1 starts at ply
  // 10.
  p.start_ply_ = std::max(static_cast<int>(game_ply), clock);
  // Needs the pieces in place, and refuses a position in which the King could be taken at once.
  if (p.square_attacked(p.king_[opponent(to_move)], to_move)) return "the side not to move is in check";
  PlyState& st = p.states_.back();
  st.castling = rights;
  st.rule50 = clock;
  st.plies_from_null = 0;
  p.compute_checks(st);
  // An en-passant square counts only when a pawn of the side to move can take there.
  if (ep_square != NoSquare && p.en_passant_legal(ep_square)) st.ep_square = ep_square;
  // Comes last because the key includes the castling rights and the en-passant square.
  st.key = p.compute_key();
  *this = std::move(p);
  if (states_.capacity() < StateReserve) states_.reserve(StateReserve);
  return "";
}

// Each pair is a piece code and a square. Both Kings must be among them, since king_ is not
// cleared. There are no castling rights and no en-passant square. On false the new board is in
// place, but its key and checks are not computed.
bool Position::set_pieces(const std::pair<int, int>* pieces, int count, int side_to_move) {
  board_.fill(0);
  by_color_.fill(0);
  by_type_.fill(0);
  for (int i = 0; i < count; ++i) put_piece(pieces[i].first, pieces[i].second);
  side_ = side_to_move;
  start_ply_ = 0;
  // Shrinking to the root keeps the reserved room, so repeated use need not allocate.
  states_.resize(1);
  PlyState& st = states_.back();
  st = PlyState{};
  if (square_attacked(king_[opponent(side_to_move)], side_to_move)) return false;
  st.key = compute_key();
  compute_checks(st);
  return true;
}

std::string Position::fen() const {
  // Indexed by type, plus 8 for Black: a black pawn is 1 + 8 = 9, "p".
  static constexpr char Letters[] = " PMBRQK  pmbrqk";
  std::string text;
  for (int rank = 7; rank >= 0; --rank) {
    int empty = 0;
    for (int file = 0; file < 8; ++file) {
      const int code = piece_on(make_square64(file, rank));
      if (!code) {
        ++empty;
        continue;
      }
      if (empty) text += static_cast<char>('0' + empty);
      empty = 0;
      text += Letters[code_type(code) + (code_color(code) == Black ? 8 : 0)];
    }
    if (empty) text += static_cast<char>('0' + empty);
    if (rank) text += '/';
  }
  text += side_ == Black ? " b " : " w ";
  const int rights = castling();
  std::string r;
  if (rights & WhiteShort) r += 'K';
  if (rights & WhiteLong) r += 'Q';
  if (rights & BlackShort) r += 'k';
  if (rights & BlackLong) r += 'q';
  text += r.empty() ? "-" : r;
  // The square appears only when the capture is legal, so the text can differ from the FEN that
  // was loaded.
  if (ep_square() != NoSquare) {
    text += ' ';
    text += static_cast<char>('a' + file_of_square(ep_square()));
    text += static_cast<char>('1' + rank_of_square(ep_square()));
  } else {
    text += " -";
  }
  text += ' ' + std::to_string(rule50()) + ' ' + std::to_string((start_ply_ + game_ply()) / 2 + 1);
  return text;
}

// En passant lands on an empty square, so its kind must be asked, not the board.
bool Position::is_capture(Move m) const {
  return m.kind() == Move::EnPassant || (m.kind() != Move::Castling && piece_on(m.to()) != 0);
}

// Gives 0 when nothing is taken. Like is_capture, it must be asked before the move is made.
int Position::captured_type(Move m) const {
  if (m.kind() == Move::EnPassant) return Pawn;
  if (m.kind() == Move::Castling) return 0;
  return type_on(m.to());
}

// Draws the same border as Generate::Captures: all captures, and the Queen promotion by push.
bool Position::is_tactical(Move m) const {
  return is_capture(m) || (m.kind() == Move::Promotion && m.promotion() == Queen);
}

bool Position::gives_check(Move m) const {
  // Both are answered without a look at the board, so for them true means only that a check is
  // possible.
  if (m.kind() == Move::Castling || m.kind() == Move::EnPassant) return true;
  const int us = side_, them = opponent(us);
  const int from = m.from(), to = m.to();
  const int king = king_[them];
  // A discovered check: the lone piece between our slider and their King leaves that line.
  if ((state().blockers[them] & square_bb(from)) && !(line_bb(from, king) & square_bb(to))) return true;
  // A promotion checks as the new piece, not as a pawn.
  const int type = m.kind() == Move::Promotion ? m.promotion() : type_on(from);
  if (type == Pawn) return (pawn_attacks(us, to) & square_bb(king)) != 0;
  if (type == King) return false;  // a King a leap from the other King would be attacked by it
  // The origin is emptied first: a Rook promoted on e8 checks down the e-file through e7, where
  // the pawn stood.
  return (piece_attacks(type, to, pieces() ^ square_bb(from)) & square_bb(king)) != 0;
}

// Tests a move that need not come from this position's generator, and must accept just what
// generate() would make here. Exposure of the King is left to legal().
bool Position::pseudo_legal(Move m) const {
  const int from = m.from(), to = m.to();
  const int us = side_, them = opponent(us);
  const int code = piece_on(from);
  if (!m || code_color(code) != us || (by_color_[us] & square_bb(to))) return false;
  const int type = code_type(code);
  const Move::Kind kind = m.kind();
  // Moves compare by all sixteen bits, so one with stray promotion bits would not equal its
  // generated twin.
  if (kind != Move::Promotion && m.promotion() != Mann) return false;  // unused bits set
  if (pieces(them, King) & square_bb(to)) return false;
  const Bitboard occupied = pieces();

  if (kind == Move::Castling) {
    const int home = us == White ? 4 : 60;
    if (type != King || from != home || in_check()) return false;
    if (to == home + 2)
      return (castling() & (us == White ? WhiteShort : BlackShort)) && !(occupied & (square_bb(home + 1) | square_bb(home + 2)));
    if (to == home - 2)
      return (castling() & (us == White ? WhiteLong : BlackLong)) &&
             !(occupied & (square_bb(home - 1) | square_bb(home - 2) | square_bb(home - 3)));
    return false;
  }

  if (type == Pawn) {
    const bool last_rank = rank_of_square(to) == (us == White ? 7 : 0);
    if (kind == Move::EnPassant) {
      if (to != ep_square() || !(pawn_attacks(us, from) & square_bb(to))) return false;
    } else {
      // A pawn promotes exactly when it reaches the last rank; either one without the other is
      // refused.
      if ((kind == Move::Promotion) != last_rank) return false;
      const bool capture = (pawn_attacks(us, from) & pieces(them) & square_bb(to)) != 0;
      const bool push = to == from + forward(us) && piece_on(to) == 0;
      // The square passed over must be empty too, and the pawn must still be on its first rank.
      const bool double_push = to == from + 2 * forward(us) && rank_of_square(from) == (us == White ? 1 : 6) &&
                               piece_on(from + forward(us)) == 0 && piece_on(to) == 0;
      if (!capture && !push && !double_push) return false;
    }
  } else {
    if (kind != Move::Normal) return false;
    if (!(piece_attacks(type, from, occupied) & square_bb(to))) return false;
  }

  // The same narrowing as in generate_for: with two checkers only King moves pass, with one the
  // move must take it or block. En passant also passes when the pawn it takes is the checker.
  if (in_check() && type != King) {
    const Bitboard checkers = state().checkers;
    if (more_than_one(checkers)) return false;
    Bitboard targets = between_bb(king_[us], lsb(checkers)) | checkers;
    if (kind == Move::EnPassant) return (targets & (square_bb(to) | square_bb(to - forward(us)))) != 0;
    if (!(targets & square_bb(to))) return false;
  }
  return true;
}

// Expects a pseudo-legal move, and asks only whether it leaves the mover's own King attacked.
bool Position::legal(Move m) const {
  const int us = side_, them = opponent(us);
  const int from = m.from(), to = m.to();
  const int king = king_[us];
  if (m.kind() == Move::EnPassant) {
    const int captured = to - forward(us);
    // Two pawns leave and one arrives, possibly all on lines to the King, so the blockers do not
    // suffice and the board after the capture is examined.
    const Bitboard occupied = (pieces() ^ square_bb(from) ^ square_bb(captured)) | square_bb(to);
    // The final mask drops the captured pawn, which is still in the piece sets.
    return !(attackers_to(king, occupied) & pieces(them) & occupied);
  }
  if (from == king) {
    if (m.kind() == Move::Castling) {
      const int step = to > from ? 1 : -1;
      // Covers the squares the King crosses and reaches, f1 and g1 for White's short side. Its own
      // square is left out, as castling is not generated in check.
      for (int s = from + step; s != to + step; s += step)
        if (attackers_to(s, pieces()) & pieces(them)) return false;
      return true;
    }
    return !(attackers_to(to, pieces() ^ square_bb(from)) & pieces(them));
  }
  // Other pieces expose the King only by leaving a line they alone block; a pinned piece may still
  // move along it, up to taking the pinner. An existing check needs no test, since pseudo-legal
  // moves already answer it.
  return !(state().blockers[us] & square_bb(from)) || (line_bb(from, king) & square_bb(to));
}

// The move must be legal here; nothing is tested.
void Position::do_move(Move m) {
  if (states_.size() == states_.capacity()) [[unlikely]]
    states_.reserve(states_.size() + StateReserve);
  states_.emplace_back();
  // Both references are taken after the push, as growing the stack would move the states.
  PlyState& st = states_.back();
  const PlyState& prev = states_[states_.size() - 2];
  const int us = side_, them = opponent(us);
  const int from = m.from(), to = m.to();
  const int piece = piece_on(from);
  std::uint64_t key = prev.key ^ zobrist.side;
  // The old en-passant file leaves the key, as that right lasts one ply.
  if (prev.ep_square != NoSquare) key ^= zobrist.ep_file[static_cast<std::size_t>(file_of_square(prev.ep_square))];
  st.rule50 = prev.rule50 + 1;
  st.plies_from_null = prev.plies_from_null + 1;
  ChangedPieces& changed = st.changed;
  int captured = 0;
  int en_passant = NoSquare;  // the square a double step passed over

  if (m.kind() == Move::Castling) {
    // White's short castling, 4 to 6, moves the Rook from 7 to 5; the long one, 4 to 2, from 0 to
    // 3.
    const int rook_from = to > from ? to + 1 : to - 2;
    const int rook_to = to > from ? to - 1 : to + 1;
    const int rook = piece_code(us, Rook);
    move_piece(from, to);
    move_piece(rook_from, rook_to);
    key ^= zobrist.piece[static_cast<std::size_t>(piece)][static_cast<std::size_t>(from)] ^
           zobrist.piece[static_cast<std::size_t>(piece)][static_cast<std::size_t>(to)] ^
           zobrist.piece[rook][static_cast<std::size_t>(rook_from)] ^ zobrist.piece[rook][static_cast<std::size_t>(rook_to)];
    add_change(changed, piece, from, to);
    add_change(changed, rook, rook_from, rook_to);
  } else {
    int captured_square = to;
    if (m.kind() == Move::EnPassant) {
      captured_square = to - forward(us);
    }
    captured = piece_on(captured_square);
    if (captured) {
      // Must precede move_piece, which would otherwise overwrite the captured code and leave its
      // bits set.
      remove_piece(captured_square);
      key ^= zobrist.piece[static_cast<std::size_t>(captured)][static_cast<std::size_t>(captured_square)];
      st.rule50 = 0;
    }
    move_piece(from, to);
    key ^= zobrist.piece[static_cast<std::size_t>(piece)][static_cast<std::size_t>(from)] ^
           zobrist.piece[static_cast<std::size_t>(piece)][static_cast<std::size_t>(to)];
    if (code_type(piece) == Pawn) {
      st.rule50 = 0;
      if (m.kind() == Move::Promotion) {
        const int promoted = piece_code(us, m.promotion());
        // The pawn has already been moved to the last rank and is exchanged there. Its key entry
        // for that square goes in above and out again below, so only the new piece stays.
        remove_piece(to);
        put_piece(promoted, to);
        key ^= zobrist.piece[static_cast<std::size_t>(piece)][static_cast<std::size_t>(to)] ^
               zobrist.piece[static_cast<std::size_t>(promoted)][static_cast<std::size_t>(to)];
        // Recorded as one piece leaving and another appearing, since no single piece moves between
        // the squares.
        add_change(changed, piece, from, NoSquare);
        add_change(changed, promoted, NoSquare, to);
      } else {
        add_change(changed, piece, from, to);
        // Only a double step changes nothing but this one bit: e2-e4 is 12 ^ 28 = 16 and passes
        // 20, e3, while e2-e3 gives 12 ^ 20 = 24.
        if ((from ^ to) == 16) en_passant = (from + to) / 2;
      }
    } else {
      add_change(changed, piece, from, to);
    }
    if (captured) add_change(changed, captured, captured_square, NoSquare);
  }

  st.castling = prev.castling & CastlingKeep[static_cast<std::size_t>(from)] & CastlingKeep[static_cast<std::size_t>(to)];
  if (st.castling != prev.castling)
    key ^= zobrist.castling[static_cast<std::size_t>(prev.castling)] ^ zobrist.castling[static_cast<std::size_t>(st.castling)];
  // Kept for undo_move, which cannot learn it from the board.
  st.captured = captured;
  st.key = key;
  // The side changes before the checks and the en-passant test, both of which look from the new
  // side to move.
  side_ = them;
  compute_checks(st);
  // Keeping the square only when it can be used gives equal keys to positions with the same moves,
  // so repetitions are found.
  if (en_passant != NoSquare && en_passant_legal(en_passant)) {
    st.ep_square = en_passant;
    st.key ^= zobrist.ep_file[static_cast<std::size_t>(file_of_square(en_passant))];
  }
}

// Whether a pawn of the side to move can take en passant on `square` without
// leaving its King attacked: a pinned pawn, or a capture that opens the rank
// between the King and a Rook, leaves the position as it would be without the
// double step.
bool Position::en_passant_legal(int square) const {
  // The squares that a pawn of the other side would attack from here are those our takers stand
  // on.
  Bitboard takers = pawn_attacks(opponent(side_), square) & pieces(side_, Pawn);
  while (takers)
    if (legal(Move(pop_lsb(takers), square, Move::EnPassant))) return true;
  return false;
}

// Only the board is worked back; key, rights, clocks and checks return with the previous state
// when the top one is popped.
void Position::undo_move(Move m) {
  const PlyState& st = states_.back();
  side_ = opponent(side_);
  const int us = side_;
  const int from = m.from(), to = m.to();
  if (m.kind() == Move::Castling) {
    move_piece(to, from);
    if (to > from) move_piece(to - 1, to + 1);
    else move_piece(to + 1, to - 2);
  } else {
    if (m.kind() == Move::Promotion) {
      // The promoted piece is discarded and a pawn set on the origin, as moving it back would keep
      // the wrong type.
      remove_piece(to);
      put_piece(piece_code(us, Pawn), from);
    } else {
      move_piece(to, from);
    }
    // Comes after the mover has left, because put_piece needs an empty square. En passant restores
    // the pawn one step behind the destination.
    if (st.captured) put_piece(st.captured, m.kind() == Move::EnPassant ? to - forward(us) : to);
  }
  states_.pop_back();
}

// Must not be called in check. The state is copied because the board stays: castling rights,
// blockers and pinners remain true.
void Position::do_null_move() {
  if (states_.size() == states_.capacity()) [[unlikely]]
    states_.reserve(states_.size() + StateReserve);
  states_.push_back(states_.back());
  PlyState& st = states_.back();
  if (st.ep_square != NoSquare) {
    st.key ^= zobrist.ep_file[static_cast<std::size_t>(file_of_square(st.ep_square))];
    st.ep_square = NoSquare;
  }
  st.key ^= zobrist.side;
  st.rule50 += 1;
  // Stops drawn_by_rule from matching positions across the pass.
  st.plies_from_null = 0;
  st.captured = 0;
  st.changed = ChangedPieces{};
  st.checkers = 0;  // the side that passed was not in check, so the other side is not either
  side_ = opponent(side_);
}

void Position::undo_null_move() {
  states_.pop_back();
  side_ = opponent(side_);
}

// Counts the present position as the first. Only every second ply has the same side to move, and
// nothing before the last capture or pawn move can recur. game_ply() bounds the walk, since a
// loaded clock may count plies that are not on the stack.
int Position::occurrences() const {
  const PlyState& st = state();
  const int end = std::min(st.rule50, game_ply());
  const std::size_t last = states_.size() - 1;
  int count = 1;
  for (int i = 2; i <= end; i += 2)
    if (states_[last - static_cast<std::size_t>(i)].key == st.key) ++count;
  return count;
}

// One earlier occurrence is enough here, without waiting for a third.
bool Position::drawn_by_rule() const {
  const PlyState& st = state();
  if (st.rule50 >= 100) return true;
  const int end = std::min({st.rule50, st.plies_from_null, game_ply()});
  const std::size_t last = states_.size() - 1;
  // Starts at 4, because each side needs two moves to go out and come back.
  for (int i = 4; i <= end; i += 2)
    if (states_[last - static_cast<std::size_t>(i)].key == st.key) return true;
  return false;
}

}  // namespace tarvok::strong
