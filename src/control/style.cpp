/*
 * Holds the current play style, classic until something changes it.
 */
#include "control/style.h"

namespace tarvok {

Style play_style = Style::Classic;
bool style_from_command_line = false;

}  // namespace tarvok
