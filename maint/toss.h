#pragma once
// mvkill --toss [GAME-FOLDER]: what a sysop runs after each binkd session (binkd's `exec`). It
// reads MARVOLEN.INI of the game folder and checks the league inbound: refused packets go to
// bad/ with a log line, the others wait there to be applied (applying them is still to come, see
// docs/interbbs.md). Without league play in MARVOLEN.INI it changes nothing at all.
#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "platform/files.h"

namespace marvolen {

// Exit statuses of mvkill --toss.
inline constexpr int kTossDone = 0;       // checked, or league play is off
inline constexpr int kTossNoInbound = 2;  // the inbound could not be read

// `game` is rooted at the game folder; `open_directory` gives a file system rooted at another
// directory (the inbound). The summary goes to `out`, the lines for the sysop to MARVOLEN.LOG.
int RunToss(FileSystem& game,
            const std::function<std::unique_ptr<FileSystem>(const std::string&)>& open_directory,
            std::ostream& out);

}  // namespace marvolen
