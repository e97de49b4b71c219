#pragma once
// The make-a-move command ("M" of the main menu): the caller picks a stored game, reads the
// opponent's private message and may answer it, sees the board, and works the option prompt:
// make a move on the caller's turn, leave a message, redraw, give up, or leave. Leaving saves the
// game if anything changed, stamps the time, and updates the game's index entry. The option
// prompt and the win procedure also serve the live game against the computer (LiveGame 1).
#include "session/door_context.h"

namespace marvolen {

// The whole command; the game file is held for play from the open until it returns.
Next MakeMoveCommand(DoorContext& context);

enum class OptionOutcome {
  kMenu,      // back to the main menu (a stored game has been left and saved if changed)
  kPrompt,    // back to the command prompt
  kMoveMade,  // live game only: the caller's move was accepted and the game goes on
};

// The option loop on context.game. In a stored game it runs until the caller leaves (the leave
// step, with its save, is done here). In the live game it returns kMoveMade after each accepted
// move while GameOver is 0, so the computer can move and call it again; ENTER and a confirmed
// give-up end the live game (kMenu), and nothing is stored.
OptionOutcome OptionPrompt(DoorContext& context);

// The option prompt without its reply: an empty line, "Select an Option:" and the prompt. The
// computer's turn in the live game shows it too, before it types its move.
void ShowOptionPrompt(DoorContext& context);

// The win procedure, called by the move dialogue when a capture takes the opponent's last piece:
// GameOver 1, the congratulation, the log line, the scoreboard line (not in the live game), a key
// wait.
void DeclareWin(DoorContext& context);

}  // namespace marvolen
