#pragma once
// The computer's side of a stored game against it ([computer] stored_games): the computer plays
// its seat (context.Computer) at the level its seat file names, at once, in the caller's visit:
// after a move of the caller's that passes it the turn, and when the caller opens a game it is to
// move in (a visit cut off between the two). One visit may so hold many moves; the game is saved
// when the caller leaves, as every game is. Its search is the live game's (game/computer_player.h).
#include <vector>

#include "game/move_generator.h"
#include "session/door_context.h"

namespace marvolen {

// The squares of a move the computer chose: where the piece stood, then every square it landed
// on.
std::vector<Square> PathOf(const Move& move);

// True when the current game is in play and the computer's seat is to move.
bool ComputerToMove(const DoorContext& context);

// The computer's turn: its move played on the record (counted, kept for the history), the board
// drawn again and "THE COMPUTER moves C1-D0." (every square it landed on). A move that takes the
// caller's last piece (or, with [rules] no_move_loses, leaves him none) wins: "THE COMPUTER
// (level 4) wins this one, JOHN!", the log line and a key wait, the result written by the save
// as every result is. A computer that cannot move gives the game up.
void ComputerMoves(DoorContext& context);

// The caller's draw offer ([rules] draw_offers), put to the computer at once: it accepts when its
// search scores the position even or worse for it, and says so either way. Accepted, the game is
// drawn; declined, the caller is to move again.
void ComputerAnswersDraw(DoorContext& context);

}  // namespace marvolen
