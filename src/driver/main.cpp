// Tarvok: a Knightmate engine for the console and xboard/WinBoard.
#include "driver/game_loop.h"

int main(int argc, char** argv) {
  tarvok::start_up(argc, argv);
  tarvok::game_loop();
}
