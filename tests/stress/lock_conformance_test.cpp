// Lock conformance: a holder process and a contender process on one game directory, through the
// real OpenGameFile and TryLock. Granted or refused as DOS share modes would have it: a game open
// for play or being created is deny-all, a view is deny-write (views share), the maintenance run
// holds every byte. A holder killed with SIGKILL leaves nothing held; a program the holder starts
// inherits none of its locks.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <iostream>
#include <string>

#include "common/game_file_name.h"
#include "game/game_record.h"
#include "tests/support/temp_dir.h"

namespace marvolen {
namespace {

using testing::TempDir;

enum class Access { kPlay, kView, kCreate, kMaintenance, kIndex };
constexpr Access kAccesses[] = {Access::kPlay, Access::kView, Access::kCreate, Access::kMaintenance,
                                Access::kIndex};

const char* NameOf(Access access) {
  switch (access) {
    case Access::kPlay: return "play";
    case Access::kView: return "view";
    case Access::kCreate: return "create";
    case Access::kMaintenance: return "maintenance";
    case Access::kIndex: return "index write";
  }
  return "";
}

// What `access` holds on game `number`: its game file open with its purpose's lock, every byte
// for maintenance, byte 0 for the index writer.
struct Held {
  GameFile game;
  std::unique_ptr<FileLock> lock;
};

Status Take(FileSystem& files, Access access, int number, Held& held) {
  switch (access) {
    case Access::kPlay:
    case Access::kView:
    case Access::kCreate: {
      GamePurpose purpose = access == Access::kPlay   ? GamePurpose::kPlay
                            : access == Access::kView ? GamePurpose::kView
                                                      : GamePurpose::kCreate;
      Result<GameFile> file = OpenGameFile(files, number, purpose);
      if (!file) return file.status();
      held.game = std::move(file).value();
      return Status::Ok();
    }
    case Access::kMaintenance:
    case Access::kIndex: {
      Result<std::unique_ptr<FileLock>> lock =
          access == Access::kMaintenance ? files.TryLock(0, kAllLockBytes, LockKind::kExclusive)
                                         : files.TryLock(kIndexLockByte, 1, LockKind::kExclusive);
      if (!lock) return lock.status();
      held.lock = std::move(lock).value();
      return Status::Ok();
    }
  }
  return Status::Ok();
}

// A holder process: takes `access` on game 3, says so, and keeps it until told to go (or
// killed). With `start_program` it first starts `sleep` (which outlives it); with
// `leak_descriptors` its descriptors are made inheritable first, as they would be without
// close-on-exec.
class Holder {
 public:
  Holder(const std::string& dir, Access access, bool start_program = false,
         bool leak_descriptors = false) {
    int ready[2];
    int go[2];
    if (::pipe2(ready, O_CLOEXEC) != 0 || ::pipe2(go, O_CLOEXEC) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(ready[0]);
      ::close(go[1]);
      std::unique_ptr<FileSystem> files = MakePosixFileSystem(dir);
      Held held;
      char answer = Take(*files, access, 3, held) ? 'y' : 'n';
      if (start_program) {
        if (leak_descriptors) {
          for (int fd = 3; fd < 256; ++fd) ::fcntl(fd, F_SETFD, 0);
        }
        // The end of this pipe closes when the exec is done: until then the new process is
        // still a copy of the holder, with the holder's descriptors.
        int exec_done[2];
        if (::pipe2(exec_done, O_CLOEXEC) != 0) ::_exit(1);
        pid_t program = ::fork();
        if (program == 0) {
          ::execlp("sleep", "sleep", "30", static_cast<char*>(nullptr));
          ::_exit(127);
        }
        ::close(exec_done[1]);
        char byte;
        while (::read(exec_done[0], &byte, 1) > 0) {
        }
        if (::write(ready[1], &program, sizeof program) < 0) ::_exit(1);
      }
      if (::write(ready[1], &answer, 1) != 1) ::_exit(1);
      char ignored;
      while (::read(go[0], &ignored, 1) > 0) {
      }
      ::_exit(0);
    }
    ::close(ready[1]);
    ::close(go[0]);
    go_ = go[1];
    if (start_program && ::read(ready[0], &program_, sizeof program_) != sizeof program_) {
      program_ = -1;
    }
    char answer = 'n';
    if (::read(ready[0], &answer, 1) == 1) holding_ = answer == 'y';
    ::close(ready[0]);
  }
  ~Holder() {
    if (go_ >= 0) ::close(go_);
    if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
    if (program_ > 0) {
      ::kill(program_, SIGKILL);
      ::waitpid(program_, nullptr, 0);
    }
  }
  bool holding() const { return holding_; }
  void KillHard() {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
  bool ProgramRunning() const { return program_ > 0 && ::kill(program_, 0) == 0; }

 private:
  pid_t pid_ = -1;
  pid_t program_ = -1;
  int go_ = -1;
  bool holding_ = false;
};

// In a process of its own: is `access` on game 3 granted? With `skip_lock` the contender opens
// the game file without asking for any lock, as a build without locks would.
bool Granted(const std::string& dir, Access access, bool skip_lock = false) {
  pid_t pid = ::fork();
  if (pid == 0) {
    std::unique_ptr<FileSystem> files = MakePosixFileSystem(dir);
    if (skip_lock) ::_exit(files->Open(GameFileName(3), OpenMode::kRead) ? 0 : 1);
    Held held;
    Status taken = Take(*files, access, 3, held);
    ::_exit(taken ? 0 : taken.number() == 70 ? 1 : 2);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 2) << "unexpected error";
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// DOS share modes: only two views share; an index write and a game's lock are different bytes.
bool ShouldGrant(Access holder, Access contender) {
  if (holder == Access::kView && contender == Access::kView) return true;
  bool holder_game = holder != Access::kMaintenance && holder != Access::kIndex;
  bool contender_game = contender != Access::kMaintenance && contender != Access::kIndex;
  if (holder == Access::kIndex && contender_game) return true;
  if (contender == Access::kIndex && holder_game) return true;
  return false;
}

void WriteGame(const TempDir& dir) {
  GameRecord game;
  ResetGameRecord(game);
  SetInitialPosition(game);
  dir.Write(GameFileName(3), PackGameRecord(game));
}

// The table of holder x contender; returns the number of cells that differ from DOS.
int CheckTable(bool skip_lock, bool print) {
  TempDir dir;
  WriteGame(dir);
  int wrong = 0;
  int cells = 0;
  for (Access holder : kAccesses) {
    Holder held(dir.path(), holder);
    EXPECT_TRUE(held.holding()) << NameOf(holder);
    std::string row = std::string("  ") + NameOf(holder) + ":";
    for (Access contender : kAccesses) {
      SCOPED_TRACE(std::string(NameOf(holder)) + " held, " + NameOf(contender) + " wanted");
      bool granted = Granted(dir.path(), contender, skip_lock);
      ++cells;
      if (granted != ShouldGrant(holder, contender)) ++wrong;
      row += std::string(" ") + NameOf(contender) + (granted ? "=granted" : "=refused");
    }
    if (print) std::cout << row << "\n";
  }
  if (print) {
    std::cout << "lock conformance: " << cells - wrong << " of " << cells
              << " holder x contender cells as DOS share modes\n";
  }
  return wrong;
}

TEST(LockConformance, HolderByContenderAsDosShareModes) { EXPECT_EQ(CheckTable(false, true), 0); }

TEST(LockConformance, NegativeControlAContenderSkippingTheLockIsCaught) {
  int wrong = CheckTable(true, false);
  std::cout << "lock conformance without locks: " << wrong << " cells wrong\n";
  EXPECT_GT(wrong, 0);
}

TEST(LockConformance, AKilledHolderFreesItsLock) {
  TempDir dir;
  WriteGame(dir);
  int freed = 0;
  for (Access holder : kAccesses) {
    SCOPED_TRACE(NameOf(holder));
    Holder held(dir.path(), holder);
    ASSERT_TRUE(held.holding());
    // Negative control: while the holder lives, a play open is refused.
    EXPECT_FALSE(Granted(dir.path(), Access::kPlay) && holder != Access::kIndex);
    held.KillHard();
    bool granted = Granted(dir.path(), Access::kMaintenance);
    EXPECT_TRUE(granted);
    freed += granted ? 1 : 0;
  }
  std::cout << "killed holders whose locks were free at once: " << freed << " of 5\n";
}

TEST(LockConformance, AProgramStartedByTheHolderHoldsNothing) {
  TempDir dir;
  WriteGame(dir);
  {
    Holder held(dir.path(), Access::kPlay, true);
    ASSERT_TRUE(held.holding());
    held.KillHard();
    EXPECT_TRUE(held.ProgramRunning());
    bool granted = Granted(dir.path(), Access::kPlay);
    std::cout << "lock of a killed holder whose child lives on: "
              << (granted ? "free" : "still held") << "\n";
    EXPECT_TRUE(granted);
  }
  // Negative control: with its descriptors inheritable, the child keeps the lock alive.
  Holder leaking(dir.path(), Access::kPlay, true, true);
  ASSERT_TRUE(leaking.holding());
  leaking.KillHard();
  EXPECT_TRUE(leaking.ProgramRunning());
  EXPECT_FALSE(Granted(dir.path(), Access::kPlay));
}

}  // namespace
}  // namespace marvolen
