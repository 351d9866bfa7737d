// The UCI front end: reads UCI commands, sets up the game, the options and the
// clock they describe and starts the engine's search; it parses and dispatches
// and leaves searching and reporting to the layers below.
#pragma once

#include <string_view>

#include "control/input.h"

namespace tarvok {

// Speaks UCI for the rest of the session: answers the uci command that
// started it, then carries out commands until quit or the end of input.
[[noreturn]] void uci_session();

// What a line that arrives while a UCI search runs does: isready is answered
// at once; stop makes the search return its best move so far, and so does
// quit, which then ends the engine once the lines before it are carried out;
// every other line waits, in order, until the search is over.
LineVerdict uci_search_input(std::string_view line);

// A front end's own commands (the browser page's), offered every line that is
// no UCI command before it is answered as unknown; true when it took the
// line. None in the native engine.
extern bool (*uci_extension_command)(std::string_view line);

}  // namespace tarvok
