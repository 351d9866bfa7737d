// Tarvok built to WebAssembly, for a browser's Web Worker: the engine as its
// native main starts it, with the page's UCI command (the legal moves) added.
#include "driver/game_loop.h"
#include "driver/page_commands.h"
#include "driver/uci.h"

int main(int argc, char** argv) {
  tarvok::uci_extension_command = tarvok::page_command;
  tarvok::start_up(argc, argv);
  tarvok::game_loop();
}
