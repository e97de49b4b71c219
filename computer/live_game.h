#pragma once
// The live game against the computer, entered when the sysop page is answered. The caller plays
// WHITE (player 1); the computer plays BLUE (player 2) under the sysop's name and moves first.
// Its moves are typed after the option prompt as if the sysop typed them. The game lives in the
// current game in memory only: no game file, no index entry, no scoreboard line; only log lines.
#include <memory>

#include "game/computer_player.h"
#include "game/move_choice.h"
#include "session/door_context.h"

namespace marvolen {

// Sets up the current game (the caller's name, the sysop's name upper-cased, the initial
// position, the computer to move), then alternates the computer's turn and the caller's option
// prompt until the game ends. The computer plays at the level of [computer] level. Always ends at
// the main menu.
Next StartLiveGame(DoorContext& context);

// What the computer's side keeps between its turns.
struct LiveGameState {
  BestMove best;         // Score is kNoMove before every search
  double LastPause = 1;  // seconds: the final pause of the computer's last typed move
  int level = 1;         // [computer] level: 1 the classic choice, 2-4 a search
  std::unique_ptr<ComputerPlayer> player;  // levels 2-4: made at the first turn, kept for the game
};

enum class ComputerTurnOutcome {
  kMoved,       // the move is made and typed, the board drawn: the caller's turn
  kCannotMove,  // no candidate: the ending was shown and logged; back to the main menu
};

// The game itself, from the computer's turn on, on the current game as it stands (StartLiveGame
// sets it up; tests hand in positions of their own). Always ends at the main menu.
Next PlayLiveGame(DoorContext& context, LiveGameState& live);

// One turn of the computer: the board, the option prompt without a reply, the search, the move
// typed with its further captures, MoveCount, LastMoveTime and Turn updated, the board again.
// Every level types its move the same way: the first step, then one " +TO " line for each
// further capture.
ComputerTurnOutcome ComputerTurn(DoorContext& context, LiveGameState& live);

}  // namespace marvolen
