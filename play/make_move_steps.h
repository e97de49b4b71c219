#pragma once
// Steps shared by the make-a-move command's files: the players' slots, the message dialogue and
// the leave step. Internal to play/.
#include <cstdint>
#include <string>

#include "session/door_context.h"

namespace marvolen {

// The game as the option prompt found it, for the leave step to tell what this visit changed.
struct VisitStart {
  int16_t GameOver = 0;
  int16_t MoveCount = 0;
};

// The opponent's seat name ("**" while nobody has joined).
const std::string& OpponentName(const DoorContext& context);
// The message the opponent left for the caller, and the caller's own (outgoing) slot.
const std::string& IncomingMessage(const DoorContext& context);
std::string& OwnMessage(DoorContext& context);

// "This will be a Private one-line message for " and the opponent's name (in `name_color`), the
// ruler and the caller's one-line reply, then the closing note and a key wait. Returns the reply
// (empty for Enter).
std::string AskPrivateMessage(DoorContext& context, int name_color);

// The leave step: when the game changed, "Saving your game information .", the time stamp, the
// save and the index entry; then the game file is closed.
void LeaveGame(DoorContext& context, const VisitStart& start);

// A line of `count` copies of the code page 437 character `code`.
std::string RuleLine(int code, std::size_t count);

}  // namespace marvolen
