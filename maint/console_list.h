#pragma once
// mvkill --list [--color] [GAME-FOLDER]: one line per game file of the folder, changing nothing.
#include <ostream>
#include <string>

#include "common/extension_settings.h"
#include "maint/console_reading.h"

namespace marvolen {

// The heading, then for each game file from 1 to 100 its number, the two players (a league
// player "NAME@Board"), whose move it is ("WHITE", "BLUE", "join" while a seat is free, "over"),
// the moves made, the days since the last save ("-" when never saved), the index's next code
// ("-" when the index has no entry for it) and the flags: "history", "league", "draw offered by
// WHITE", "deadline in N days" (or "today", or "passed": the next daily run ends it), "damaged"
// (a record, league, history or ending file the door would not read as it is; --check says what).
// A game a caller is in reads "in use - busy". `settings` are the folder's MARVOLEN.INI. With
// `color`, the numbers and the warnings are in ANSI colours. Returns the exit status, 0.
int RunList(ConsoleLook& look, const ExtensionSettings& settings, bool color, std::ostream& out);

// The line of one game as RunList writes it (without the line end), for `today`.
std::string ListLine(const GameFiles& game, const GameTable& table,
                     const ExtensionSettings& settings, const Date& today, bool color);

}  // namespace marvolen
