#pragma once
// mvkill --resend: this board's kept packets written again for one link.
#include <ostream>
#include <string>

#include "interbbs/outbound.h"
#include "maint/toss.h"
#include "platform/files.h"

namespace marvolen {

// mvkill --resend ADDRESS [GAME-FOLDER]: every packet this board sent that is still kept in
// interbbs/sent/ and goes through link ADDRESS is written into that link's filebox again (after
// a link lost files for good; the other board drops what it has already), and so is every league
// result of MARVOLEN.LGR that link may take from this board (for a board that joins the league
// later: this board's own, and with this board the hub every board's). When ADDRESS is this
// board's hub, a `results-wanted` goes with them: the hub's toss answers it with every result it
// keeps (WriteLeagueResultsFor). 0 done, 1 ADDRESS is no link, 2 the copies could not be read or
// written.
int RunResend(FileSystem& game, const OpenDirectory& open_directory, const std::string& link_text,
              std::ostream& out);

// The league's results of MARVOLEN.LGR written into the box of `link`, one of this board's links:
// this board's own, whose home it is, and with this board passing packets on (the hub) every
// board's, since a member takes another board's packets from its hub alone; never a result of
// the link's own games. How many, or the first error. Written again each time it is called: the
// receiving board keeps each result once by its game id.
Result<int> WriteLeagueResultsFor(FileSystem& game, const InterBbsSettings& league,
                                  const FtnAddress& link, const OpenDirectory& open_directory);

}  // namespace marvolen
