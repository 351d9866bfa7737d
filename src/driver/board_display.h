// The board diagram for the console.
#pragma once

namespace tarvok {

// Writes the 19-line diagram with the move number and both keys; nothing in xboard mode.
void print_board();

}  // namespace tarvok
