// What the FEN readers of both boards read alike: the piece letters, the move
// counters and how long a game a set-up position may claim.
#pragma once

#include <cstdlib>
#include <string>

#include "control/types.h"

namespace tarvok {

// The longest game that a loaded position may claim to have behind it.
inline constexpr int MaxLoadedPly = 200;

// The piece type of a FEN letter in either case (K the King, M or N the Mann); Empty for any other.
inline int piece_from_letter(char letter) {
  switch (letter) {
    case 'p': case 'P': return Pawn;
    case 'm': case 'M': case 'n': case 'N': return Mann;
    case 'b': case 'B': return Bishop;
    case 'r': case 'R': return Rook;
    case 'q': case 'Q': return Queen;
    case 'k': case 'K': return King;
    default: return Empty;
  }
}

// A move counter: one to nine digits and nothing else.
inline bool parse_counter(const std::string& text, long long& value) {
  if (text.empty() || text.size() > 9) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  value = std::atoll(text.c_str());
  return true;
}

}  // namespace tarvok
