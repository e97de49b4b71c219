#pragma once
// Steps shared by the make-a-move command's files: the players' slots, the message dialogue and
// the leave step. Internal to play/.
#include <cstddef>
#include <cstdint>
#include <string>

#include "session/door_context.h"

namespace marvolen {

// The game as the option prompt found it, for the leave step to tell what this visit changed.
struct VisitStart {
  int16_t GameOver = 0;
  int16_t MoveCount = 0;
};

// With [rules] no_move_loses, in a stored game: a league game's is its home board's (carried in
// its offer, kept in its league file), under which the other board's toss replays its turns.
inline bool NoMoveLoses(const DoorContext& context) {
  if (context.LiveGame != 0) return false;
  return context.League ? context.League->no_move_loses : context.extensions.rules.no_move_loses;
}

// With NoMoveLoses: a game whose side to move is the caller's and has no legal move (a game left
// so before the setting was on, or a league turn cut off by the end of its call) is ended for the
// opponent before the board, saved at once, and shown. True when it was: the visit then ends at
// the main menu. A league game's other board is told by a `giveup` of the blocked side, which its
// toss, finding that side without a legal move, reads as this ending (a win, the record as here).
bool EndBlockedGame(DoorContext& context);

// The opponent's seat name ("**" while nobody has joined).
const std::string& OpponentName(const DoorContext& context);
// The opponent as the screens name him: "ALICE@Far BBS" (cut to kLeagueLabelWidth) for a caller
// of another board; and as a result line of the scoreboard names him (uncut).
std::string OpponentLabel(const DoorContext& context);
std::string OpponentResultName(const DoorContext& context);
// A seat's name on the scoreboard: a caller of another board with his board, as above.
std::string SeatResultName(const DoorContext& context, PlayerSide side);
// The draw-offer rule the current game is played under: a league game's is its home board's
// (carried in its offer, kept in its league file), whatever this board's [rules] say.
bool GameDrawOffers(const DoorContext& context);
// The deadline per move the current game is played under, likewise (0: none); a league game's
// is judged by its home board's daily run alone.
int GameDaysPerMove(const DoorContext& context);
// Whether the current game's ending file may tell something (a draw, a loss on time).
bool GameEndingsMayTell(const DoorContext& context);
// The message the opponent left for the caller, and the caller's own (outgoing) slot.
const std::string& IncomingMessage(const DoorContext& context);
std::string& OwnMessage(DoorContext& context);

// "This will be a Private one-line message for " and the opponent's name (in `name_color`), the
// ruler and the caller's one-line reply, which becomes the caller's own slot ("**" for Enter,
// GameChanged 1) before the closing note and its key wait. Returns the reply (empty for Enter).
std::string AskPrivateMessage(DoorContext& context, int name_color);

// The leave step: when the game changed, "Saving your game information .", the time stamp, the
// save and the index entry; then the game file is closed. A game is saved once a visit: the save
// clears GameChanged as it begins, so a call that ends during it does not start it again.
void LeaveGame(DoorContext& context, const VisitStart& start);

// In a game against the computer, where one visit may hold many moves: before a result is
// decided, the game as it stood before the move (or answer) that brought it, `before`, with the
// visit's first `turns_before` history turns, is saved as the leave step saves a game, nothing
// shown; so a result whose save is cut off is finished from a record one move behind, as in
// every other game (game/game_result.h). Nothing when the record on disk is that game already.
void SaveBeforeResult(DoorContext& context, GameRecord before, std::size_t turns_before);

// With [rules] keep_move_on_hangup, in a stored game: a call that ends while the caller is in the
// game (his line dropped, his time or the idle limit used up) keeps what the visit changed.
inline bool KeepsMoveOnHangUp(const DoorContext& context, const DoorExit& exit) {
  return context.extensions.rules.keep_move_on_hangup && context.LiveGame == 0 &&
         (exit.status == kExitDropped || exit.status == kExitTimeUp);
}
// The call is ending by `exit` in the middle of the visit: with KeepsMoveOnHangUp, a changed game
// is saved exactly as the leave step saves it, with nothing shown, and one log line names it.
// Never throws: the call is over, and `exit` goes on unwinding.
void KeepVisitOnHangUp(DoorContext& context, const DoorExit& exit);

// What a stored game's accepted move changes besides the board: GameChanged, the move text of
// the game's index entry, the turn kept for the history and the league.
void CountStoredTurn(DoorContext& context);

// With [rules] draw_offers, after the opponent's message and before the board: a draw the
// opponent offered is put to the caller ("NAME offers a draw.  Accept (y/N) ? "); the caller
// whose offer was declined is told so once; an offer of the caller's own that waits is named.
void FaceDrawOffer(DoorContext& context);
// The D option on the caller's turn: "Offer your opponent a draw (y/N) ? "; on Y the offer is
// kept for the save and the turn passes, with no change on the board.
void OfferDraw(DoorContext& context);
// True when the caller accepted a draw in this visit.
bool DrawAgreed(const DoorContext& context);
// A line of the game's ending file for this visit: `word` of `side` at the record's MoveCount,
// stamped now.
EndingLine MakeEndingLine(DoorContext& context, EndingWord word, PlayerSide side);
// The leave step's writes to the ending file: before the record is saved, an offer, or a result
// of this visit (an accepted draw, a win, a give-up with the opponent's seat taken) decided with
// its scoreboard line (DecideResult, game/game_result.h); after it, a declined offer, and the
// result's ResultSaved.
void WriteEndingBeforeSave(DoorContext& context);
void WriteEndingAfterSave(DoorContext& context);

// When the caller opens a game whose result's save was cut off (a kill, a power cut, a call that
// dropped in the save): the result is finished (its scoreboard line if missing, the record, the
// index entry) and logged; the visit goes on with the finished game. A league game's is finished
// as the league names its players and before its kept packets are healed (LoadCurrentLeague),
// so that they go out once its save is there.
void FinishCutOffResult(DoorContext& context);

// A line of `count` copies of the code page 437 character `code`.
std::string RuleLine(int code, std::size_t count);

}  // namespace marvolen
