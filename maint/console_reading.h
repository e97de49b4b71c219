#pragma once
// What mvkill's sysop commands (--list, --show, --check) share: the folder they look at, how long
// they wait for a lock, a game read whole under its lock, and text from a file made safe for the
// sysop's terminal. They only read: nothing in the folder is written, created or removed.
//
// They take the locks the door takes to view a game: a shared lock on game N's byte of
// MARVOLEN.LCK while its files are read, and on byte 0 while the index is. A game a caller plays
// (or a daily run in progress, which holds every byte) is waited for as the door waits for a held
// game, kLockRetryPause seconds a try and at most kLockRetryLimit tries in one command, and then
// reported busy. A folder without MARVOLEN.LCK has nobody in it (every program makes the file
// before it takes a lock), so nothing is locked and the file is not made.
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "common/extension_settings.h"
#include "common/result.h"
#include "game/computer_seat.h"
#include "game/game_ending.h"
#include "game/game_history.h"
#include "game/game_index.h"
#include "game/game_record.h"
#include "interbbs/league_file.h"
#include "platform/clock.h"
#include "platform/files.h"

namespace marvolen {

// One run of a sysop command.
class ConsoleLook {
 public:
  ConsoleLook(FileSystem& files, Clock& clock);

  FileSystem& files() { return files_; }
  Clock& clock() { return clock_; }
  // The lock of `length` bytes from `first` (shared), waited for while another program holds
  // it; 70 once this command's retries are spent. Null (and success) when the folder has no
  // lock file. Any other failure (75: the lock file cannot be opened for writing) is returned.
  Result<std::unique_ptr<FileLock>> SharedLock(int first, int length = 1);

 private:
  FileSystem& files_;
  Clock& clock_;
  bool lock_file_;
  int retries_ = 0;
};

// Everything of game `number` read under its lock: the record's bytes and fields, and its side
// files as the door reads them for that record.
struct GameFiles {
  int number = 0;
  std::string bytes;                 // as many as the file holds, up to a record's
  std::optional<GameRecord> record;  // the fields (UnpackRecordFields); none when too short
  bool playable = false;             // a record the door plays (UnpackGameRecord reads it)
  bool history_file = false;         // MARVOLEN.nnn.HIS is there
  Result<GameHistory> history = GameHistory{};
  bool history_fits = true;  // HistoryFitsGame: it can be this game's
  Result<GameEnding> ending = GameEnding{};
  bool computer_file = false;  // MARVOLEN.nnn.CMP is there
  // The computer's seat; kDamagedFile when the file is not one of this game's.
  Result<std::optional<ComputerSeat>> computer = std::optional<ComputerSeat>{};
  bool league_file = false;  // MARVOLEN.nnn.LGE is there
  // What it says; kDamagedFile when it cannot be read or is another game's.
  Result<std::optional<LeagueGame>> league = std::optional<LeagueGame>{};
};

// Game `number` (1-100). Missing: 53; held past the retries: 70; any other failure of the record.
Result<GameFiles> ReadGameFiles(ConsoleLook& look, int number);

// The index under its lock. Held past the retries: 70.
Result<IndexLoad> ReadIndexForLook(ConsoleLook& look, GameTable& table);

// CP437 text from a file (a name, a message, a league board) as the sysop's terminal shows it:
// every control byte (0-31, 127, 255) a space, so that nothing in it can move the cursor or start
// an escape sequence, and the letters and signs of 128-254 in UTF-8.
std::string ConsoleText(std::string_view cp437);

// The seat `side` of a game as the commands name it, as the door's board does (at most
// kBoardLabelWidth): the computer's "THE COMPUTER (level 4)", a league player "NAME@Board", or
// the record's name; made safe for the terminal.
std::string ConsoleSeatName(const GameFiles& game, PlayerSide side);

// ANSI colours for --color: the sequence that starts `color` ("1;31" red ...) and the reset.
std::string Colored(bool color, const char* sgr, const std::string& text);
inline constexpr const char* kSgrRed = "1;31";
inline constexpr const char* kSgrYellow = "1;33";
inline constexpr const char* kSgrCyan = "1;36";

}  // namespace marvolen
