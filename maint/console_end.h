#pragma once
// mvkill --end N WINNER: the sysop ends game N, a game abandoned mid-dispute, say, as he decides.
//
// WINNER 1 or 2 gives the game to that player as a win by default (the Hall of Fame line a
// give-up of the other player would have); `draw` draws it (only when [rules] draw_offers is on).
// The result is decided first in the game's ending file, its scoreboard line written once, then
// the record saved finished, exactly as every other ending (game/game_result.h): a kill at any
// point leaves a result that the game's next open or the next daily run finishes. With
// [history] keep the history's last line names the decision: "<moves> <side> <date> <time>
// WON-BY-SYSOP" (the winner's side) or "... DRAWN-BY-SYSOP" (the side that was to move). Then the
// index entry, and one line in MARVOLEN.LOG.
//
// A league game is ended only on its home board: the other board is told by the `giveup` of this
// board's player when he loses, else by a `sysop-end` (the other board's player's loss, or a draw
// of a game with draw offers). That packet and the league's `result` are kept in
// interbbs/sent/ before the result is decided (its players named NAME@Board), written into the
// boxes after the save, and the league file is written last, as the daily run ends one on time.
// Any other league game is refused, with why.
#include <ostream>
#include <string>

#include "interbbs/outbound.h"
#include "maint/console_run.h"
#include "platform/clock.h"
#include "platform/files.h"

namespace marvolen {

inline constexpr const char* kSysopWinWord = "WON-BY-SYSOP";
inline constexpr const char* kSysopDrawWord = "DRAWN-BY-SYSOP";

// mvkill --end N WINNER in the game folder `files`; what was done, or why not, goes to `out`.
// `number_text` and `winner_text` are the command line's, checked here: the usage goes to `err`
// (kConsoleUsage) when they are not a game number and 1, 2 or draw. A game in use is waited for
// as the door waits (console_lock.h), then reported busy. `open_directory` opens the league's
// fileboxes and interbbs/sent/ (a league game's packets).
int RunEnd(FileSystem& files, Clock& clock, const OpenDirectory& open_directory,
           const std::string& number_text, const std::string& winner_text, std::ostream& out,
           std::ostream& err);

}  // namespace marvolen
