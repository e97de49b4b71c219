// Two real marvo34 processes playing one stored game to its end on alternate calls, each call a
// separate door process started the way a BBS starts it (a DOOR32.SYS of its own, standard input
// and output as the caller's line).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "common/game_file_name.h"
#include "play/game_record.h"
#include "publish/game_index.h"
#include "tests/support/temp_dir.h"

namespace marvolen {
namespace {

using testing::TempDir;

constexpr const char* kDoor = MARVOLEN_BIN_DIR "/door/marvo34";
constexpr const char* kCommandPrompt = "Enter Marvolen Door Command? ";
constexpr auto kPatience = std::chrono::seconds(60);

void WriteSetup(const TempDir& dir) {
  dir.Write("MARVOLEN.CFG",
            "DEFAULT\r\nThe Play BBS\r\nPlay\r\nSysop\r\nDEFAULT\r\n100\r\nNULL\r\nNULL\r\n");
}

// DOOR32.SYS for caller `name` on `node`: local comm type, handle 0 (standard input), plain text.
std::string DropFile(const std::string& name, int node) {
  return "0\r\n0\r\n38400\r\nThe Play BBS\r\n" + std::to_string(node) + "\r\n" + name + "\r\n" +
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
    if (::pipe(in) != 0 || ::pipe(out) != 0) return;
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
  // ends or the patience runs out first.
  bool WaitFor(const std::string& text, int times = 1) {
    auto deadline = std::chrono::steady_clock::now() + kPatience;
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

// One call: the caller goes to the command prompt, types `keys` for the M command, and is back
// at the command prompt afterwards; then the line drops. Returns the screen.
std::string Call(const TempDir& dir, const std::string& name, int node, const std::string& keys) {
  DoorProcess door(dir, name, node);
  EXPECT_TRUE(door.started());
  door.Type("\r\r");
  EXPECT_TRUE(door.WaitFor(kCommandPrompt)) << door.screen();
  door.Type(keys);
  EXPECT_TRUE(door.WaitFor(kCommandPrompt, 2)) << door.screen();
  door.Finish();
  return door.screen();
}

std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

TEST(PlayAlternateCalls, TwoCallersPlayAGameToItsEnd) {
  TempDir dir;
  WriteSetup(dir);
  GameRecord game;
  ResetGameRecord(game);
  game.Player1Name = "JOHN DOE";
  game.Player2Name = "JANE ROE";
  game.Turn = 1;
  game.LastMoveTime = "12-01-26 09:00:00";
  game.Player1Pieces = 1;
  game.Player2Pieces = 1;
  game.board.at(2, 2) = kWhiteMan;  // F2
  game.board.at(5, 5) = kBlueMan;   // C5
  dir.Write(GameFileName(1), PackGameRecord(game));
  dir.Write(kIndexFileName, PackIndexEntry(IndexEntry{"JOHN DOE", "JANE ROE", "PL1", "0", 2}));

  // John steps forward and leaves a message.
  std::string john = Call(dir, "JOHN DOE", 1, "M\r1\rf2-e3\rL\rYour move!\r\r\r");
  EXPECT_NE(john.find("Saving your game information ."), std::string::npos) << john;
  EXPECT_EQ(UnpackIndexEntry(dir.Read(kIndexFileName)),
            (IndexEntry{"JOHN DOE", "JANE ROE", "PL2", " 1", 2}));

  // Jane reads it, does not answer, and steps into John's reach.
  std::string jane = Call(dir, "JANE ROE", 2, "M\r1\rn\rC5-D4\r\r");
  EXPECT_NE(jane.find("Here is a message from JOHN DOE"), std::string::npos) << jane;
  EXPECT_NE(jane.find("Your move!"), std::string::npos);

  // John takes her last piece: the win, a key, no further capture, and Enter to save.
  john = Call(dir, "JOHN DOE", 1, "M\r1\rE3-C5\r\r\r\r");
  EXPECT_NE(john.find("Congratulations!  You just beat JANE ROE!"), std::string::npos) << john;
  EXPECT_NE(john.find("MOVES:  3"), std::string::npos);

  // Jane comes back to a finished game.
  jane = Call(dir, "JANE ROE", 2, "M\r1\rB0-C1\r\r");
  EXPECT_NE(jane.find("This game is History partner."), std::string::npos) << jane;

  Result<GameRecord> saved = UnpackGameRecord(dir.Read(GameFileName(1)));
  ASSERT_TRUE(saved.ok());
  EXPECT_EQ(saved->GameOver, 1);
  EXPECT_EQ(saved->Turn, 2);
  EXPECT_EQ(saved->MoveCount, 3);
  EXPECT_EQ(saved->Player1Pieces, 1);
  EXPECT_EQ(saved->Player2Pieces, 0);
  Board board;
  board.at(5, 5) = kWhiteMan;
  EXPECT_EQ(saved->board, board);
  EXPECT_EQ(saved->Player1Message, "**");
  EXPECT_EQ(saved->Player2Message, "**");
  EXPECT_NE(saved->LastMoveTime, "12-01-26 09:00:00");
  EXPECT_EQ(dir.Read(GameFileName(1)).size(), kGameRecordSize);

  EXPECT_EQ(UnpackIndexEntry(dir.Read(kIndexFileName)),
            (IndexEntry{"JOHN DOE", "JANE ROE", "W-1", " 3", 2}));
  EXPECT_EQ(dir.Read(kIndexFileName).size(), kIndexEntrySize);

  std::string scoreboard = dir.Read("MARVOLEN.SCR");
  EXPECT_EQ(scoreboard.rfind("JOHN DOE beat JANE ROE on ", 0), 0u) << scoreboard;
  EXPECT_EQ(scoreboard.size(), std::string("JOHN DOE beat JANE ROE on 12-20-2026 in 2 moves!\r\n"
                                           "-----\r\n")
                                   .size());
  EXPECT_NE(scoreboard.find(" in 2 moves!\r\n-----\r\n"), std::string::npos);

  std::string log = dir.Read("MARVOLEN.LOG");
  EXPECT_EQ(Count(log, "Caller selected (M)ake Move in Game 001"), 4u) << log;
  EXPECT_EQ(Count(log, "Caller just won the Game!"), 1u);
}

}  // namespace
}  // namespace marvolen
