#pragma once
// mvkill --show N [--color] [GAME-FOLDER]: one game as the sysop reads it, changing nothing.
#include <ostream>
#include <string>

#include "maint/console_reading.h"

namespace marvolen {

inline constexpr int kShowShown = 0;
inline constexpr int kShowNoGame = 1;  // no such game, or a file too short for a record
inline constexpr int kShowBusy = 2;    // a caller is in it (or it cannot be read)
inline constexpr int kShowUsage = 64;

// Game `number_text` (1 to 100): the board as the door draws it in plain mode, the two players'
// messages, the last move and its time, and, with a history, its numbered moves. Every text of
// the files goes through ConsoleText. Returns the exit status; a reason on `errors`.
int RunShow(ConsoleLook& look, const std::string& number_text, bool color, std::ostream& out,
            std::ostream& errors);

// What RunShow writes for `game` (read whole), each line ending in "\n".
std::string ShowText(const GameFiles& game, bool color);

}  // namespace marvolen
