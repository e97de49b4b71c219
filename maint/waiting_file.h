#pragma once
// The toss's waiting file, kLeagueWaitingFileName in the game folder: which packets of the league
// inbound the log has already called waiting (so that each is named there once, however many
// tosses it waits through), and which broadcasts that wait here were already passed on (so that
// they go on once). One line each, CR LF: "waiting NAME" and "passed NAME".
#include <set>
#include <string>

#include "platform/files.h"

namespace marvolen {

struct WaitingNames {
  std::set<std::string> waiting;
  std::set<std::string> passed;  // of the waiting ones: broadcasts passed on
};

// The file's names; none when it is missing or cannot be read.
WaitingNames ReadWaitingFile(FileSystem& game);

// Writes `now` in place of `before` (what ReadWaitingFile gave), leaving the file alone when they
// are the same and removing it when `now` names nothing. A name with a control character (a line
// break would make it two lines) is left out. A file that cannot be written is left as it is:
// the log may name a packet twice, nothing more.
void WriteWaitingFile(FileSystem& game, const WaitingNames& before, WaitingNames now);

}  // namespace marvolen
