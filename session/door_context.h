#pragma once
// DoorContext: what every command of the door works with, owned by the door's top level and
// passed down: the door library, the error trap, files, clock, random source, the configuration,
// the caller's identity, the current game and the game table.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "common/door_config.h"
#include "common/extension_settings.h"
#include "common/file_names.h"
#include "doorlib/door_library.h"
#include "game/board_words.h"
#include "game/computer_seat.h"
#include "game/game_ending.h"
#include "game/game_history.h"
#include "game/game_index.h"
#include "game/game_record.h"
#include "interbbs/league_file.h"
#include "interbbs/packet.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "session/error_trap.h"

namespace marvolen {

// Where a command goes when it is done.
enum class Next {
  kMenu,    // the main menu, shown in full
  kPrompt,  // the command prompt, no redisplay
};

// What opening a game file came to.
enum class GameOpen {
  kOpen,     // the file is open with the purpose's lock
  kMissing,  // no such file (NotFoundFlag is set); nothing was created
  kBusy,     // another node still held the game when the retries ran out
};

// Sends the error trap's report lines to MARVOLEN.LOG, each headed by LogPrefix (or "marvo34"
// before the library has set one), written straight to the file and never through the trap.
void LogReportsOf(ErrorTrap& trap, FileSystem& files, const SessionState& state);

// The current game and what one visit to it gathers: each time the menu is shown, ResetVisit
// starts a new one by assigning a fresh Visit (so a new field is reset without another word).
struct Visit {
  GameRecord game;
  int GameNumber = 0;
  PlayerSide CallerSide = kNoSide;
  int GameChanged = 0;
  int LiveGame = 0;
  // The game file the make-a-move command holds open for play, with its lock, for the visit.
  GameFile game_file;
  // The squares of the move PlayMove made last: where the piece stood, then each landing square.
  std::vector<Square> TurnPath;
  // For a caller who reads the board in words: the last move made in this visit (his own, or the
  // computer's in the live game), which the board then names.
  std::optional<LastMoveFacts> LastMove;
  // With [history] keep: the turns of this visit, added to the history file by the save.
  std::vector<HistoryTurn> VisitTurns;
  // With [rules] draw_offers: the lines this visit adds to the game's ending file, one written
  // before the record is saved (an offer, an accepted draw) and one after it (a declined offer).
  std::optional<EndingLine> EndingBeforeSave;
  std::optional<EndingLine> EndingAfterSave;
  // The current game ended in a draw by agreement (its ending file says so, or the caller has
  // just accepted one): its board names nobody to move and a move entry is History.
  bool GameDrawn = false;
  // The current game's league file (MARVOLEN.nnn.LGE) when it is a league game, read under the
  // game's lock; the packets this visit sends after the save (a turn, a give-up, a draw offer or
  // answer) with the record as each left it (its digest is made when the visit's last message
  // slot is known), and the caller's own message slot as the game was loaded, to tell whether he
  // changed it.
  std::optional<LeagueGame> League;
  std::vector<Packet> LeagueSends;
  std::vector<GameRecord> LeagueSendRecords;
  std::string LeagueOwnMessage;
  // The current game's computer seat (MARVOLEN.nnn.CMP) when it is a game against the computer,
  // read under the game's lock.
  std::optional<ComputerSeat> Computer;
  // The game as the make-a-move command loaded it. With [rules] days_per_move the save stamps
  // LastMoveTime only when the play changed, so a visit that only left a message keeps the time
  // of the last move, which the deadline counts from.
  GameRecord GameAsLoaded;
};

struct DoorContext : Visit {
  DoorContext(DoorLibrary& door_library, ErrorTrap& error_trap, FileSystem& file_system,
              Clock& system_clock, RandomSource& random_source, DoorConfig& door_config)
      : door(door_library),
        state(door_library.state),
        trap(error_trap),
        files(file_system),
        clock(system_clock),
        random(random_source),
        config(door_config),
        open_directory([](const std::string& path) { return MakePosixFileSystem(path); }) {
    LogReportsOf(trap, files, state);
  }

  DoorLibrary& door;
  SessionState& state;
  ErrorTrap& trap;
  FileSystem& files;
  Clock& clock;
  RandomSource& random;
  DoorConfig& config;
  // MARVOLEN.INI, read once at start-up; the classic door when the file is absent.
  ExtensionSettings extensions;
  // A directory outside the game folder as a file system: a link's outbound filebox.
  std::function<std::unique_ptr<FileSystem>(const std::string&)> open_directory;

  std::string CallerName;  // first and last name, one space, trimmed, upper case
  // CallerName as game files and the index hold it: cut to the 25 characters of a name field.
  // Stored names are compared with this, so a caller with a long name still finds his games.
  std::string StoredCallerName() const;
  int ExpertMode = 0;

  GameTable table;

  // The section of the command that runs now, for the error report.
  int section = kSectionStartup;

  // Appends LogPrefix + ": " + `text` to MARVOLEN.LOG as one line. Control characters are
  // replaced by spaces, so nothing a caller typed can forge a line or reach a terminal.
  void WriteLog(std::string_view text);
  // The date as MM-DD-YYYY, and the time as hh:mm:ss, from the clock.
  std::string Date4();
  std::string Time();
  // Closes the visit's game file and starts a new Visit; the error trap's NotFoundFlag is reset
  // with it.
  void ResetVisit();

  // The index, for the command of `report_section`: every access sets RetryError to 70 first, so
  // another node's hold on the index is waited for through the trap's retries.
  // Loads MARVOLEN.NDX into `into`; a damaged index (a partial entry at its end) is read up to
  // its last whole entry and, when `log_damage`, logged for this load.
  // `dots`: the command has a progress line open ("Please wait while I update the scoreboard
  // ."), and each retry while another node holds the index adds one dot to it.
  void LoadIndex(int report_section, GameTable& into, bool log_damage = true, bool dots = false);
  // Takes the index lock (byte 0, exclusive) until the returned lock goes. Null only when the
  // lock file itself cannot be found.
  // Each retry adds a dot to the command's open progress line ("Saving your game information .").
  std::unique_ptr<FileLock> HoldIndex(int report_section);

  // Opens game `number` for `purpose` into `file`, with RetryError set to 70 first so that a game
  // another node holds is waited for through the trap's retries.
  // Each retry adds a dot to the open "Loading Game information ." line, so a caller sees that
  // the door waits.
  GameOpen OpenGame(int report_section, int number, GamePurpose purpose, GameFile& file);

  // One more dot on the open progress line.
  void ProgressDot() { door.ShowText("."); }
};

}  // namespace marvolen
