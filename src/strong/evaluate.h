// The strong style's static evaluation of the global position.
#pragma once
namespace tarvok::strong {
// Score in centipawns from the point of view of `side` (the side to move), for the global position.
int evaluate(int side);
}  // namespace tarvok::strong
