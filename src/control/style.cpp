#include "control/style.h"

namespace tarvok {

Style play_style = Style::Classic;

}  // namespace tarvok
