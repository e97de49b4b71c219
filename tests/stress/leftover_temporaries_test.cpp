// Leftover temporary files: the real door killed with -9 while Q writes the bulletins, and the
// real mvkill killed while it writes them, each leave a partial "MVBULL.ASC.tmp<PID>.<N>" (with
// a large scoreboard, tens of MiB). The next Q, and the next mvkill run, remove them, and also a
// partial index "MARVOLEN.NDX.tmp<PID>.<N>" of a killed run; two doors that quit at once both
// write whole bulletins, neither taking the other's temporary file. The league's temporary files
// of ended writers go with the next run too.
//
// The kill comes the moment the temporary file appears (inotify), so it always lands mid-write.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/door_process.h"
#include "tests/support/lobby_files.h"
#include "tests/support/temp_dir.h"

namespace marvolen {
namespace {

using testing::TempDir;

constexpr const char* kConfig =
    "DEFAULT\r\nThe Tidy BBS\r\nTidy\r\nSysop\r\nDEFAULT\r\n10\r\nMVBULL.ASC\r\nMVBULL.ANS\r\n";

// Tells when a file whose name starts with a prefix is created in a directory.
class CreationWatch {
 public:
  explicit CreationWatch(const std::string& directory)
      : fd_(::inotify_init1(IN_CLOEXEC | IN_NONBLOCK)) {
    ::inotify_add_watch(fd_, directory.c_str(), IN_CREATE);
  }
  ~CreationWatch() { ::close(fd_); }
  // Waits at most 20 s for a new file named `prefix`...
  bool WaitFor(const std::string& prefix) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (;;) {
      alignas(inotify_event) char buffer[4096];
      ssize_t n = ::read(fd_, buffer, sizeof buffer);
      for (ssize_t at = 0; at < n;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        if (event->len > 0 && std::string(event->name).rfind(prefix, 0) == 0) return true;
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      pollfd ready{fd_, POLLIN, 0};
      if (left.count() <= 0 || ::poll(&ready, 1, static_cast<int>(left.count())) != 1) {
        return false;
      }
    }
  }

 private:
  int fd_;
};

std::vector<std::string> Temporaries(const TempDir& dir) {
  std::vector<std::string> found;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    std::string name = entry.path().filename().string();
    if (name.find(".tmp") != std::string::npos) found.push_back(name);
  }
  return found;
}

std::string Joined(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += name + " ";
  return text;
}

// A process id that has ended.
pid_t EndedProcess() {
  pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ::waitpid(child, nullptr, 0);
  return child;
}

void WriteSetup(const TempDir& dir) {
  dir.Write("MARVOLEN.CFG", kConfig);
  dir.Write(kIndexFileName, PackIndexEntry(IndexEntry{"JOHN DOE", "JANE ROE", "PL1", "0", 2}));
  // Dated today: the runs below must find it in play, whatever the real date.
  testing::WriteGame(dir, 1, testing::GameInPlayToday("JOHN DOE", "JANE ROE"));
  // About 20 MB: each bulletin takes a while to write.
  std::string line = "ALICE ONE beat BOB TWO on 12-01-2026 in 9 moves!\r\n-----\r\n";
  std::string scoreboard;
  scoreboard.reserve(line.size() * 360000);
  for (int i = 0; i < 360000; ++i) scoreboard += line;
  dir.Write("MARVOLEN.SCR", scoreboard);
}

bool BulletinsWhole(const TempDir& dir) {
  for (const char* name : {"MVBULL.ASC", "MVBULL.ANS"}) {
    std::string bytes = dir.Read(name);
    if (bytes.size() < 360000u * 57u || bytes.substr(bytes.size() - 7) != "-----\r\n") {
      return false;
    }
  }
  return true;
}

TEST(LeftoverTemporaries, KilledWritersLeftoversGoWithTheNextQOrRun) {
  TempDir dir;
  WriteSetup(dir);
  int left_by_kills = 0;

  // A door killed during Q; the next Q removes what it left.
  {
    CreationWatch watch(dir.path());
    testing::DoorProcess door(dir.path(), "JOHN DOE", 1);
    door.Type("\r\rQ\r");
    ASSERT_TRUE(watch.WaitFor("MVBULL.ASC.tmp"));
    door.Kill(SIGKILL);
  }
  std::vector<std::string> left = Temporaries(dir);
  ASSERT_FALSE(left.empty()) << "the kill came too late to leave a temporary file";
  left_by_kills += static_cast<int>(left.size());
  {
    testing::DoorProcess door(dir.path(), "JOHN DOE", 2);
    door.Type("\r\rQ\r");
    EXPECT_EQ(door.Finish(), 0);
  }
  EXPECT_TRUE(Temporaries(dir).empty()) << Joined(Temporaries(dir));
  EXPECT_TRUE(BulletinsWhole(dir));

  // mvkill killed while it writes a bulletin, and a partial index of an earlier killed run; the
  // next run removes both.
  {
    CreationWatch watch(dir.path());
    testing::ChildProcess run(dir.path(), {testing::kMvkillProgram});
    ASSERT_TRUE(watch.WaitFor("MVBULL.ASC.tmp"));
    run.Kill(SIGKILL);
  }
  dir.Write("MARVOLEN.NDX.tmp" + std::to_string(EndedProcess()) + ".1", "JOHN DOE   ");
  left = Temporaries(dir);
  ASSERT_GE(left.size(), 2u) << Joined(left);
  left_by_kills += static_cast<int>(left.size()) - 1;
  testing::Finished run = testing::RunToEnd(dir.path(), {testing::kMvkillProgram});
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_TRUE(Temporaries(dir).empty()) << Joined(Temporaries(dir));
  EXPECT_TRUE(BulletinsWhole(dir));
  std::printf(
      "leftover temporary files: %d left by kill -9 of Q and mvkill (and a planted "
      "index one), %zu left after the next Q and run\n",
      left_by_kills, Temporaries(dir).size());
}

// The league's temporary files of ended writers: a game's league file (of a game that is no
// league game now), the board's serial, the list of ended league games and a kept packet in
// interbbs/sent/, none of them written again under its name; the next mvkill run removes them.
TEST(LeftoverTemporaries, LeagueLeftoversGoWithTheNextRun) {
  TempDir dir;
  dir.Write("MARVOLEN.CFG", kConfig);
  dir.Write(kIndexFileName, PackIndexEntry(IndexEntry{"JOHN DOE", "JANE ROE", "PL1", "0", 2}));
  testing::WriteGame(dir, 1, testing::GameInPlayToday("JOHN DOE", "JANE ROE"));
  std::filesystem::create_directories(dir.File("interbbs/sent"));
  const std::string dead = std::to_string(EndedProcess());
  const std::vector<std::string> left = {
      "MARVOLEN.001.LGE.tmp" + dead + ".1", "MARVOLEN.LGS.tmp" + dead + ".1",
      "MARVOLEN.LGX.tmp" + dead + ".2",
      "interbbs/sent/mv21-1-101_21-1-101-17_000000004.mvp.tmp" + dead + ".1"};
  for (const std::string& name : left) dir.Write(name, "partial");
  testing::Finished run = testing::RunToEnd(dir.path(), {testing::kMvkillProgram});
  EXPECT_EQ(run.status, 0) << run.output;
  for (const std::string& name : left) EXPECT_FALSE(dir.Exists(name)) << name;
  EXPECT_TRUE(dir.Exists("MARVOLEN.001"));
}

// Two doors that quit at once: the second begins its bulletins while the first is writing its
// own, and its clean-up must leave the first's temporary file alone.
TEST(LeftoverTemporaries, TwoDoorsQuittingAtOnceBothWriteWholeBulletins) {
  TempDir dir;
  WriteSetup(dir);
  CreationWatch watch(dir.path());
  testing::DoorProcess first(dir.path(), "JOHN DOE", 1);
  testing::DoorProcess second(dir.path(), "JANE ROE", 2);
  second.Type("\r\r");
  ASSERT_TRUE(second.WaitFor(testing::kCommandPrompt, 1, std::chrono::seconds(20)));
  first.Type("\r\rQ\r");
  ASSERT_TRUE(watch.WaitFor("MVBULL.ASC.tmp"));
  second.Type("Q\r");
  EXPECT_EQ(first.Finish(), 0);
  EXPECT_EQ(second.Finish(), 0);
  EXPECT_TRUE(Temporaries(dir).empty()) << Joined(Temporaries(dir));
  EXPECT_TRUE(BulletinsWhole(dir));
}

}  // namespace
}  // namespace marvolen
