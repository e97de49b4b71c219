/*
 * Carries a finished game from its ending line to a scoreboard line and a finished record.
 * DecideResult puts the line in the ending file before it touches the scoreboard; the caller then
 * saves the record and calls ResultSaved. FinishUnsavedResult picks up an ending line still marked
 * unsaved and does the remaining steps itself, rebuilding the record with RecordAfterResult. Both
 * take their score from ResultScore and hand it to WriteResultLineOnce with the line's From, so
 * going through the steps again adds no second scoreboard line.
 */
#include "game/game_result.h"

#include <algorithm>

#include "common/dates.h"
#include "common/error_numbers.h"
#include "common/game_file_name.h"
#include "game/computer_seat.h"
#include "game/game_index.h"
#include "game/move_verdict.h"

namespace marvolen {
namespace {

// A character that is no digit counts as 0, so "1x" gives 10. Overflow is not checked: DateOf
// passes at most four characters.
int Number(std::string_view text) {
  int value = 0;
  for (char c : text) value = value * 10 + (c >= '0' && c <= '9' ? c - '0' : 0);
  return value;
}

// MM-DD-YYYY, as the ending file's parser let it through.
Date DateOf(const std::string& text) {
  // The length check keeps the substr positions below in range; text of another length gives a
  // default Date. "03-18-1991" gives 3, 18 and 1991.
  if (text.size() != 10) return Date{};
  return Date{Number(text.substr(0, 2)), Number(text.substr(3, 2)), Number(text.substr(6, 4))};
}

const std::string& SeatName(const ResultNames& names, PlayerSide side) {
  return side == kPlayer1Side ? names.player1 : names.player2;
}

// Whether `decided` is the result `line` decides: the same word, side, move count and move.
bool SameDecision(const EndingLine& decided, const EndingLine& line) {
  // Date, Time and From are left out on purpose of the match: a repeat on a later day still equals
  // the result decided first.
  return decided.Word == line.Word && decided.Side == line.Side && decided.Moves == line.Moves &&
         decided.Path == line.Path;
}

}  // namespace

ResultNames RecordResultNames(const GameRecord& game) {
  return ResultNames{game.Player1Name, game.Player2Name};
}

// Wide enough for any seat name (at most 25) and its level: a result's line cuts nothing.
constexpr std::size_t kResultLabelWidth = 40;

ResultNames GameResultNames(FileSystem& files, int number, const GameRecord& game) {
  ResultNames names = RecordResultNames(game);
  Result<std::optional<ComputerSeat>> seat = LoadComputerSeat(files, number, SeatNamesOf(game));
  if (seat && *seat) {
    std::string& name = (*seat)->side == kPlayer1Side ? names.player1 : names.player2;
    name = ComputerLabel(**seat, kResultLabelWidth);
  }
  return names;
}

std::optional<ScoreboardResult> ResultScore(const EndingLine& line, const GameRecord& game) {
  return ResultScore(line, RecordResultNames(game));
}

std::optional<ScoreboardResult> ResultScore(const EndingLine& line, const ResultNames& names) {
  // Side is the winner for kWon but the loser for kGaveUp, kTime and kBlocked, so those three put
  // `other` first. With Side player 1 and kTime, player 2 is named as the winner. A draw ignores
  // Side and names player 1 first.
  const PlayerSide side = SideFromNumber(line.Side);
  const std::string& own = SeatName(names, side);
  const std::string& other = SeatName(names, OtherSide(side));
  switch (line.Word) {
    case EndingWord::kWon:
      return ScoreboardResult{ResultKind::kWin, own, other, line.Date, line.Moves};
    case EndingWord::kGaveUp:
      // Nobody sits there to be credited with the win. Callers take the missing score as nothing
      // to write, not as a failure.
      if (other == kEmptySeat) return std::nullopt;
      return ScoreboardResult{ResultKind::kDefault, other, own, line.Date, 0};
    case EndingWord::kDrawn:
      return ScoreboardResult{ResultKind::kDraw, names.player1, names.player2, line.Date,
                              line.Moves};
    case EndingWord::kTime:
      return ScoreboardResult{ResultKind::kTime, other, own, line.Date, line.Moves};
    case EndingWord::kBlocked:
      // Counted as the capture of the last piece counts: the moves before the one that won.
      return ScoreboardResult{ResultKind::kWin, other, own, line.Date, std::max(0, line.Moves - 1)};
    default: return std::nullopt;
  }
}

std::optional<GameRecord> RecordAfterResult(GameRecord game, const EndingLine& line) {
  // A give-up without a path has no move to replay. The replay works on this function's own copy
  // of the record, so a refused move leaves the caller's untouched.
  if (line.Word == EndingWord::kWon || (line.Word == EndingWord::kGaveUp && !line.Path.empty())) {
    const PlayerSide side = SideFromNumber(line.Side);
    const PathPlay played = PlayPath(game, side, line.Path);
    if (played.refusal != Refusal::kNone) return std::nullopt;
    // A win took the last piece, or left the opponent without a legal move.
    const bool won =
        played.won ? played.won_at == line.Moves : !HasLegalMove(game.board, OtherSide(side));
    // Only kWon has to prove a win: either the replay wins at exactly line.Moves, or the opponent
    // has no legal move left. A give-up just needs its path to be playable.
    if (line.Word == EndingWord::kWon && !won) return std::nullopt;
  }
  game.GameOver = 1;
  if (line.Word == EndingWord::kGaveUp) game.Turn = kTurnGivenUp;
  // Accepting a draw is no move: the record keeps the time of the last one, as the door's save.
  if (line.Word != EndingWord::kDrawn) {
    // Taken from the line, not the clock, so a result finished days later still carries the moment
    // it was decided.
    game.LastMoveTime = LastMoveText(DateOf(line.Date), line.Time);
  }
  return game;
}

Status DecideResult(FileSystem& files, int number, const GameRecord& game, EndingLine& line,
                    bool* replaced_foreign) {
  return DecideResult(files, number, game, GameResultNames(files, number, game), line,
                      replaced_foreign);
}

Status DecideResult(FileSystem& files, int number, const GameRecord& game, const ResultNames& names,
                    EndingLine& line, bool* replaced_foreign) {
  Result<GameEnding> ending = LoadEnding(files, number, game);
  // A failed load is not returned here; it goes on to the append below, like a file without a
  // matching line.
  if (ending && ending->Unsaved && SameDecision(*ending->Unsaved, line)) {
    // Brings back the stored From and Date, so the scoreboard line built below is the same one the
    // first attempt would have written.
    line = *ending->Unsaved;
  } else {
    // Measured before this result's own scoreboard line can be written, so From marks where the
    // scoreboard ended at the decision.
    Result<int64_t> size = ScoreboardSize(files);
    if (!size) return size.status();
    line.From = *size;
    Status decided = AppendEnding(files, number, game, line, replaced_foreign);
    // Leaving here keeps the scoreboard free of a result that the ending file does not hold.
    if (!decided) return decided;
  }
  const std::optional<ScoreboardResult> score = ResultScore(line, names);
  if (!score) return Status::Ok();
  return WriteResultLineOnce(files, *score, line.From).status();
}

Status ResultSaved(FileSystem& files, int number, bool keep_file) {
  if (keep_file) return Status::Ok();
  Status removed = files.Remove(GameSideFileName(number, kEndingSuffix));
  // A file already gone is success, so the call can be repeated.
  if (!removed && removed.number() == kFileNotFound) return Status::Ok();
  return removed;
}

Result<std::optional<FinishedResult>> FinishUnsavedResult(FileSystem& files, GameFile& file,
                                                          int number, GameRecord& game,
                                                          bool keep_file, bool* unfit) {
  FinishOptions options;
  options.keep_file = keep_file;
  return FinishUnsavedResult(files, file, number, game, options, unfit);
}

Result<std::optional<FinishedResult>> FinishUnsavedResult(FileSystem& files, GameFile& file,
                                                          int number, GameRecord& game,
                                                          const FinishOptions& options,
                                                          bool* unfit) {
  // Cleared first, so it is true only when a line was found and its move did not fit, not after a
  // failed load or when nothing is unsaved.
  if (unfit) *unfit = false;
  Result<GameEnding> ending = LoadEnding(files, number, game);
  if (!ending) return ending.error();
  if (!ending->Unsaved) return std::optional<FinishedResult>();
  FinishedResult finished;
  finished.line = *ending->Unsaved;
  std::optional<GameRecord> record = RecordAfterResult(game, finished.line);
  if (!record) {
    if (unfit) *unfit = true;
    return std::optional<FinishedResult>();
  }
  finished.record = *record;
  // Works on the rebuilt copy; `game` is still the record as loaded when the names are looked up
  // next.
  if (options.fit) options.fit(finished.record);
  finished.names = options.names ? *options.names : GameResultNames(files, number, game);
  if (const std::optional<ScoreboardResult> score = ResultScore(finished.line, finished.names)) {
    Result<bool> written = WriteResultLineOnce(files, *score, finished.line.From);
    if (!written) return written.error();
    finished.written = *written;
  }
  // Saved only after the scoreboard line is dealt with: an error before this point leaves the game
  // unfinished and its ending line in place for another attempt.
  Status saved = SaveGameRecord(file, finished.record);
  if (saved) saved = ResultSaved(files, number, options.keep_file);
  if (!saved) return saved.error();
  // Reached only when every step succeeded; on an error the caller's record stays as it was.
  game = finished.record;
  return std::optional<FinishedResult>(std::move(finished));
}

const char* FinishedCode(const EndingLine& line) {
  if (line.Word == EndingWord::kDrawn) return kDrawnCode;
  const PlayerSide side = SideFromNumber(line.Side);
  // WonCode wants the winner, and Side is the winner only for kWon. A kBlocked line with Side
  // player 1 gives player 2's code.
  return WonCode(line.Word == EndingWord::kWon ? side : OtherSide(side));
}

std::string FinishedResultLog(int number, const FinishedResult& finished) {
  const std::optional<ScoreboardResult> score = ResultScore(finished.line, finished.names);
  const std::string what = score ? FormatResultLine(*score) : "given up";
  return GameFileName(number) + ": a result whose save was cut off is finished (" + what +
         (finished.written ? ", its line written)" : ", its line was there)");
}

}  // namespace marvolen
