#pragma once
// A board leaving the league: mvkill --leave, and a `leave` packet applied by the toss.
#include <ostream>
#include <string>

#include "common/ftn_address.h"
#include "interbbs/outbound.h"
#include "maint/toss.h"
#include "maint/toss_context.h"
#include "platform/clock.h"
#include "platform/files.h"

namespace marvolen {

// Every league game of this board with board `left`, as that board's leaving ends it: each is
// saved given up by `left`'s player and logged. Waiting when the configuration cannot be read;
// stuck at the first game that cannot be saved (its reason logged too).
Handled ApplyLeave(Toss& toss, const FtnAddress& left);

// mvkill --leave [ADDRESS] [GAME-FOLDER]: without ADDRESS this board leaves the league: each of
// its games with a board of the league ends as given up by this board's player, an offer that
// waits is withdrawn (`gone`), replicas are dropped, and `leave` goes to every link. With
// ADDRESS, that board is taken as gone (the league's coordinator says so): each game with it
// ends as given up by its player and its offers are dropped; nothing is sent. 0 done, 1 not an
// address, 2 a game could not be saved, 3 the game folder was in use.
int RunLeave(FileSystem& game, const OpenDirectory& open_directory, Clock& clock,
             const std::string& address_text, std::ostream& out);

}  // namespace marvolen
