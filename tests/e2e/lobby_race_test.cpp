// Real marvo34 processes racing on one directory: several callers beginning a game at the same
// moment, and two callers joining the same waiting game. Each door reads a DOOR32.SYS of its own
// and talks over a pipe pair (standard input and output).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <set>
#include <string>
#include <vector>

#include "common/game_file_name.h"
#include "play/game_record.h"
#include "publish/game_index.h"
#include "tests/support/temp_dir.h"

namespace marvolen {
namespace {

using testing::TempDir;

constexpr const char* kDoor = MARVOLEN_BIN_DIR "/door/marvo34";
constexpr const char* kCommandPrompt = "Enter Marvolen Door Command? ";
constexpr int kDroppedLine = 2;  // the door's exit status when the caller's input ends
using Deadline = std::chrono::steady_clock::time_point;
// Generous: a door that meets a held lock waits 3 seconds a try.
constexpr auto kPatience = std::chrono::seconds(90);

// One deadline for a step of all the doors, so a failing run ends in bounded time.
Deadline StepDeadline() { return std::chrono::steady_clock::now() + kPatience; }

void WriteSetup(const TempDir& dir) {
  dir.Write("MARVOLEN.CFG",
            "DEFAULT\r\nThe Race BBS\r\nRace\r\nSysop\r\nDEFAULT\r\n100\r\nNULL\r\nNULL\r\n");
}

// DOOR32.SYS for caller `name` on `node`: local comm type, handle 0 (standard input), plain text.
std::string DropFile(const std::string& name, int node) {
  return "0\r\n0\r\n38400\r\nThe Race BBS\r\n" + std::to_string(node) + "\r\n" + name + "\r\n" +
         name + "\r\n10\r\n60\r\n0\r\n" + std::to_string(node) + "\r\n";
}

// One door process for one caller.
class DoorProcess {
 public:
  DoorProcess(const TempDir& dir, const std::string& name, int node) {
    std::string drop = "door32." + std::to_string(node);
    dir.Write(drop, DropFile(name, node));
    int in[2];
    int out[2];
    // Close-on-exec, so that no other door inherits this caller's line and keeps it open.
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(in[0], STDIN_FILENO);
      ::dup2(out[1], STDOUT_FILENO);
      int null = ::open("/dev/null", O_WRONLY);
      ::dup2(null, STDERR_FILENO);
      ::close(in[0]);
      ::close(in[1]);
      ::close(out[0]);
      ::close(out[1]);
      if (::chdir(dir.path().c_str()) != 0) ::_exit(126);
      const char* argv[] = {kDoor, "-d", drop.c_str(), nullptr};
      ::execv(kDoor, const_cast<char* const*>(argv));
      ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    input_ = in[1];
    output_ = out[0];
  }
  ~DoorProcess() {
    if (input_ >= 0) ::close(input_);
    if (output_ >= 0) ::close(output_);
    if (pid_ > 0 && status_ < 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  DoorProcess(const DoorProcess&) = delete;
  DoorProcess& operator=(const DoorProcess&) = delete;

  bool started() const { return pid_ > 0 && input_ >= 0; }

  void Type(const std::string& keys) {
    if (::write(input_, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size())) {
      ADD_FAILURE() << "could not type to the door";
    }
  }

  // Reads the door's output until it has shown `text` `times` times in all; false when the door
  // ends or the deadline passes first.
  bool WaitFor(const std::string& text, int times, Deadline deadline) {
    while (Occurrences(text) < times) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0 || !ReadSome(static_cast<int>(left.count()))) return false;
    }
    return true;
  }

  // Ends the caller's input (the line drops after the type-ahead is used) and collects the rest.
  int Finish() {
    ::close(input_);
    input_ = -1;
    while (ReadSome(static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(kPatience).count()))) {
    }
    int status = 0;
    ::waitpid(pid_, &status, 0);
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
    return status_;
  }

  const std::string& screen() const { return screen_; }

 private:
  int Occurrences(const std::string& text) const {
    int count = 0;
    for (std::size_t at = screen_.find(text); at != std::string::npos;
         at = screen_.find(text, at + text.size())) {
      ++count;
    }
    return count;
  }

  // Waits up to `timeout_ms` for output; false at the end of the output or on timeout.
  bool ReadSome(int timeout_ms) {
    pollfd ready{output_, POLLIN, 0};
    if (::poll(&ready, 1, timeout_ms) <= 0) return false;
    char buffer[4096];
    ssize_t n = ::read(output_, buffer, sizeof buffer);
    if (n <= 0) return false;
    screen_.append(buffer, static_cast<std::size_t>(n));
    return true;
  }

  pid_t pid_ = -1;
  int input_ = -1;
  int output_ = -1;
  int status_ = -1;
  std::string screen_;
};

GameRecord WaitingGame(const std::string& one) {
  GameRecord game;
  ResetGameRecord(game);
  SetInitialPosition(game);
  game.Player1Name = one;
  return game;
}

TEST(LobbyRace, EightNodesBeginningAtOnceGetEightGames) {
  TempDir dir;
  WriteSetup(dir);
  constexpr int kNodes = 8;
  std::vector<std::unique_ptr<DoorProcess>> doors;
  std::set<std::string> names;
  for (int node = 1; node <= kNodes; ++node) {
    std::string name = "CALLER NUMBER" + std::to_string(node);
    names.insert(name);
    doors.push_back(std::make_unique<DoorProcess>(dir, name, node));
    ASSERT_TRUE(doors.back()->started());
  }
  // Banner and status report first, so that every door stands at the command prompt ...
  for (auto& door : doors) door->Type("\r\r");
  Deadline ready = StepDeadline();
  for (auto& door : doors) ASSERT_TRUE(door->WaitFor(kCommandPrompt, 1, ready)) << door->screen();
  // ... then all of them begin a game at the same moment.
  for (auto& door : doors) door->Type("B\r\r");
  Deadline all_begun = StepDeadline();
  for (auto& door : doors) {
    EXPECT_TRUE(door->WaitFor(kCommandPrompt, 2, all_begun)) << door->screen();
    EXPECT_EQ(door->Finish(), kDroppedLine);
  }

  std::string index = dir.Read(kIndexFileName);
  ASSERT_EQ(index.size(), kNodes * kIndexEntrySize);
  std::set<std::string> players;
  for (int game = 1; game <= kNodes; ++game) {
    SCOPED_TRACE("game " + std::to_string(game));
    IndexEntry entry = UnpackIndexEntry(
        std::string_view(index).substr((game - 1) * kIndexEntrySize, kIndexEntrySize));
    Result<GameRecord> record = UnpackGameRecord(dir.Read(GameFileName(game)));
    ASSERT_TRUE(record.ok());
    EXPECT_EQ(*record, WaitingGame(entry.PlayerOne));  // a fresh game, written once
    EXPECT_EQ(entry.PlayerTwo, "**");
    EXPECT_EQ(entry.NextCode, "---");
    EXPECT_EQ(entry.MoveText, "0");
    players.insert(entry.PlayerOne);
  }
  EXPECT_EQ(players, names);  // nobody's game was written over by another's
  EXPECT_FALSE(dir.Exists(GameFileName(kNodes + 1)));
  std::string log = dir.Read("MARVOLEN.LOG");
  std::size_t begun = 0;
  for (std::size_t at = log.find("Caller just started a new Game"); at != std::string::npos;
       at = log.find("Caller just started a new Game", at + 1)) {
    ++begun;
  }
  EXPECT_EQ(begun, static_cast<std::size_t>(kNodes));
}

TEST(LobbyRace, TwoCallersJoiningOneGameOneGetsTheSeat) {
  TempDir dir;
  WriteSetup(dir);
  dir.Write(GameFileName(1), PackGameRecord(WaitingGame("ALPHA")));
  dir.Write(kIndexFileName, PackIndexEntry(IndexEntry{"ALPHA", "**", "---", "0", 2}));
  DoorProcess bravo(dir, "BRAVO CALLER", 1);
  DoorProcess charlie(dir, "CHARLIE CALLER", 2);
  ASSERT_TRUE(bravo.started() && charlie.started());
  // Both load the index at start-up and see game 1 waiting ...
  for (DoorProcess* door : {&bravo, &charlie}) door->Type("\r\r");
  Deadline ready = StepDeadline();
  for (DoorProcess* door : {&bravo, &charlie}) {
    ASSERT_TRUE(door->WaitFor(kCommandPrompt, 1, ready)) << door->screen();
    EXPECT_NE(door->screen().find("need a Player to get going: 1, and that's it."),
              std::string::npos);
  }
  // ... then both accept it at once.
  for (DoorProcess* door : {&bravo, &charlie}) door->Type("J\rY\r\r");
  Deadline joined_or_refused = StepDeadline();
  for (DoorProcess* door : {&bravo, &charlie}) {
    EXPECT_TRUE(door->WaitFor(kCommandPrompt, 2, joined_or_refused)) << door->screen();
    EXPECT_EQ(door->Finish(), kDroppedLine);
  }

  const std::string joined = "Your name has been added.  Now wait for ALPHA to make";
  const std::string refused = "Sorry, somebody is already in that game.  Try again later!";
  bool bravo_joined = bravo.screen().find(joined) != std::string::npos;
  bool charlie_joined = charlie.screen().find(joined) != std::string::npos;
  ASSERT_NE(bravo_joined, charlie_joined) << bravo.screen() << charlie.screen();
  const DoorProcess& loser = bravo_joined ? charlie : bravo;
  EXPECT_NE(loser.screen().find(refused), std::string::npos) << loser.screen();

  std::string winner = bravo_joined ? "BRAVO CALLER" : "CHARLIE CALLER";
  Result<GameRecord> record = UnpackGameRecord(dir.Read(GameFileName(1)));
  ASSERT_TRUE(record.ok());
  EXPECT_EQ(record->Player2Name, winner);
  EXPECT_EQ(record->Turn, 1);
  EXPECT_EQ(UnpackIndexEntry(dir.Read(kIndexFileName)),
            (IndexEntry{"ALPHA", winner, "PL1", "0", 2}));
  std::string log = dir.Read("MARVOLEN.LOG");
  std::size_t first = log.find("User just (J)oined game 001");
  EXPECT_NE(first, std::string::npos);
  EXPECT_EQ(log.find("User just (J)oined game 001", first + 1), std::string::npos);
}

}  // namespace
}  // namespace marvolen
