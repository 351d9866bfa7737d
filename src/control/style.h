// The engine's play style: classic (the default) or strong.
#pragma once

namespace tarvok {

enum class Style { Classic, Strong };

extern Style play_style;

}  // namespace tarvok
