/*
 * Turns a packed move into coordinate text: file letter and rank digit for both squares, then the
 * promotion piece if there is one.
 */
#include "strong/board/move.h"

namespace tarvok::strong {

std::string move_text(Move m) {
  if (m.is_none()) return "0000";
  std::string text;
  text += static_cast<char>('a' + (m.from() & 7));
  text += static_cast<char>('1' + (m.from() >> 3));
  text += static_cast<char>('a' + (m.to() & 7));
  text += static_cast<char>('1' + (m.to() >> 3));
  // Indexed by piece type; Mann is 2, hence the two blanks.
  if (m.kind() == Move::Promotion) text += "  mbrq"[m.promotion()];
  return text;
}

}  // namespace tarvok::strong
