#include "driver/page_commands.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "control/report.h"
#include "control/settings.h"
#include "driver/game_end.h"
#include "movegen/generate.h"
#include "position/attack.h"
#include "position/fen.h"
#include "position/position.h"

namespace tarvok {

namespace {

// The page's word for what game_end_here reports.
const char* state_word(const char* ended) {
  if (ended == nullptr) return "playing";
  if (std::strcmp(ended, "50-move rule") == 0) return "fifty";
  if (std::strcmp(ended, "3-fold repetition") == 0) return "repetition";
  return ended;  // checkmate, stalemate
}

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

}  // namespace

bool page_command(std::string_view line) {
  while (!line.empty() && is_blank(line.front())) line.remove_prefix(1);
  while (!line.empty() && is_blank(line.back())) line.remove_suffix(1);
  if (line != "legalmoves") return false;
  // The repetition count reads the current position from its history slot,
  // which is written only when the next move is played: it is filled in for
  // the count and then left as it was. (Past the history's end the count
  // takes the current position as it is.)
  const bool recorded = GameState.ply < HistorySize;
  const GameStateBlock slot = recorded ? StateHistory[GameState.ply] : GameStateBlock{};
  if (recorded) StateHistory[GameState.ply] = GameState;
  bool mated = false;
  const char* ended = game_end_here(side_to_move, mated);
  if (recorded) StateHistory[GameState.ply] = slot;
  const bool check = square_attacked(side_to_move, PieceList[side_to_move][0]) != 0;
  std::string answer = std::string("info string legalmoves state ") + state_word(ended) + " check " + (check ? "1" : "0") +
                       " moves";
  MoveList list;
  list.last = -1;
  generate_moves(side_to_move, list);
  for (int i = 0; i <= list.last; ++i) {
    char text[8];
    uci_move_text(list.moves[i], text);
    answer += ' ';
    answer += text;
  }
  answer += " fen " + position_to_fen(side_to_move);
  std::printf("%s\n", answer.c_str());
  return true;
}

}  // namespace tarvok
