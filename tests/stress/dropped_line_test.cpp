// Dropped lines: the real door, its line dropped at every prompt of the commands that change
// games (end of input, SIGHUP, SIGTERM). The process ends within 2 seconds, another process can
// take every lock at once, and no file has changed: what was not yet saved is not saved.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <iostream>
#include <string>

#include "tests/support/door_process.h"
#include "tests/support/lobby_files.h"
#include "tests/support/stress_node.h"
#include "tests/support/temp_dir.h"

namespace marvolen {
namespace {

using testing::TempDir;

// Only the games and the index enter the comparison in Snapshot; this configuration file is
// written once and not checked afterwards.
constexpr const char* kConfig =
    "DEFAULT\r\nThe Drop BBS\r\nDrop\r\nSysop\r\nDEFAULT\r\n100\r\nMVBULL.ASC\r\nNULL\r\n";

// Game 1 is JOHN DOE's turn, so the M scripts can play in it, and its waiting message brings up
// the reply prompt that they answer with n. Game 2 has only JANE ROE in it, which gives J a game
// to offer.
void WriteSetup(const TempDir& dir) {
  dir.Write("MARVOLEN.CFG", kConfig);
  GameRecord game = testing::GameInPlay("JOHN DOE", "JANE ROE");
  game.Player2Message = "Your move, John.";
  testing::WriteGame(dir, 1, game);
  testing::WriteGame(dir, 2, testing::NewGame("JANE ROE"));
  dir.Write(kIndexFileName, PackIndexEntry(IndexEntry{"JOHN DOE", "JANE ROE", "PL1", "0", 2}) +
                                PackIndexEntry(IndexEntry{"JANE ROE", "**", "---", "0", 1}));
}

// One place to drop the line: DropAt types `keys`, then waits until `shown` has appeared `times`
// times.
struct Prompt {
  const char* what;
  const char* keys;  // after the banner and status keys
  const char* shown;
  int times;
};

// A count of 2 is needed where the same prompt comes back: "Select an Option:" is shown once
// before F2-E3 and again after it, so waiting for the first would drop the line before the move
// was taken. That script stops short of the further Enter that saves the move.
constexpr Prompt kPrompts[] = {
    {"command prompt", "", "Command? ", 1},
    {"begin: key wait", "B\r", "Now wait for another user", 1},
    {"join: which game", "J\r", "Join Game [ 2 ] against (JANE ROE)", 1},
    {"join: key wait", "J\rY\r", "to make", 1},
    {"move: which game", "M\r", "Make a move in which game", 1},
    {"move: reply to the message", "M\r1\r", "Would you like to reply", 1},
    {"move: options", "M\r1\rn\r", "Select an Option:", 1},
    {"move: options after a move", "M\r1\rn\rF2-E3\r", "Select an Option:", 2},
    {"move: re-enter a move", "M\r1\rn\rH0-G1\r", "Re-enter Move ? ", 1},
    {"move: a message", "M\r1\rn\rL\r", "Private one-line message", 1},
    {"move: give up?", "M\r1\rn\rG\r", "Are you sure", 1},
};

enum class Drop { kEndOfInput, kHangUp, kTerminate };
constexpr Drop kDrops[] = {Drop::kEndOfInput, Drop::kHangUp, Drop::kTerminate};
const char* NameOf(Drop drop) {
  return drop == Drop::kEndOfInput ? "end of input" : drop == Drop::kHangUp ? "SIGHUP" : "SIGTERM";
}

// `seconds` runs from the moment of the drop until Finish returns, so the door's start and the
// typing are not counted.
struct Result1 {
  bool reached = false;
  double seconds = 0;
  bool locks_free = false;
  bool files_kept = false;
};

// MARVOLEN.003 is not in the setup and reads as "missing"; it is listed so that a game file left
// by a begin shows up as a difference.
std::string Snapshot(const TempDir& dir) {
  std::unique_ptr<FileSystem> files = MakePosixFileSystem(dir.path());
  std::string all;
  for (const char* name : {"MARVOLEN.001", "MARVOLEN.002", "MARVOLEN.003", "MARVOLEN.NDX"}) {
    Result<std::string> bytes = files->ReadFile(name);
    all += std::string(name) + "=" + (bytes ? *bytes : std::string("missing")) + ";";
  }
  return all;
}

// Each call has a directory and a door of its own, so no case sees what another left.
Result1 DropAt(const Prompt& prompt, Drop drop, bool hold_to_check) {
  TempDir dir;
  WriteSetup(dir);
  const std::string before = Snapshot(dir);
  testing::DoorProcess door(dir.path(), "JOHN DOE", 1);
  door.Type(std::string("\r\r") + prompt.keys);
  Result1 result;
  result.reached = door.WaitFor(prompt.shown, prompt.times, std::chrono::seconds(10));
  auto start = std::chrono::steady_clock::now();
  // For kEndOfInput neither signal is sent, and Finish alone ends the session.
  if (drop == Drop::kHangUp) ::kill(door.pid(), SIGHUP);
  if (drop == Drop::kTerminate) ::kill(door.pid(), SIGTERM);
  door.Finish();
  result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::unique_ptr<FileSystem> files = MakePosixFileSystem(dir.path());
  {
    // Negative control: a lock this test holds is seen as held by a second file system.
    std::unique_ptr<FileLock> held;
    // If this lock can't be taken, `held` stays null and locks_free comes out true, which fails
    // the negative control instead of passing it unnoticed.
    if (hold_to_check) {
      Result<std::unique_ptr<FileLock>> mine = files->TryLock(1, 1, LockKind::kExclusive);
      if (mine) held = std::move(mine).value();
    }
    std::unique_ptr<FileSystem> other = MakePosixFileSystem(dir.path());
    result.locks_free = other->TryLock(0, kAllLockBytes, LockKind::kExclusive).ok();
  }
  result.files_kept = Snapshot(dir) == before;
  return result;
}

// Eleven prompts and three ways make 33 cases. The checks are EXPECTs, so one bad case doesn't
// stop the rest or the summary line.
TEST(DroppedLine, EveryPromptEveryWayEndsFastFreeAndUnchanged) {
  int cases = 0;
  int good = 0;
  double slowest = 0;
  for (const Prompt& prompt : kPrompts) {
    for (Drop drop : kDrops) {
      SCOPED_TRACE(std::string(prompt.what) + ", " + NameOf(drop));
      Result1 result = DropAt(prompt, drop, false);
      EXPECT_TRUE(result.reached);
      EXPECT_LT(result.seconds, 2.0);
      EXPECT_TRUE(result.locks_free);
      EXPECT_TRUE(result.files_kept);
      ++cases;
      if (result.reached && result.seconds < 2.0 && result.locks_free && result.files_kept) ++good;
      if (result.seconds > slowest) slowest = result.seconds;
    }
  }
  std::cout << "dropped lines: " << good << " of " << cases
            << " (prompt x way) ended within 2 s with every lock free and no file changed; "
            << "slowest " << slowest << " s\n";
}

TEST(DroppedLine, NegativeControlAHeldLockAndAChangedFileAreSeen) {
  Result1 held = DropAt(kPrompts[0], Drop::kEndOfInput, true);
  EXPECT_FALSE(held.locks_free);
  // A call that does save (a move and Enter) is seen as a changed file.
  TempDir dir;
  WriteSetup(dir);
  const std::string before = Snapshot(dir);
  testing::DoorProcess door(dir.path(), "JOHN DOE", 1);
  // The last Enter is what the "options after a move" script lacks. The second "Command? " shows
  // that the door is back at its menu before Finish is called.
  door.Type("\r\rM\r1\rn\rF2-E3\r\r");
  EXPECT_TRUE(door.WaitFor("Command? ", 2, std::chrono::seconds(10)));
  door.Finish();
  EXPECT_NE(Snapshot(dir), before);
}

}  // namespace
}  // namespace marvolen
