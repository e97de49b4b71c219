// Files that are not plain files: a FIFO, a directory, a link to /dev/zero and a link to a file
// outside the folder, each in place of a league packet, a game file, a game's history,
// MARVOLEN.INI and the help file, met by the real door and the real mvkill. Opening a FIFO for
// reading waits for a writer that never comes, and /dev/zero never ends: every program must end
// within seconds all the same, read nothing through them, refuse each with one log line that
// names it (mvkill --pdn, which writes no log, one line on its console), and move the inbound's
// to bad/ (once: the next toss says nothing more of it).
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "tests/support/door_process.h"
#include "tests/support/league_boards.h"
#include "tests/support/lobby_files.h"
#include "tests/support/temp_dir.h"

using ::testing::HasSubstr;
using ::testing::Not;

namespace marvolen {
namespace {

using testing::TempDir;

enum class Kind { kFifo, kDirectory, kDevZero, kFileOutside };
const char* NameOf(Kind kind) {
  switch (kind) {
    case Kind::kFifo: return "a FIFO";
    case Kind::kDirectory: return "a directory";
    case Kind::kDevZero: return "a link to /dev/zero";
    case Kind::kFileOutside: return "a link to a file outside";
  }
  return "";
}

constexpr const char* kHelpText = "How to play Marvolen, from the sysop's own file";
constexpr const char* kReport = "Path/File access error.";
constexpr const char* kNever = "\x01 never shown \x01";
constexpr auto kPatience = std::chrono::seconds(20);

struct Row {
  const char* file;
  std::vector<std::string> mvkill;  // empty: a door call
  const char* keys;                 // the door's, after the opening screens
  const char* shown;                // what the door shows once it met the file
  int times;                        // ... how many times in the call
  bool on_console = false;          // the refusal is on the console (mvkill --pdn), not logged
};

const Row kRows[] = {
    {"in/mvodd.mvp", {"--toss"}, "", "", 0},
    {"MARVOLEN.001", {}, "M\r1\r", kReport, 1},
    {"MARVOLEN.001", {"MVKILL"}, "", "", 0},
    {"MARVOLEN.001.HIS", {}, "V\r1\r\r", testing::kCommandPrompt, 2},
    {"MARVOLEN.001.HIS", {"--pdn", "1"}, "", "", 0, true},
    {"MARVOLEN.INI", {}, "", testing::kCommandPrompt, 1},
    {"MARVOLEN.INI", {"MVKILL"}, "", "", 0},
    {"MARVOLEN.INS", {}, "H\r", kReport, 1},
};

// The lines of `log` that name `file` (and not a file whose name it begins).
std::vector<std::string> LinesNaming(const std::string& log, const std::string& file) {
  const std::string name = std::filesystem::path(file).filename().string();
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < log.size();) {
    std::size_t end = log.find_first_of("\r\n", at);
    if (end == std::string::npos) end = log.size();
    const std::string line = log.substr(at, end - at);
    const std::size_t found = line.find(name);
    if (found != std::string::npos && line.compare(found + name.size(), 1, ".") != 0) {
      lines.push_back(line);
    }
    at = log.find_first_not_of("\r\n", end);
    if (at == std::string::npos) break;
  }
  return lines;
}

std::string KindOnDisk(const std::string& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return "nothing";
  if (S_ISFIFO(info.st_mode)) return "fifo";
  if (S_ISDIR(info.st_mode)) return "directory";
  if (S_ISLNK(info.st_mode)) return "link";
  return "file";
}

// One run of the row's program, stopped if it has not ended within kPatience. Its seconds, or
// -1 when it had to be stopped.
double RunRow(const testing::LeagueBoardDir& board, const Row& row, std::string& shown) {
  const auto start = std::chrono::steady_clock::now();
  bool ended = true;
  if (row.mvkill.empty()) {
    testing::DoorProcess door(board.dir.path(), "JOHN DOE", 1);
    door.Type(std::string("\r\r") + row.keys);
    ended = door.WaitFor(row.shown, row.times, kPatience);
    if (!ended) door.Kill(SIGKILL);
    door.Finish();
    shown = door.output();
  } else {
    std::string command = testing::kMvkillProgram;
    for (const std::string& arg : row.mvkill) {
      if (arg != "MVKILL") command += " " + arg;
    }
    // Its standard error with its output, for the console's refusal.
    testing::ChildProcess run(board.dir.path(), {"/bin/sh", "-c", "exec " + command + " 2>&1"});
    // Its output ends when it does.
    run.WaitFor(kNever, 1, kPatience);
    ended = std::chrono::steady_clock::now() - start < kPatience;
    if (!ended) run.Kill(SIGKILL);
    run.Finish();
    shown = run.output();
  }
  if (!ended) return -1;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

TEST(NotPlainFiles, NoProgramBlocksReadsThroughOrKeepsQuiet) {
  constexpr FtnAddress kSelf{21, 1, 101};
  constexpr FtnAddress kLink{21, 1, 102};
  int rows = 0, refused = 0;
  double slowest = 0;
  for (const Row& row : kRows) {
    for (Kind kind : {Kind::kFifo, Kind::kDirectory, Kind::kDevZero, Kind::kFileOutside}) {
      const bool door = row.mvkill.empty();
      SCOPED_TRACE(std::string(row.file) + " as " + NameOf(kind) + (door ? ", door" : ", mvkill"));
      testing::LeagueBoardDir board(kSelf, "Odd Files BBS", {kLink});
      TempDir elsewhere;
      testing::WriteIndex(board.dir, {testing::Entry("JOHN DOE", "JANE ROE", "PL1", "0", 2)});
      testing::WriteGame(board.dir, 1, testing::GameInPlayToday("JOHN DOE", "JANE ROE"));
      board.dir.Write("MARVOLEN.001.HIS", "MARVOLEN HISTORY JOHN DOE vs JANE ROE\r\n");
      board.dir.Write("MARVOLEN.INS", std::string(kHelpText) + "\r\n");
      board.dir.Write("in/mvodd.mvp", "MARVOLEN-INTERBBS 1\nleague: DRAUGHTNET\n");
      const std::string path = board.dir.File(row.file);
      const std::string outside = elsewhere.File("outside");
      // The file as it was, so a program that followed the link would find what it expects.
      std::filesystem::copy_file(path, outside);
      const std::string before = elsewhere.Read("outside");
      std::filesystem::remove(path);
      switch (kind) {
        case Kind::kFifo: ASSERT_EQ(::mkfifo(path.c_str(), 0666), 0); break;
        case Kind::kDirectory: ASSERT_EQ(::mkdir(path.c_str(), 0777), 0); break;
        case Kind::kDevZero: ASSERT_EQ(::symlink("/dev/zero", path.c_str()), 0); break;
        case Kind::kFileOutside: ASSERT_EQ(::symlink(outside.c_str(), path.c_str()), 0); break;
      }
      const std::string kind_before = KindOnDisk(path);

      std::string shown;
      const double seconds = RunRow(board, row, shown);
      EXPECT_GE(seconds, 0) << "still running after " << kPatience.count() << " s\n" << shown;
      slowest = std::max(slowest, seconds);
      EXPECT_EQ(elsewhere.Read("outside"), before);
      EXPECT_THAT(shown, Not(HasSubstr(kHelpText)));
      EXPECT_THAT(shown, Not(HasSubstr("Moves so far")));

      const std::string log = row.on_console ? shown : board.dir.Read("MARVOLEN.LOG");
      const std::vector<std::string> lines = LinesNaming(log, row.file);
      EXPECT_EQ(lines.size(), 1u) << log;
      const bool named_refused =
          lines.size() == 1 && (lines[0].find("refused") != std::string::npos ||
                                lines[0].find(" 75") != std::string::npos);
      EXPECT_TRUE(named_refused) << log;

      const bool inbound = std::string(row.file).rfind("in/", 0) == 0;
      if (inbound) {
        EXPECT_EQ(KindOnDisk(path), "nothing");
        EXPECT_EQ(KindOnDisk(board.Inbound("bad/mvodd.mvp")), kind_before);
        // Reported once: the next toss has nothing more to say of it.
        RunRow(board, row, shown);
        EXPECT_EQ(LinesNaming(board.dir.Read("MARVOLEN.LOG"), row.file).size(), 1u);
      } else {
        EXPECT_EQ(KindOnDisk(path), kind_before);
      }
      ++rows;
      if (seconds >= 0 && lines.size() == 1 && named_refused) ++refused;
    }
  }
  std::printf(
      "not plain files: %d of %d (a FIFO, a directory, links to /dev/zero and outside x a packet, "
      "a game file, a history, MARVOLEN.INI and the help file, door and mvkill) refused with one "
      "log line, nothing read through them; slowest run %.3f s\n",
      refused, rows, slowest);
}

}  // namespace
}  // namespace marvolen
