#include "lobby/begin_game.h"

#include <algorithm>
#include <memory>
#include <optional>

#include "common/dates.h"
#include "common/error_numbers.h"
#include "common/fields.h"
#include "common/game_file_name.h"
#include "lobby/game_access.h"
#include "lobby/league_lobby.h"
#include "session/computer_seats.h"
#include "session/game_messages.h"
#include "session/league_seats.h"

namespace marvolen {
namespace {

void ShowNoRoom(DoorContext& context) {
  DoorLibrary& door = context.door;
  door.ShowLine();
  door.ShowLine("Sorry...there is no more room for new games!  Please ask the Sysop to");
  door.ShowLine("run the Maintenance program.  Thanks!");
}

// True when the game file holds anything: it belongs to a game the index does not list, and must
// not be written over.
bool HoldsAGame(DoorContext& context, GameFile& file) {
  int64_t size = 0;
  context.trap.Run(kSectionBegin, [&]() -> Status {
    Result<int64_t> length = file.file().Size();
    if (!length) return length.status();
    size = *length;
    return Status::Ok();
  });
  return size > 0;
}

// The files of an earlier game at `number` that stayed behind when that game went (a history
// whose game a maintenance run, killed at the wrong moment, deleted or moved without it): set
// aside to a .LOST name before the new game is saved, so that it never stands beside the new
// game. Runs under the new game's lock. A file that cannot be set aside is logged; the begin goes
// on (the history reader does not take another game's file as this game's).
void SetAsideLeftSideFiles(DoorContext& context, int number) {
  for (const char* suffix : kGameSideFileSuffixes) {
    const std::string name = GameSideFileName(number, suffix);
    if (!context.files.Exists(name)) continue;
    const std::string lost = FreeLostName(context.files, name);
    Status moved = lost.empty() ? Status(Error{kFileAlreadyExists, name})
                                : context.files.RenameNoReplace(name, lost);
    if (moved) {
      context.WriteLog(name + " had no game file - kept as " + lost);
    } else {
      context.WriteLog(name + " had no game file and could not be set aside (error " +
                       std::to_string(moved.number()) + ")");
    }
  }
}

// What the begin found at a game number after the last index entry.
enum class Unlisted {
  kFree,     // no file, or an empty one left by a create that stopped: the number is free
  kAdopted,  // a game the index did not list: its entry is now written from the file
  kBusy,     // another node holds the file
};

// A game file at `number` that the index does not list (a begin cut off before its index entry,
// or a file put back by hand) is never written over: its entry is written from the file, as the
// maintenance run would index it, and the begin goes on at the next number. Runs under the index
// lock, so no other node is beginning a game meanwhile.
Unlisted AdoptUnlistedGame(DoorContext& context, int number) {
  const std::string name = GameFileName(number);
  if (!context.files.Exists(name)) return Unlisted::kFree;
  GameFile file;
  GameOpen open = context.OpenGame(kSectionBegin, number, GamePurpose::kView, file);
  if (open == GameOpen::kMissing) {
    context.trap.NotFoundFlag = 0;
    return Unlisted::kFree;
  }
  if (open == GameOpen::kBusy) return Unlisted::kBusy;
  std::string bytes;
  context.trap.Run(kSectionBegin, [&]() -> Status {
    Result<std::string> read = file.file().ReadAt(0, kGameRecordSize);
    if (!read) return read.status();
    bytes = std::move(read).value();
    return Status::Ok();
  });
  file.Close();
  if (bytes.empty()) return Unlisted::kFree;

  // A file too short for a record keeps the empty game's entry, as the maintenance run gives it.
  IndexEntry entry{kEmptySeat, kEmptySeat, kWaitingCode, "0", 2};
  if (number != 1) entry.DrawnSide = static_cast<int16_t>(1 + context.random.NextBelow(2));
  Result<GameRecord> game = UnpackRecordFields(bytes);
  if (game) entry = EntryFromRecord(*game, entry);
  context.table.entry(number) = entry;
  context.table.count = number;
  context.state.RetryError = kPermissionDenied;
  context.trap.Run(kSectionBegin,
                   [&] { return WriteIndexEntry(context.files, context.table, number); });
  context.WriteLog("Game file " + name + " was missing from the index - its entry was written " +
                   "from the file");
  return Unlisted::kAdopted;
}

// The game file this begin made, or found empty: removed again (still under the game's lock)
// unless its record is saved, also when an error report ends the call, so no empty or torn file
// is left behind for the maintenance run to stop at as damaged.
class UnsavedGameFile {
 public:
  UnsavedGameFile(FileSystem& files, std::string name) : files_(files), name_(std::move(name)) {}
  UnsavedGameFile(const UnsavedGameFile&) = delete;
  UnsavedGameFile& operator=(const UnsavedGameFile&) = delete;
  ~UnsavedGameFile() {
    if (armed_) (void)files_.Remove(name_);
  }
  void Arm() { armed_ = true; }
  void Keep() { armed_ = false; }

 private:
  FileSystem& files_;
  std::string name_;
  bool armed_ = false;
};

// With [computer] stored_games: whether the caller takes the computer as his opponent.
bool AgainstTheComputer(DoorContext& context) {
  if (!context.extensions.computer.stored_games) return false;
  DoorLibrary& door = context.door;
  door.ShowLine();
  door.ShowPrompt(kCyan, "Play it against the computer (y/N) ? ");
  door.ReadLine();
  std::string answer = context.state.Reply.substr(0, 1);
  DoorLibrary::UpperCase(answer);
  return answer == "Y";
}

// The computer in the second seat, at [computer] level: the game is in play at once, the caller
// (player 1, WHITE) to move, as after a join.
void SeatTheComputer(DoorContext& context) {
  const ComputerSettings& computer = context.extensions.computer;
  GameRecord& game = context.game;
  context.Computer = ComputerSeat{kPlayer2Side, computer.level, computer.name};
  game.Player2Name = computer.name;
  game.Turn = kTurnPlayer1;
  context.door.GetTime();
  game.LastMoveTime = LastMoveText(context.clock.Now().date, context.state.TimeText);
}

// The caller's new game, in the record, with the words that say so.
void StartCallersGame(DoorContext& context) {
  DoorLibrary& door = context.door;
  ResetGameRecord(context.game);
  SetInitialPosition(context.game);
  context.game.Player1Name = context.CallerName;
  context.Computer.reset();
  if (AgainstTheComputer(context)) SeatTheComputer(context);

  door.ShowLine();
  if (context.Computer) {
    door.ShowLine(kCyan, "Your name has been added.  You play " +
                             ComputerLabel(*context.Computer, kLeagueLabelWidth) +
                             " and move first.");
  } else {
    door.ShowLine(kCyan, "Your name has been added.  Now wait for another user to join your game.");
  }
  door.ShowLine();
  door.WaitKey();
  door.ShowLine();
  door.ShowText("Saving your game information .");
}

// The first number after the index's last entry that no game holds, the unlisted games found on
// the way adopted; none when another node holds one of them or no number is left, the index lock
// given up and the caller told.
std::optional<int> FreeGameNumber(DoorContext& context, std::unique_ptr<FileLock>& index_lock) {
  int number = context.table.count + 1;
  int max_games = std::clamp(context.config.MaxGames, 0, kMaxGameNumber);
  for (; number <= max_games; ++number) {
    Unlisted found = AdoptUnlistedGame(context, number);
    if (found == Unlisted::kFree) break;
    if (found == Unlisted::kBusy) {
      index_lock.reset();
      ShowGameBusy(context);
      return std::nullopt;
    }
  }
  if (max_games < number) {
    index_lock.reset();
    ShowNoRoom(context);
    context.WriteLog("No room left for a new Game - Run MVKILL!");
    context.door.WaitKey();
    context.table.count = max_games;
    return std::nullopt;
  }
  return number;
}

// The index entry of the caller's new game at `number`: the first game always draws side 2.
IndexEntry NewGameEntry(DoorContext& context, int number) {
  IndexEntry entry;
  entry.PlayerOne = context.CallerName;
  entry.PlayerTwo = context.Computer ? context.Computer->name : std::string(kEmptySeat);
  entry.NextCode = context.Computer ? kPlayer1ToMoveCode : kWaitingCode;
  entry.MoveText = "0";
  entry.DrawnSide = static_cast<int16_t>(number == 1 ? 2 : 1 + context.random.NextBelow(2));
  return entry;
}

// Creates game file `number` and saves the new record in it, its name durable; false when it
// could not be (the caller told, or the error trap's report shown), and then no file of this
// begin's is left. Runs under the index lock, which it gives up before it tells the caller.
bool SaveNewGame(DoorContext& context, int number, std::unique_ptr<FileLock>& index_lock) {
  // Under the index lock no other begin can make this number's file, so a file missing now and
  // present after the open is this call's own.
  const bool existed = context.files.Exists(GameFileName(number));
  GameFile file;
  GameOpen open = context.OpenGame(kSectionBegin, number, GamePurpose::kCreate, file);
  if (open != GameOpen::kOpen) {
    index_lock.reset();
    if (open == GameOpen::kBusy) {
      ShowGameBusy(context);
    } else {
      ShowGameMissing(context);
    }
    return false;
  }
  UnsavedGameFile unsaved(context.files, GameFileName(number));  // goes before `file` closes
  if (!existed) unsaved.Arm();
  if (HoldsAGame(context, file)) {
    // Filled between the look above and this open (by hand: the index lock keeps every begin
    // out): never written over.
    unsaved.Keep();
    file.Close();
    index_lock.reset();
    ShowNoRoom(context);
    context.WriteLog("Game file " + GameFileName(number) + " exists but the index lists " +
                     std::to_string(number - 1) + " games - Run MVKILL!");
    context.door.WaitKey();
    return false;
  }
  unsaved.Arm();
  SetAsideLeftSideFiles(context, number);
  // The seat file stands before its record, so the record never names the computer's seat
  // without it.
  if (context.Computer) {
    Status seated = context.trap.Run(
        kSectionBegin, [&] { return SaveComputerSeat(context.files, number, *context.Computer); });
    if (!seated) return false;
  }
  Status saved =
      context.trap.Run(kSectionBegin, [&] { return SaveGameRecord(file, context.game); });
  if (!saved) return false;  // the unsaved file goes before the game's lock
  // The new file's name is made durable before the index lists it, so an entry never outlives
  // its game across a power cut; also the name of an empty file found here, which a begin that
  // was cut off may have made moments ago.
  Status named = context.trap.Run(kSectionBegin, [&] { return context.files.SyncDirectory(); });
  if (!named) return false;
  unsaved.Keep();
  file.Close();
  return true;
}

}  // namespace

Next BeginGameCommand(DoorContext& context) {
  StartCallersGame(context);
  std::unique_ptr<FileLock> index_lock = context.HoldIndex(kSectionBegin);
  if (index_lock == nullptr) {
    ShowGameMissing(context);
    return Next::kMenu;
  }
  context.LoadIndex(kSectionBegin, context.table);
  context.WriteLog("Caller just started a new Game");
  std::optional<int> number = FreeGameNumber(context, index_lock);
  if (!number) return Next::kMenu;

  IndexEntry entry = NewGameEntry(context, *number);
  context.GameNumber = *number;
  if (!SaveNewGame(context, *number, index_lock)) return Next::kMenu;

  context.table.entry(*number) = entry;
  context.table.count = *number;
  context.state.RetryError = kPermissionDenied;
  context.trap.Run(kSectionBegin,
                   [&] { return WriteIndexEntry(context.files, context.table, *number); });
  if (context.Computer) {
    context.WriteLog("Game " + GameNumberText(*number) + " is played against the computer at " +
                     "level " + std::to_string(context.Computer->level));
    return Next::kMenu;
  }
  OfferToLeague(context, *number);
  return Next::kMenu;
}

}  // namespace marvolen
