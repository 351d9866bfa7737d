/*
 * Holds PieceSquare, all zero at first, and the current piece values.
 */
#include "position/piece_values.h"

namespace tarvok {

PieceSquareTable PieceSquare{};
std::array<int, 7> PieceValue = OpeningPieceValue;

}  // namespace tarvok
