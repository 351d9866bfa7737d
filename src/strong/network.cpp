#include "strong/network.h"

namespace tarvok::strong {

bool UseNetwork = false;

}  // namespace tarvok::strong
