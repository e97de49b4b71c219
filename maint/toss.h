#pragma once
// mvkill --toss [GAME-FOLDER]: what a sysop runs after each binkd session (binkd's `exec`). It
// reads MARVOLEN.INI of the game folder and checks the league inbound: refused packets go to
// bad/ with a log line; the others are applied to the games, under the daily run's lock, in the
// order of their seq per game and origin (docs/interbbs.md, "Applying a packet"): replies go to
// the links' fileboxes, packets for other boards are passed on, and the bulletins are rewritten.
// Without league play in MARVOLEN.INI it changes nothing at all.
#include <ostream>

#include "common/file_names.h"
#include "interbbs/outbound.h"
#include "platform/clock.h"
#include "platform/files.h"

namespace marvolen {

// Exit statuses of mvkill --toss.
inline constexpr int kTossDone = 0;       // checked, or league play is off
inline constexpr int kTossNoInbound = 2;  // the inbound could not be read
inline constexpr int kTossNoLink = 1;     // --resend: the address given is not a link
inline constexpr int kTossBusy = 3;       // a door or the daily run held the game folder: the
                                          // packets wait for the next toss

// The names of packets the log has called waiting (so each is named once), and of broadcasts
// already passed on that wait here, are kept in the waiting file (maint/waiting_file.h). What an
// applied packet writes is maint/result_writer.h; a board's leave (the packet and mvkill --leave)
// is maint/leave.h, and mvkill --resend maint/resend.h; both exit with the statuses above.

// `game` is rooted at the game folder; `open_directory` gives a file system rooted at another
// directory (the inbound, the links' fileboxes). The summary goes to `out`, the lines for the
// sysop to MARVOLEN.LOG.
int RunToss(FileSystem& game, const OpenDirectory& open_directory, Clock& clock, std::ostream& out);

}  // namespace marvolen
