#pragma once
// The move dialogue: reads a move typed by the caller, checks it against the rules, applies it
// to the current game's board, handles captures, further captures in the same turn, crowning and
// the piece counts, and ends the turn. The rules themselves, their verdicts and their effect on
// the record, are game/move_verdict.h (pure, for mvkill --toss as well).
#include <functional>
#include <optional>
#include <string>

#include "game/move_verdict.h"
#include "session/door_context.h"

namespace marvolen {

enum class MoveOutcome {
  kMoveMade,       // the turn is complete: board, counts and MoveCount updated, Turn passed on
  kBackToOptions,  // the entry had the wrong length; nothing changed
};

// Runs the dialogue for `reply` (the option prompt's reply, upper-cased) for context.CallerSide.
// A refused entry is answered and asked again (" Re-enter Move ? "); after a jump the caller is
// asked for further jumps (" +TO "), where a refused jump is answered and asked again from the
// square the piece stands on, and an empty reply ends the turn. `declare_win` runs the moment a
// capture takes the opponent's last piece; the dialogue then goes on.
MoveOutcome PlayMove(DoorContext& context, std::string reply,
                     const std::function<void()>& declare_win);

}  // namespace marvolen
