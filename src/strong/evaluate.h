// The strong style's static evaluation of the global position.
#pragma once
namespace tarvok::strong {
// Score in centipawns from the point of view of `side` (the side to move), for
// the global position: the network's (strong/accumulator.h) when it is chosen,
// else the hand-written terms'.
int evaluate(int side);
// The hand-written terms' score alone.
int hand_evaluate(int side);
}  // namespace tarvok::strong
