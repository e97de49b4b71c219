#pragma once
// mvkill --toss's part in the league's results: a `result` packet kept in MARVOLEN.LGR
// (interbbs/league_results.h), by every board, a hub without a door of its own too; and at the
// hub, a member's `results-wanted` answered with them.
#include "interbbs/inbound.h"
#include "maint/toss_context.h"

namespace marvolen {

// Whether a league result is judged by its seq, as the next of its origin's packets on `game`
// (this board's, or null): only on the board of the home's opponent (the game in play or ended
// here with the home board's player), which gets every packet of the home on the game; elsewhere
// (a replica dropped or lost, a game never had or deleted) by its game id alone.
bool ResultJudgedBySeq(const NumberedLeagueGame* game, const Packet& packet);

// A league result: about the league rather than this board's copy of its game, so kept once by
// its game id in the results file, whether this board has the game or not (never had it, or has
// deleted it): a second copy logged and dropped, one of this board's own dropped. A board that
// has the game (`game`) applies it as the next of its home's packets on it, after the others
// (the toss judges its seq first): kept (or found kept by a toss cut off), then its seq recorded
// in the league file. Done; waiting when the results file cannot be written; stuck when the
// league file cannot.
Handled KeepTossedResult(Toss& toss, const TakenPacket& taken, NumberedLeagueGame* game = nullptr);

// A member's ask for the league's results (results-wanted), answered by the hub with every
// result it keeps, as mvkill --resend MEMBER writes them (WriteLeagueResultsFor). Asked twice,
// they are written twice: the member keeps each once by its game id. Any other board refuses it
// to bad/: only the hub holds every board's results. Done; waiting when the results cannot be
// written; stuck when a refused ask cannot be moved.
Handled AnswerResultsWanted(Toss& toss, const TakenPacket& taken);

}  // namespace marvolen
