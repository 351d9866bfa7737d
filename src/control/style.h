// The engine's play style: classic (the default at the console and under
// xboard) or strong (the default under UCI).
#pragma once

namespace tarvok {

enum class Style { Classic, Strong };

extern Style play_style;
extern bool style_from_command_line;  // --style named it: a UCI session keeps it

}  // namespace tarvok
