// Draw offers ([rules] draw_offers = yes): D on the caller's turn offers a draw, and the offer is
// put to the opponent when he next opens the game. The lines go to the game's ending file in the
// leave step, around the record's save (game/game_ending.h says in which order and why).
#include <string>

#include "common/game_file_name.h"
#include "game/game_result.h"
#include "interbbs/league_names.h"
#include "play/computer_move.h"
#include "play/league_send.h"
#include "play/make_move_steps.h"

namespace marvolen {
namespace {

// "Y" (either case) as the first character; anything else, Enter included, is no.
bool AnsweredYes(DoorContext& context) {
  context.door.ReadLine();
  std::string answer = context.state.Reply.substr(0, 1);
  DoorLibrary::UpperCase(answer);
  return answer == "Y";
}

void WriteEndingLine(DoorContext& context, const std::optional<EndingLine>& line) {
  if (!line) return;
  bool replaced_foreign = false;
  context.trap.Run(context.section, [&] {
    return AppendEnding(context.files, context.GameNumber, context.game, *line, &replaced_foreign);
  });
  if (replaced_foreign) {
    context.WriteLog(GameSideFileName(context.GameNumber, kEndingSuffix) +
                     " belonged to another game - started anew");
  }
}

bool ResultOfVisit(const DoorContext& context) {
  return context.EndingBeforeSave && IsResultWord(context.EndingBeforeSave->Word);
}

}  // namespace

EndingLine MakeEndingLine(DoorContext& context, EndingWord word, PlayerSide side) {
  EndingLine line;
  line.Word = word;
  line.Side = side;
  line.Moves = context.game.MoveCount;
  line.Date = context.Date4();
  line.Time = context.Time();
  return line;
}

bool DrawAgreed(const DoorContext& context) {
  return context.EndingBeforeSave && context.EndingBeforeSave->Word == EndingWord::kDrawn;
}

void FaceDrawOffer(DoorContext& context) {
  if (!GameEndingsMayTell(context) || context.LiveGame == 1) return;
  DoorLibrary& door = context.door;
  GameRecord& game = context.game;
  Result<GameEnding> loaded = LoadEnding(context.files, context.GameNumber, game);
  const std::string name = GameSideFileName(context.GameNumber, kEndingSuffix);
  if (!loaded) {
    context.WriteLog(name + " could not be read (error " + std::to_string(loaded.number()) + ")");
    return;
  }
  const GameEnding& ending = *loaded;
  if (ending.Foreign) context.WriteLog(name + " belongs to another game - not read");
  context.GameDrawn = ending.Result == GameResult::kDrawn;
  if (!GameDrawOffers(context)) return;
  // Each notice waits for a key: the board that follows clears the screen.
  const PlayerSide side = context.CallerSide;
  if (ending.DeclinedFor == side) {
    door.ShowLine();
    door.ShowLine(kRed, "Your draw offer was declined.");
    door.WaitKey();
    // Told once the caller has seen it: a call that drops first is told again.
    const std::optional<EndingLine> told = MakeEndingLine(context, EndingWord::kTold, side);
    WriteEndingLine(context, told);
    return;
  }
  if (ending.OfferBy == side) {
    door.ShowLine();
    door.ShowLine(kCyan, "Your draw offer waits for " + OpponentLabel(context) + "'s answer.");
    door.WaitKey();
    return;
  }
  if (ending.OfferBy != OtherSide(side)) return;
  door.ShowLine();
  door.ShowPrompt(kCyan, OpponentLabel(context) + " offers a draw.  Accept (y/N) ? ");
  if (AnsweredYes(context)) {
    game.GameOver = 1;
    context.GameChanged = 1;
    context.GameDrawn = true;
    context.EndingBeforeSave = MakeEndingLine(context, EndingWord::kDrawn, side);
    KeepLeagueDrawAnswer(context, true);
    door.ShowLine(kGreen, "The game is drawn by agreement.");
    context.WriteLog("Caller accepted the draw offer: the game is drawn");
  } else {
    // No move was made: the turn goes back to the side that offered, who still has to move.
    game.Turn = static_cast<int16_t>(ending.OfferBy);
    context.GameChanged = 1;
    context.EndingAfterSave =
        MakeEndingLine(context, EndingWord::kDeclined, SideFromNumber(ending.OfferBy));
    KeepLeagueDrawAnswer(context, false);
    door.ShowLine(kGreen, "Declined.  It's " + OpponentLabel(context) + "'s move again.");
    context.WriteLog("Caller declined the draw offer");
  }
  door.WaitKey();
}

void OfferDraw(DoorContext& context) {
  DoorLibrary& door = context.door;
  door.ShowLine();
  door.ShowPrompt(kCyan, "Offer your opponent a draw (y/N) ? ");
  if (!AnsweredYes(context)) return;
  const PlayerSide side = context.CallerSide;
  context.EndingBeforeSave = MakeEndingLine(context, EndingWord::kOffer, side);
  context.game.Turn = static_cast<int16_t>(OtherSide(side));
  context.GameChanged = 1;
  if (context.Computer) {
    context.WriteLog("Caller offered a draw");
    ComputerAnswersDraw(context);
    return;
  }
  KeepLeagueDrawOffer(context);
  door.ShowLine(kGreen, "Your draw offer will be put to your opponent when he/she plays next.");
  context.WriteLog("Caller offered a draw");
}

void WriteEndingBeforeSave(DoorContext& context) {
  if (!ResultOfVisit(context)) {
    WriteEndingLine(context, context.EndingBeforeSave);
    return;
  }
  EndingLine& line = *context.EndingBeforeSave;
  // The move that won, or the visit's move before a give-up, to finish the game with if the save
  // is cut off.
  const bool moved = context.game.MoveCount != context.GameAsLoaded.MoveCount;
  if (line.Word == EndingWord::kWon || (line.Word == EndingWord::kGaveUp && moved)) {
    line.Path = context.TurnPath;
  }
  // A league game's line names the other board's player with his board, as the other board's
  // toss names him in its own line; a game against the computer names it with its level.
  const ResultNames names = context.League
                                ? LeagueResultNames(context.game, *context.League)
                                : GameResultNames(context.files, context.GameNumber, context.game);
  bool replaced_foreign = false;
  context.trap.Run(context.section, [&] {
    return DecideResult(context.files, context.GameNumber, context.game, names, line,
                        &replaced_foreign);
  });
  if (replaced_foreign) {
    context.WriteLog(GameSideFileName(context.GameNumber, kEndingSuffix) +
                     " belonged to another game - started anew");
  }
}

void WriteEndingAfterSave(DoorContext& context) {
  if (ResultOfVisit(context)) {
    const bool keep = GameEndingsMayTell(context);
    context.trap.Run(context.section,
                     [&] { return ResultSaved(context.files, context.GameNumber, keep); });
  }
  WriteEndingLine(context, context.EndingAfterSave);
}

}  // namespace marvolen
