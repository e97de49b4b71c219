// bench_save DIR SAVES: the make-a-move command's save (the game record and its index entry, as
// the door writes them when a caller leaves a changed game) SAVES times in DIR, once as the door
// does it, with its syncs, and once with every sync skipped (the save as it was before saves were
// made durable). Prints: syncs per save, then the median microseconds of one save with the
// syncs and without, tab-separated.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "game/game_index.h"
#include "game/game_record.h"
#include "platform/clock.h"
#include "platform/doorkit/scripted_door.h"
#include "platform/files.h"
#include "play/make_move_steps.h"
#include "session/door_context.h"
#include "session/error_trap.h"
#include "tests/support/forwarding_files.h"

namespace marvolen {
namespace {

// Passes every call on, counting the syncs; with `skip` the syncs are not made.
class SyncSwitch final : public testing::ForwardingFileSystem {
 public:
  // Wraps the file system both timings share. The base keeps it to forward calls; skip_ is read at
  // each sync, here and in the files this object opens.
  SyncSwitch(FileSystem& real, bool skip) : ForwardingFileSystem(real), skip_(skip) {}
  int syncs = 0;

  // Returns a failed open unchanged, and otherwise wraps the opened file in a File. Without the
  // wrapper, a Sync on the file itself would go straight to the real file, neither counted nor
  // skippable.
  Result<std::unique_ptr<RandomFile>> Open(const std::string& path, OpenMode mode) override {
    Result<std::unique_ptr<RandomFile>> file = ForwardingFileSystem::Open(path, mode);
    if (!file) return file;
    return std::unique_ptr<RandomFile>(new File(*this, std::move(file).value()));
  }
  // Counts the sync in both modes. With skip_ the bytes are still written through the plain
  // Append, so the two timings do the same writing and differ only in the syncs.
  Status AppendDurably(const std::string& path, std::string_view bytes) override {
    ++syncs;
    return skip_ ? Append(path, bytes) : ForwardingFileSystem::AppendDurably(path, bytes);
  }
  Status SyncDirectory() override {
    ++syncs;
    return skip_ ? Status::Ok() : ForwardingFileSystem::SyncDirectory();
  }

 private:
  class File final : public RandomFile {
   public:
    // Takes over the real file but only refers to the SyncSwitch, which must therefore outlive
    // every file opened through it.
    File(SyncSwitch& files, std::unique_ptr<RandomFile> real)
        : files_(files), real_(std::move(real)) {}
    Result<std::string> ReadAt(int64_t offset, std::size_t length) override {
      return real_->ReadAt(offset, length);
    }
    Status WriteAt(int64_t offset, std::string_view bytes) override {
      return real_->WriteAt(offset, bytes);
    }
    Result<int64_t> Size() override { return real_->Size(); }
    // Adds to the counter of the owning SyncSwitch, so syncs of files, appends and directories end
    // up in one total.
    Status Sync() override {
      ++files_.syncs;
      return files_.skip_ ? Status::Ok() : real_->Sync();
    }

   private:
    SyncSwitch& files_;
    std::unique_ptr<RandomFile> real_;
  };
  bool skip_;
};

struct Timing {
  // TimeSaves puts the total of all its saves here; Run divides it by the number of saves when
  // printing.
  int syncs_per_save = 0;
  double median_us = 0;
};

// Plays one caller leaving a changed game over and over. The virtual clock and the fixed seed give
// both timings the same setup, while the measured times come from steady_clock.
Timing TimeSaves(FileSystem& real, bool skip, int saves) {
  SyncSwitch files(real, skip);
  VirtualClock clock(DateTime{Date{12, 20, 2026}, TimeOfDay{10, 0, 0}});
  SeededRandom random(1);
  SessionState state;
  ScriptedDoor door(state, clock, ScriptedCaller{"BENCH", "CALLER", "Node 1", 60, 0});
  std::ostringstream console;
  ErrorTrap trap(state, console);
  trap.Attach(door);
  DoorConfig config;
  config.MaxGames = 100;
  DoorContext context(door, trap, files, clock, random, config);
  context.CallerName = "BENCH CALLER";
  context.section = kSectionMakeMove;
  context.GameNumber = 1;
  context.LoadIndex(kSectionMakeMove, context.table);

  std::vector<double> times;
  for (int i = 0; i < saves; ++i) {
    // Each round opens the game and loads its record again before the clock starts, so only
    // LeaveGame is measured. A failure here ends the program without printing figures.
    if (context.OpenGame(kSectionMakeMove, 1, GamePurpose::kPlay, context.game_file) !=
        GameOpen::kOpen) {
      std::exit(1);
    }
    Result<GameRecord> game = LoadGameRecord(context.game_file);
    if (!game) std::exit(1);
    context.game = *game;
    // Must be taken before the edits below, as it holds the game's state from when the visit
    // began.
    const VisitStart start{context.game.GameOver, context.game.MoveCount};
    // Each round changes the count, and the remainder keeps it between 0 and 899, well inside
    // int16_t: 899 is followed by 0.
    context.game.MoveCount = static_cast<int16_t>((context.game.MoveCount + 1) % 900);
    context.game.Turn = static_cast<int16_t>(context.game.Turn == kTurnPlayer1 ? 2 : 1);
    context.CallerSide = kPlayer1Side;
    context.GameChanged = 1;
    auto begun = std::chrono::steady_clock::now();
    LeaveGame(context, start);
    auto ended = std::chrono::steady_clock::now();
    times.push_back(std::chrono::duration<double, std::micro>(ended - begun).count());
  }
  std::sort(times.begin(), times.end());
  // Picks the middle of the sorted times; for an even number it is the upper of the two, so 4
  // saves give the third smallest.
  return Timing{files.syncs, times[times.size() / 2]};
}

// Sets up game 1 and an index whose entry 1 carries the same players and turn, then times both
// modes on these same files.
int Run(const std::string& dir, int saves) {
  std::unique_ptr<FileSystem> files = MakePosixFileSystem(dir);
  GameRecord game;
  SetInitialPosition(game);
  game.Player1Name = "BENCH CALLER";
  game.Player2Name = "OTHER PLAYER";
  game.Turn = kTurnPlayer1;
  game.LastMoveTime = "12-20-26 10:00:00";
  Result<GameFile> file = OpenGameFile(*files, 1, GamePurpose::kCreate);
  if (!file || !SaveGameRecord(*file, game)) return 1;
  file->Close();
  GameTable table;
  table.entry(1) = IndexEntry{game.Player1Name, game.Player2Name, kPlayer1ToMoveCode, " 0", 1};
  table.count = 1;
  if (!ReplaceGameIndex(*files, table)) return 1;

  Timing synced = TimeSaves(*files, false, saves);
  Timing skipped = TimeSaves(*files, true, saves);
  // Integer division drops any remainder: 507 syncs over 100 saves print as 5.
  std::printf("%d\t%.1f\t%.1f\n", synced.syncs_per_save / saves, synced.median_us,
              skipped.median_us);
  return 0;
}

}  // namespace
}  // namespace marvolen

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: bench_save DIR SAVES\n");
    return 64;
  }
  return marvolen::Run(argv[1], std::atoi(argv[2]));
}
