// [rules] keep_move_on_hangup with the real marvo34 on a socket: the caller's line closes right
// after a move, a message and a give-up, and each game is on the disk as Enter would have left it
// (record, index, history); without the setting the record is byte for byte as before the visit.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <regex>
#include <string>

#include "common/file_names.h"
#include "common/game_file_name.h"
#include "game/game_index.h"
#include "game/game_record.h"
#include "tests/support/config_text.h"
#include "tests/support/door_process.h"
#include "tests/support/lobby_files.h"
#include "tests/support/loopback_listener.h"
#include "tests/support/temp_dir.h"

namespace marvolen {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

using testing::ChildProcess;
using testing::kCommandPrompt;
using testing::kDoorProgram;
using testing::LoopbackListener;
using testing::TempDir;

// Reads the caller's side of the line until `text` has come, the line ends, or 20 s pass.
bool ReadUntil(int line, const std::string& text, std::string& seen) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (seen.find(text) == std::string::npos) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd ready{line, POLLIN, 0};
    if (::poll(&ready, 1, static_cast<int>(left.count())) <= 0) return false;
    char buffer[4096];
    const ssize_t n = ::read(line, buffer, sizeof buffer);
    if (n <= 0) return false;
    seen.append(buffer, static_cast<std::size_t>(n));
  }
  return true;
}

void WriteAll(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

// One call of JOHN DOE over a socket the door connects back to: past the opening screens to the
// command prompt, then `keys`, then the line closes (after the keys, as a caller's line drops
// after what he typed). Returns the door's exit status.
int CallThenClose(const TempDir& dir, const std::string& keys) {
  dir.Write("door32.1", testing::Door32Sys("JOHN DOE", 1));
  LoopbackListener listener;
  ChildProcess door(dir.path(),
                    {kDoorProgram, "-d", "door32.1", "-p", std::to_string(listener.port())});
  const int line = listener.Accept();
  EXPECT_GE(line, 0);
  if (line < 0) return -1;
  std::string seen;
  WriteAll(line, "\r\r");
  EXPECT_TRUE(ReadUntil(line, kCommandPrompt, seen)) << seen;
  WriteAll(line, keys);
  ::shutdown(line, SHUT_WR);
  // Everything the door still sends, until it closes its end as it exits.
  ReadUntil(line, "(never shown)", seen);
  ::close(line);
  return door.Finish();
}

// History lines with their times taken out: two calls a second apart write the same turns.
std::string Untimed(const std::string& history) {
  return std::regex_replace(history, std::regex("\\d\\d-\\d\\d-\\d{4} \\d\\d:\\d\\d:\\d\\d"),
                            "DATE TIME");
}

struct Folder {
  explicit Folder(bool setting) {
    dir.Write("MARVOLEN.CFG", testing::ConfigText{}.Text());
    dir.Write("MARVOLEN.INI", std::string("[history]\r\nkeep = yes\r\n") +
                                  (setting ? "[rules]\r\nkeep_move_on_hangup = yes\r\n" : ""));
    testing::WriteGame(dir, 1, game);
    testing::WriteIndex(dir, {testing::Entry("JOHN DOE", "JANE ROE", "PL1", " 0")});
  }
  GameRecord Record() const {
    GameRecord saved = testing::GameOnDisk(dir, 1);
    saved.LastMoveTime = saved.LastMoveTime.substr(0, 8);  // the date: the seconds may differ
    return saved;
  }
  std::string History() const {
    return dir.Exists("MARVOLEN.001.HIS") ? Untimed(dir.Read("MARVOLEN.001.HIS")) : "";
  }

  TempDir dir;
  GameRecord game = testing::GameInPlayToday("JOHN DOE", "JANE ROE");
};

TEST(KeepMoveOnHangUpEndToEnd, TheLineClosingRightAfterAChangeKeepsIt) {
  struct Case {
    const char* name;
    std::string keys;   // the visit up to where the line closes
    std::string enter;  // the rest of the visit, left with Enter
  } cases[] = {
      {"a move", "M\r1\rF2-E3\r", "\r"},
      {"a message", "M\r1\rL\rsee you\r", "\r\r"},
      {"a give-up", "M\r1\rG\rY\r", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Folder entered(true);
    Folder dropped(true);
    Folder classic(false);
    EXPECT_EQ(CallThenClose(entered.dir, c.keys + c.enter), kExitDropped);
    EXPECT_EQ(CallThenClose(dropped.dir, c.keys), kExitDropped);
    EXPECT_EQ(CallThenClose(classic.dir, c.keys), kExitDropped);

    EXPECT_NE(entered.dir.Read(GameFileName(1)), PackGameRecord(entered.game))
        << "the visit changed the game";
    EXPECT_EQ(dropped.Record(), entered.Record());
    EXPECT_EQ(dropped.dir.Read(kIndexFileName), entered.dir.Read(kIndexFileName));
    EXPECT_EQ(dropped.History(), entered.History());
    const std::string kept_line =
        "The call ended in Game 001: the game is saved as the caller "
        "left it";
    const bool saved_at_once = c.enter.empty();  // a give-up leaves the game itself
    if (saved_at_once) {
      EXPECT_THAT(dropped.dir.Read(kLogFileName), Not(HasSubstr(kept_line)));
      continue;
    }
    EXPECT_THAT(dropped.dir.Read(kLogFileName), HasSubstr(kept_line));
    EXPECT_EQ(classic.dir.Read(GameFileName(1)), PackGameRecord(classic.game));
    EXPECT_EQ(classic.dir.Read(kIndexFileName),
              testing::IndexBytes({testing::Entry("JOHN DOE", "JANE ROE", "PL1", " 0")}));
    EXPECT_FALSE(classic.dir.Exists("MARVOLEN.001.HIS"));
  }
}

}  // namespace
}  // namespace marvolen
