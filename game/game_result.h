#pragma once
// A game's result, written once: decided in the game's ending file (game/game_ending.h) before
// anything else is written for it, then its scoreboard line unless that is there already, then
// the record saved finished. The door's leave step and the daily run's deadlines decide results
// so; a result whose save was cut off (a kill, a power cut) is finished from its ending line at
// the next open of the game by either player and in the daily run, never asked again. So a result
// is in the Hall of Fame exactly once, and only if its game says so.
#include <functional>
#include <optional>
#include <string>

#include "common/result.h"
#include "game/game_ending.h"
#include "game/game_record.h"
#include "game/result_line.h"
#include "platform/files.h"

namespace marvolen {

// The two players as a result's scoreboard line names them: the record's names, or in a league
// game the other board's player with his board ("ALICE@Far BBS"), as every line of the game
// names him (the league's callers pass them in: this layer knows nothing of boards).
struct ResultNames {
  std::string player1;
  std::string player2;
  friend bool operator==(const ResultNames&, const ResultNames&) = default;
};
ResultNames RecordResultNames(const GameRecord& game);
// The players as game `number`'s result lines name them when the caller names nobody: the
// record's names, the computer's seat (its side file, game/computer_seat.h) by its label with its
// level ("THE COMPUTER (level 4)"), so that each level is a player of its own in the Hall of Fame
// and the ratings. A side file that cannot be read leaves the record's name.
ResultNames GameResultNames(FileSystem& files, int number, const GameRecord& game);

// The scoreboard result of ending line `line` (DRAWN, TIME, WON, GAVEUP, BLOCKED) between
// `names`; nothing for a give-up while the other seat is empty.
std::optional<ScoreboardResult> ResultScore(const EndingLine& line, const ResultNames& names);
// The same with the players as the record names them.
std::optional<ScoreboardResult> ResultScore(const EndingLine& line, const GameRecord& game);

// `game`, the record in play that result `line` was decided for, as the result leaves it: the
// move of a win (or of the visit that gave up) played again, GameOver 1 (Turn 4 for a give-up),
// LastMoveTime the moment of the decision (a draw keeps the time of the last move). Nothing when
// the move does not fit the board.
std::optional<GameRecord> RecordAfterResult(GameRecord game, const EndingLine& line);

// Decides result `line` for game `number`, `game` its record in play: the scoreboard's size now
// goes into `line.From`, the line into the ending file (durably, `replaced_foreign` as
// AppendEnding says), then the result's scoreboard line between `names` unless it is there
// already. The caller saves the record after it, and then calls ResultSaved. A result the file
// holds decided already and not yet saved (the same word, side, move count and move: a toss
// killed before the save applies its packet again) stands as it was decided, its size, date and
// time into `line`, and its line is written only if missing: a result is decided once.
Status DecideResult(FileSystem& files, int number, const GameRecord& game, const ResultNames& names,
                    EndingLine& line, bool* replaced_foreign = nullptr);
// The same between the players as GameResultNames names them.
Status DecideResult(FileSystem& files, int number, const GameRecord& game, EndingLine& line,
                    bool* replaced_foreign = nullptr);

// After the record of a decided result is saved: without [rules] settings (`keep_file` false)
// the ending file, which lived only while the result was written, is removed.
Status ResultSaved(FileSystem& files, int number, bool keep_file);

struct FinishedResult {
  EndingLine line;       // the result's ending line
  GameRecord record;     // the record as saved finished
  ResultNames names;     // the players as its scoreboard line names them
  bool written = false;  // its scoreboard line was missing and has been written
};

// How a cut-off result is finished.
struct FinishOptions {
  bool keep_file = false;  // [rules] settings keep the ending file (ResultSaved)
  // The players as the result's line names them; GameResultNames when none.
  std::optional<ResultNames> names;
  // Given the finished record before it is saved: a league game's sets what the visit's kept
  // packet says its save held (the sender's message slot).
  std::function<void(GameRecord&)> fit;
};

// Game `number` held for play in `file`, `game` its record as loaded: a result whose save was cut
// off is finished (its scoreboard line if missing, then the record saved, then ResultSaved), and
// `game` becomes the record saved. Nothing when the ending file holds none (or names another
// game, or its move does not fit the board, which `unfit` then says).
Result<std::optional<FinishedResult>> FinishUnsavedResult(FileSystem& files, GameFile& file,
                                                          int number, GameRecord& game,
                                                          bool keep_file, bool* unfit = nullptr);
Result<std::optional<FinishedResult>> FinishUnsavedResult(FileSystem& files, GameFile& file,
                                                          int number, GameRecord& game,
                                                          const FinishOptions& options,
                                                          bool* unfit = nullptr);

// The index's next code of a game finished by result `line`: "DRW" for a draw, else the winner's.
const char* FinishedCode(const EndingLine& line);

// The activity log's line of a finished result: "MARVOLEN.001: a result whose save was cut off
// is finished (GOLF beat HOTEL on time on 03-18-1991 after 12 moves!, its line written)".
std::string FinishedResultLog(int number, const FinishedResult& finished);

}  // namespace marvolen
