#pragma once
// mvkill --toss [GAME-FOLDER]: what a sysop runs after each binkd session (binkd's `exec`). It
// reads MARVOLEN.INI of the game folder and checks the league inbound: refused packets go to
// bad/ with a log line; the others are applied to the games, under the daily run's lock, in the
// order of their seq per game and origin (docs/interbbs.md, "Applying a packet"): replies go to
// the links' fileboxes, packets for other boards are passed on, and the bulletins are rewritten.
// Without league play in MARVOLEN.INI it changes nothing at all.
#include <functional>
#include <memory>
#include <ostream>
#include <string>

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
// already passed on that wait here, are kept in kLeagueWaitingFileName: "waiting NAME" and
// "passed NAME" lines.

// `game` is rooted at the game folder; `open_directory` gives a file system rooted at another
// directory (the inbound, the links' fileboxes). The summary goes to `out`, the lines for the
// sysop to MARVOLEN.LOG.
int RunToss(FileSystem& game, const OpenDirectory& open_directory, Clock& clock, std::ostream& out);

// mvkill --leave [ADDRESS] [GAME-FOLDER]: without ADDRESS this board leaves the league: each of
// its games with a board of the league ends as given up by this board's player, an offer that
// waits is withdrawn (`gone`), replicas are dropped, and `leave` goes to every link. With
// ADDRESS, that board is taken as gone (the league's coordinator says so): each game with it
// ends as given up by its player and its offers are dropped; nothing is sent. 0 done, 1 not an
// address, 2 a game could not be saved, 3 the game folder was in use.
int RunLeave(FileSystem& game, const OpenDirectory& open_directory, Clock& clock,
             const std::string& address_text, std::ostream& out);

// mvkill --resend ADDRESS [GAME-FOLDER]: every packet this board sent that is still kept in
// interbbs/sent/ and goes through link ADDRESS is written into that link's filebox again (after
// a link lost files for good; the other board drops what it has already). 0 done, 1 ADDRESS is
// no link, 2 the copies could not be read or written.
int RunResend(FileSystem& game, const OpenDirectory& open_directory, const std::string& link_text,
              std::ostream& out);

}  // namespace marvolen
