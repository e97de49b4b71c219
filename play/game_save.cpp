// The leave step of the make-a-move command: the save of a changed game and its index entry.
#include <memory>
#include <string>

#include "common/dates.h"
#include "common/error_numbers.h"
#include "common/fields.h"
#include "common/game_file_name.h"
#include "game/game_index.h"
#include "game/game_result.h"
#include "game/index_entry.h"
#include "interbbs/league_heal.h"
#include "play/league_send.h"
#include "play/make_move_steps.h"

namespace marvolen {
namespace {

// The entry of the game just saved. The record is the truth for the two names (another caller
// may have joined since the table was loaded); the drawn side stays as the index holds it; a
// game that was already finished when opened keeps its next code, and one the caller's move
// finished is his win.
void UpdateEntry(IndexEntry& entry, const DoorContext& context, const VisitStart& start,
                 const char* finished_code) {
  EntryRules rules;
  if (finished_code != nullptr) {
    rules.finished_code = finished_code;
  } else if (DrawAgreed(context)) {
    rules.finished_code = kDrawnCode;
  } else if (start.GameOver == 0) {
    rules.finished_code = WonCode(context.CallerSide);
    // A result this visit decided names its winner (the computer's win, in a game against it).
    if (context.EndingBeforeSave && IsResultWord(context.EndingBeforeSave->Word)) {
      rules.finished_code = FinishedCode(*context.EndingBeforeSave);
    }
  }
  rules.waiting_keeps_code = true;
  rules.moves_known = start.MoveCount;
  rules.zero_spaced = true;
  rules.mark_empty_one = true;
  rules.mark_empty_two = true;
  entry = IndexEntryFromRecord(context.game, entry, rules);
}

// Re-reads the index and writes the game's entry, holding the index lock from the read to the
// write, so an entry written by another node since this caller's table was loaded is not lost.
void WriteGameEntry(DoorContext& context, const VisitStart& start,
                    const char* finished_code = nullptr) {
  const int number = context.GameNumber;
  std::unique_ptr<FileLock> index_lock = context.HoldIndex(context.section);
  auto current = std::make_unique<GameTable>();
  // The same file the command loaded on its way in: any damage was logged then.
  context.LoadIndex(context.section, *current, false);
  if (number > current->count + 1) {
    context.WriteLog("Game index has no entry for Game " + GameNumberText(number));
    return;
  }
  if (number == current->count + 1) {
    current->entry(number) = context.table.entry(number);
    current->count = number;
  }
  UpdateEntry(current->entry(number), context, start, finished_code);
  context.trap.Run(context.section,
                   [&] { return WriteIndexEntry(context.files, *current, number); });
  context.table = *current;
}

// With [history] keep: this visit's turns added to the game's history, after the record is saved
// and before the index entry. The history is the game's story, not the game: a failure to add to
// it is logged and the save goes on.
void KeepVisitTurns(DoorContext& context) {
  if (!context.extensions.history.keep || context.VisitTurns.empty()) return;
  const int number = context.GameNumber;
  Result<HistoryAppend> appended =
      AppendHistory(context.files, number, context.game, context.VisitTurns);
  context.VisitTurns.clear();
  const std::string name = GameSideFileName(number, kHistorySuffix);
  if (!appended) {
    context.WriteLog(name + ": the turn could not be added (error " +
                     std::to_string(appended.number()) + ")");
  } else if (*appended == HistoryAppend::kForeign) {
    context.WriteLog(name + " belongs to another game - the turn was not added");
  }
}

// The save of a changed game, with no screen output of its own: the time stamp, the record, the
// history, the ending file, the index entry and the league's packets.
LeagueSaveReport SaveChangedGame(DoorContext& context, const VisitStart& start) {
  context.GameChanged = 0;  // saved once: a call that ends during the save does not start it again
  context.door.GetTime();
  // With a deadline per move a visit that changed no play (a message, whoever left it) keeps
  // the time of the last move, which the deadline counts from (a league game's is its home
  // board's, counted there). Accepting a draw is no move either: the
  // record keeps the time of the last one, which the board and the web page show.
  const bool keep_time =
      (GameDaysPerMove(context) > 0 && SamePlay(context.game, context.GameAsLoaded)) ||
      DrawAgreed(context);
  if (!keep_time) {
    context.game.LastMoveTime = LastMoveText(context.clock.Now().date, context.state.TimeText);
  }
  // A league game's packets: their seqs taken and their copies kept before the result is decided
  // and the record saved, written into the boxes once the save they tell of is on the disk, the
  // league file last. A kill after the decision leaves a result the next open finishes, and then
  // the kept packets go out (interbbs/league_heal.h).
  LeagueVisitSends sends = KeepVisitPackets(context);
  WriteEndingBeforeSave(context);
  context.trap.Run(context.section,
                   [&] { return SaveGameRecord(context.game_file, context.game); });
  KeepVisitTurns(context);
  WriteEndingAfterSave(context);
  WriteGameEntry(context, start);
  return SendVisitPackets(context, std::move(sends));
}

}  // namespace

void FinishCutOffResult(DoorContext& context) {
  if (context.LiveGame == 1) return;
  const int number = context.GameNumber;
  const VisitStart start{context.game.GameOver, context.game.MoveCount};
  const bool keep = context.extensions.rules.EndingsMayTell();
  bool unfit = false;
  std::optional<FinishedResult> finished;
  context.trap.Run(context.section, [&]() -> Status {
    Result<std::optional<FinishedResult>> done = std::optional<FinishedResult>();
    if (context.League) {
      // Named as the league names its players, with the slot the visit's kept packet carried.
      const std::string path =
          context.open_directory ? context.files.CanonicalPath(kSentFolder) : "";
      std::unique_ptr<FileSystem> sent = path.empty() ? nullptr : context.open_directory(path);
      done = FinishLeagueResult(context.files, sent.get(), context.extensions.interbbs,
                                context.game_file, number, context.game, *context.League, keep,
                                &unfit);
    } else {
      done =
          FinishUnsavedResult(context.files, context.game_file, number, context.game, keep, &unfit);
    }
    if (!done) return done.status();
    finished = std::move(done).value();
    return Status::Ok();
  });
  const std::string ending = GameSideFileName(number, kEndingSuffix);
  if (unfit) context.WriteLog(ending + ": its result does not fit the game - left alone");
  if (!finished) return;
  context.WriteLog(FinishedResultLog(number, *finished));
  WriteGameEntry(context, start, FinishedCode(finished->line));
}

void SaveBeforeResult(DoorContext& context, GameRecord before, std::size_t turns_before) {
  const GameRecord& saved = context.GameAsLoaded;
  if (before.MoveCount == saved.MoveCount && SamePlay(before, saved)) return;
  const VisitStart start{saved.GameOver, saved.MoveCount};
  GameRecord now = std::move(context.game);
  const auto later_turns = context.VisitTurns.begin() + static_cast<std::ptrdiff_t>(turns_before);
  std::vector<HistoryTurn> later(later_turns, context.VisitTurns.end());
  context.VisitTurns.erase(later_turns, context.VisitTurns.end());
  context.game = std::move(before);
  SaveChangedGame(context, start);
  context.GameAsLoaded = context.game;
  context.game = std::move(now);
  context.VisitTurns = std::move(later);
  context.GameChanged = 1;
}

void LeaveGame(DoorContext& context, const VisitStart& start) {
  DoorLibrary& door = context.door;
  LeagueSaveReport league;
  if (context.GameChanged == 1) {
    door.ShowLine();
    door.ShowText("Saving your game information .");
    league = SaveChangedGame(context, start);
  }
  context.game_file.Close();
  TellLeagueSent(context, league);
}

void KeepVisitOnHangUp(DoorContext& context, const DoorExit& exit) {
  if (!KeepsMoveOnHangUp(context, exit) || context.GameChanged != 1) return;
  if (!context.game_file.is_open()) return;
  // The game as the visit found it: the save's next code is decided as at Enter.
  const VisitStart start{context.GameAsLoaded.GameOver, context.GameAsLoaded.MoveCount};
  try {
    SaveChangedGame(context, start);
    context.WriteLog("The call ended in Game " + GameNumberText(context.GameNumber) +
                     ": the game is saved as the caller left it");
  } catch (const DoorExit&) {
    // The trap ended the save (a file it could not write): the call ends as it was ending.
  }
  context.game_file.Close();
}

}  // namespace marvolen
