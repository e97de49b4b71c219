#pragma once
// The scan of the game files and the deletion of given-up and idle games.
#include <optional>
#include <string>
#include <vector>

#include "common/dates.h"
#include "common/extension_settings.h"
#include "common/result.h"
#include "game/game_ending.h"
#include "game/game_record.h"
#include "interbbs/league_file.h"
#include "maint/maintenance_state.h"

namespace marvolen {

// A problem of a file of the game folder, as the daily run logs it (FILE WHAT - ACTION) and mvkill
// --check reports it: "MARVOLEN.004 is too short for a game record (200 of 362 bytes)", "kept,
// indexed as an empty game".
struct FileProblem {
  std::string file;    // the file's name
  std::string what;    // what is wrong with it, after the name, printable
  std::string action;  // what the daily run does about it
  friend bool operator==(const FileProblem&, const FileProblem&) = default;
};

// One game file found by the scan.
struct ScanEntry {
  int number = 0;         // the game number the file had at the scan
  std::string PlayerOne;  // trailing spaces removed
  std::string PlayerTwo;  // "**" while the seat is empty
  std::string NextCode;   // "---", "PL1", "PL2", or "***" for a game given up
  std::string FileName;   // MARVOLEN.nnn of `number`
  bool DeleteMark = false;
  std::string MoveText;  // MoveCount with one leading space
  int16_t MoveCount = 0;
  char Reserved = ' ';
  int16_t GameOver = 0;      // 1: finished (won or given up); the archive takes such a game
  bool Overdue = false;      // [rules] days_per_move: the side to move has let the deadline pass
  bool HistoryKept = false;  // a finished game kept because its history could not be archived
                             // (logged): renumbering moves the history, unread
  friend bool operator==(const ScanEntry&, const ScanEntry&) = default;
};

using ScanTable = std::vector<ScanEntry>;  // ascending game numbers; at most 100

// The entry of a game number with no game in it: no players ("**"), next code "---", no moves.
ScanEntry EmptyGameEntry(int number);

// The next code of a Turn: 0 "---", 1 "PL1", 2 "PL2", 4 "***"; anything else "".
std::string NextCodeOfTurn(int turn);

// The entry of game `number` and the log lines of its deletion marks ("MARVOLEN.004 toggled for
// deletion: GAME OVER", "MARVOLEN.007 toggled for deletion: 47 Days since 01-02-91."). A game
// is marked when it was given up (Turn 4) or nobody has moved in it for 45 days or more.
// With `days_per_move` above 0, a game in play whose side to move has not moved for more than
// that many days is Overdue instead (the deadline step gives it to the other side and keeps it),
// and is not marked as idle. Without `idle_limit` a game not over is never marked as idle (a
// league game of another board's home: its home board judges it, and tells this board).
ScanEntry ExamineGame(int number, const GameRecord& game, const Date& today,
                      std::vector<std::string>& log_lines, int days_per_move = 0,
                      bool idle_limit = true);

// The entry of game file `number` from its bytes (not empty), as ExamineGame makes it. A record
// with values the door never writes (a Turn of 3, a piece count of 13, a square of 7) is read
// field by field all the same, and a file too short for a record gets the empty game's entry;
// either way one log line names the file and what is odd about it.
ScanEntry ExamineGameFile(int number, std::string_view bytes, const Date& today,
                          std::vector<std::string>& log_lines, int days_per_move = 0,
                          bool idle_limit = true);

// What the scan finds wrong with game file `number`'s bytes: empty (a begin cut off), too short
// for a record, or values the door never writes; nothing for a record the door plays.
std::optional<FileProblem> RecordProblem(int number, std::string_view bytes);

// The side files of game `number` found without their game file (the scan leaves them alone).
std::vector<FileProblem> SideFilesWithoutGame(FileSystem& files, int number);

// The time limits a game is judged by: its deadline per move (0: none) and whether the idle limit
// deletes it. A league game (one with a league file; `league` what that file says, nothing when it
// cannot be read) is judged by its home board alone, under the rules it was offered with;
// another board never ends one by itself but learns of it by the packet.
struct TimeLimits {
  int days_per_move = 0;
  bool idle_limit = true;
};
TimeLimits TimeLimitsOf(const ExtensionSettings& settings, bool league_game,
                        const std::optional<LeagueGame>& league);
// True when game file `bytes` of game `number` is a game in play against the computer
// (MARVOLEN.nnn.CMP) with the computer to move: a visit cut off before its move, which it makes
// the moment the caller next opens the game. The computer's turn never runs out (no deadline per
// move); the game's idle limit counts from the caller's last visit as in every game.
bool ComputerToMoveIn(FileSystem& files, int number, std::string_view bytes);

// The next code of a finished game that its ending file explains: "DRW" for a draw by agreement,
// the winner's "W-1" / "W-2" for a loss on time; other games keep theirs.
void ApplyEndingResult(ScanEntry& entry, const GameEnding& ending);
// The same for game file `bytes` of `entry`, from its ending file; one that cannot be read is
// logged and the entry keeps its code.
Status ReadEndingResult(MaintenanceRun& run, ScanEntry& entry, std::string_view bytes);

// Game `number`'s league file, read without its game's check (nothing when it cannot be read).
std::optional<LeagueGame> LeagueGameOfFile(MaintenanceRun& run, int number);

// The next code of a game won by the side that `loser` played against ("W-1", "W-2").
const char* WinCodeAgainst(PlayerSide loser);

// The numbers the scan looks at: 1 to MaxGames, at most 100 (none for 0 or less).
int ScanLimit(int max_games);

// Reads every game file from 1 to ScanLimit(MaxGames), printing a dot for each number. A file
// held by another program sets LockedFlag and returns 70 (the locked-file abort follows); any
// other failure is returned for the error report. An empty file (a begin killed before its
// record) is marked for deletion; every other file is kept or expired by its fields
// (ExamineGameFile). A game (not a league game) whose ending file holds a result whose save was
// cut off is first finished (FinishUnsavedResult, game/game_result.h: its scoreboard line if
// missing, the record) and logged; no other file is changed.
Result<ScanTable> ScanGames(MaintenanceRun& run);

// Deletes the file of every marked entry, printing a dot for each. With [history] archive, a
// finished game is first added to the archive as PDN; then the files that go with the game
// (its history) are deleted, and last the game file itself. A finished game whose history cannot
// be archived (ArchiveGame: it cannot be read) loses its mark and is HistoryKept instead: it stays
// with its history, renumbered and indexed with the kept games, for the next run.
Status DeleteMarkedGames(MaintenanceRun& run, ScanTable& table);

}  // namespace marvolen
