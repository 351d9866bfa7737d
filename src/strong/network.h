// The strong style's learned evaluation: a network whose first layer is kept
// per side in an accumulator (strong/accumulator.h) and whose output layer
// runs with AVX2 where the processor has it, portably elsewhere.
#pragma once

namespace tarvok::strong {

// Whether the strong evaluation is the network (true, the default) or the hand-written terms.
extern bool UseNetwork;

}  // namespace tarvok::strong
