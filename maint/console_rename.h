#pragma once
// mvkill --rename "OLD NAME" "NEW NAME": a caller whose BBS account was renamed keeps his games.
//
// Both names are taken as the door makes a caller's name (trimmed, upper case). OLD becomes NEW
// in every game record that seats OLD, in the first line of each such game's history and ending
// file (which name the game's players, so that they stay the game's), in every index entry, and
// in MARVOLEN.ACC (the callers who keep the board in words);
// the Hall of Fame's lines are never rewritten: one new line "OLD was renamed NEW on DATE"
// (game/result_line.h, ResultKind::kRename) tells every reader of the scoreboard that from there
// on OLD's results go on as NEW's. Refused when NEW is no name a caller can have, when NEW plays
// in one of OLD's games (he would play himself), when one of OLD's games is a league game (the
// other board knows the player by his name), and when OLD is nowhere in the folder.
//
// The whole folder is held (every game's byte and the index's, as the daily run holds it) for
// the rename; a caller in a game keeps it busy past the door's retries. Once it is not refused,
// MARVOLEN.REN ("MARVOLEN RENAME", OLD, NEW: three CR LF lines) is written, durably, and removed
// when the rename is done. The order makes a kill harmless and a second run finish the work:
// each game's history and ending file first, then its record (a game half renamed is one whose
// side files name NEW while its record still names OLD: the door adds no turn to such a history
// until the rename is finished); then the index and MARVOLEN.ACC; then the Hall of Fame line, which
// is written only when the scoreboard's last line naming OLD is not that rename already. Running
// --rename again, or the next daily run (which finds MARVOLEN.REN before its scan), finishes a
// rename cut off.
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "maint/console_run.h"
#include "platform/clock.h"
#include "platform/files.h"

namespace marvolen {

// Why `name` (as the door would hold it) cannot be a caller's name: empty when it can be. A name
// fits the 25 characters of a name field, holds no control character and is not the empty seat's
// "**".
std::string CallerNameProblem(std::string_view name);

// mvkill --rename OLD NEW in the game folder `files`; what was done, or why not, goes to `out`.
int RunRename(FileSystem& files, Clock& clock, const std::string& old_text,
              const std::string& new_text, std::ostream& out);

// The rename MARVOLEN.REN's text names (its two names as the rename took them); nothing for a
// text that names none.
struct CutOffRename {
  std::string old_name;
  std::string new_name;
};
std::optional<CutOffRename> ParseRenameFile(std::string_view text);

// The daily run, holding the folder: a rename that a kill cut off (its MARVOLEN.REN still there)
// is carried out to its end, its line to `out`; MARVOLEN.REN is then gone.
void FinishCutOffRename(FileSystem& files, Clock& clock, std::ostream& out);

}  // namespace marvolen
