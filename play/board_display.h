#pragma once
// The board screen: the current game's 8 x 8 board with row letters and column digits, the
// pieces, and beside it the players, whose turn it is, the last move's time and the move count.
// Plain mode draws text squares and "-+--+-" rules; colour mode draws background-coloured squares
// two text lines high. Output goes through the door library only; nothing is changed.
#include "session/door_context.h"

namespace marvolen {

// Clears the screen and draws context.game, always from player 1's side (WHITE at the bottom).
void DrawBoard(DoorContext& context);

}  // namespace marvolen
