// The chances of a win, a draw and a loss that a score stands for, from a
// model fitted to the engine's own games (tools/wdl_fit.py), for UCI_ShowWDL.
#pragma once

namespace tarvok::strong {

// Per mille, from the side to move; the three add up to 1000.
struct WinDrawLoss {
  int win = 0;
  int draw = 1000;
  int loss = 0;
};

// The chances at a search score (centipawns, or a mate score).
WinDrawLoss win_draw_loss(int score);

}  // namespace tarvok::strong
