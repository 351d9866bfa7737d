// Tarvok: a Knightmate engine for the console and xboard/WinBoard.
#include "driver/game_loop.h"
#include "driver/usage.h"

int main(int argc, char** argv) {
  if (tarvok::answer_information_option(argc, argv)) return 0;
  tarvok::start_up(argc, argv);
  tarvok::game_loop();
}
