#include "lobby/begin_game.h"

#include <algorithm>
#include <memory>

#include "common/error_numbers.h"
#include "common/game_file_name.h"
#include "lobby/game_access.h"
#include "play/game_messages.h"

namespace marvolen {
namespace {

void ShowNoRoom(DoorContext& context) {
  DoorLibrary& door = context.door;
  door.ShowLine();
  door.ShowLine("Sorry...there is no more room for new games!  Please ask the Sysop to");
  door.ShowLine("run the Maintenance program.  Thanks!");
}

// True when the game file holds anything: it belongs to a game the index does not list (a begin
// that stopped before its index write, or a file put back by hand), and must not be written over.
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

}  // namespace

Next BeginGameCommand(DoorContext& context) {
  DoorLibrary& door = context.door;
  ResetGameRecord(context.game);
  SetInitialPosition(context.game);
  context.game.Player1Name = context.CallerName;

  door.ShowLine();
  door.ShowLine(6, "Your name has been added.  Now wait for another user to join your game.");
  door.ShowLine();
  door.WaitKey();
  door.ShowLine();
  door.ShowText("Saving your game information .");

  std::unique_ptr<FileLock> index_lock = context.HoldIndex(kSectionBegin);
  if (index_lock == nullptr) {
    ShowGameMissing(context);
    return Next::kMenu;
  }
  context.LoadIndex(kSectionBegin, context.table);
  int number = context.table.count + 1;
  context.WriteLog("Caller just started a new Game");

  int max_games = std::clamp(context.config.MaxGames, 0, kMaxGameNumber);
  if (max_games < number) {
    index_lock.reset();
    ShowNoRoom(context);
    context.WriteLog("No room left for a new Game - Run MVKILL!");
    door.WaitKey();
    context.table.count = max_games;
    return Next::kMenu;
  }

  IndexEntry entry;
  entry.PlayerOne = context.CallerName;
  entry.PlayerTwo = "**";
  entry.NextCode = "---";
  entry.MoveText = "0";
  entry.DrawnSide = static_cast<int16_t>(number == 1 ? 2 : 1 + context.random.NextBelow(2));
  context.GameNumber = number;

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
    return Next::kMenu;
  }
  UnsavedGameFile unsaved(context.files, GameFileName(number));  // goes before `file` closes
  if (!existed) unsaved.Arm();
  if (HoldsAGame(context, file)) {
    unsaved.Keep();
    file.Close();
    index_lock.reset();
    ShowNoRoom(context);
    context.WriteLog("Game file " + GameFileName(number) + " exists but the index lists " +
                     std::to_string(number - 1) + " games - Run MVKILL!");
    door.WaitKey();
    return Next::kMenu;
  }
  unsaved.Arm();
  Status saved =
      context.trap.Run(kSectionBegin, [&] { return SaveGameRecord(file, context.game); });
  if (!saved) return Next::kMenu;  // the unsaved file goes before the game's lock
  // The new file's name is made durable before the index lists it, so an entry never outlives
  // its game across a power cut.
  if (!existed) {
    Status named = context.trap.Run(kSectionBegin, [&] { return context.files.SyncDirectory(); });
    if (!named) return Next::kMenu;
  }
  unsaved.Keep();
  file.Close();

  context.table.entry(number) = entry;
  context.table.count = number;
  context.state.RetryError = kPermissionDenied;
  context.trap.Run(kSectionBegin,
                   [&] { return WriteIndexEntry(context.files, context.table, number); });
  return Next::kMenu;
}

}  // namespace marvolen
