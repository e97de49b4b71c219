// Stray links: a symbolic link in place of each file of the game folder (to a file outside it,
// dangling, to a directory), met by the real door on the command that writes that file, and by
// mvkill. Nothing outside the folder is written or created; the program ends with its error
// report (75, "Path/File access error.") instead, or, for the lock file, does not start; the
// index that mvkill rebuilds replaces the link itself.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "tests/support/door_process.h"
#include "tests/support/lobby_files.h"
#include "tests/support/temp_dir.h"

using ::testing::HasSubstr;

namespace marvolen {
namespace {

using testing::TempDir;

constexpr const char* kConfig =
    "DEFAULT\r\nThe Link BBS\r\nLink\r\nSysop\r\nDEFAULT\r\n10\r\nMVBULL.ASC\r\nNULL\r\n";

enum class Target { kFileOutside, kDangling, kDirectory };
const char* NameOf(Target target) {
  return target == Target::kFileOutside ? "to a file outside"
         : target == Target::kDangling  ? "dangling"
                                        : "to a directory";
}

struct Row {
  const char* file;
  const char* keys;   // the door's call that writes the file; nullptr: an mvkill run
  const char* shown;  // the report on the caller's screen or mvkill's console; "": none
  int status;         // the exit status; -1: any but 0
};

constexpr const char* kDoorReport = "Path/File access error.";
constexpr const char* kMvkillReport = "Error  75 ";
constexpr int kExitStartup = 64;

const Row kRows[] = {
    {"MARVOLEN.001", "\r\rM\r1\r", kDoorReport, -1},
    {"MARVOLEN.NDX", "\r\r", kDoorReport, -1},
    // The door checks at start-up that it can write the lock file, and stops with one line on
    // standard error.
    {"MARVOLEN.LCK", "\r\r", "", kExitStartup},
    {"MARVOLEN.LOG", "\r\r", kDoorReport, -1},
    {"MARVOLEN.SCR", "\r\rM\r1\rG\rY\r", kDoorReport, -1},
    {"MARVOLEN.001", nullptr, kMvkillReport, -1},
    {"MARVOLEN.LOG", nullptr, kMvkillReport, -1},
    // The rebuilt index is renamed into place: the link itself is replaced, as it always was.
    {"MARVOLEN.NDX", nullptr, "", 0},
};

// What the outside place holds: its bytes, or what kind of thing it is.
std::string Outside(const std::string& path) {
  namespace fs = std::filesystem;
  if (fs::is_directory(path)) {
    return fs::is_empty(path) ? "an empty directory" : "a directory with something in it";
  }
  if (!fs::exists(path)) return "nothing";
  FILE* file = std::fopen(path.c_str(), "rb");
  std::string bytes;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
    bytes.append(buffer, n);
  std::fclose(file);
  return bytes;
}

TEST(StrayLinks, NothingOutsideTheFolderIsWrittenOrCreated) {
  int refused = 0, rows = 0;
  for (const Row& row : kRows) {
    for (Target target : {Target::kFileOutside, Target::kDangling, Target::kDirectory}) {
      SCOPED_TRACE(std::string(row.file) + " " + NameOf(target) +
                   (row.keys == nullptr ? ", mvkill" : ", door"));
      TempDir dir;
      TempDir elsewhere;
      dir.Write("MARVOLEN.CFG", kConfig);
      testing::WriteIndex(dir, {testing::Entry("JOHN DOE", "JANE ROE", "PL1")});
      // Dated today: the mvkill rows must find the game in play, whatever the real date.
      testing::WriteGame(dir, 1, testing::GameInPlayToday("JOHN DOE", "JANE ROE"));
      dir.Write("MARVOLEN.SCR", "JOHN DOE beat JANE ROE on 12-01-2026 in 9 moves!\r\n-----\r\n");
      dir.Write("MARVOLEN.LOG", "");
      dir.Write("MARVOLEN.LCK", "");
      std::string outside = elsewhere.File("outside");
      if (target == Target::kFileOutside) {
        // The file as it was, so a door that followed the link would find what it expects.
        std::filesystem::copy_file(dir.File(row.file).c_str(), outside);
      } else if (target == Target::kDirectory) {
        std::filesystem::create_directory(outside);
      }
      std::filesystem::remove(dir.File(row.file));
      ASSERT_EQ(::symlink(outside.c_str(), dir.File(row.file).c_str()), 0);
      const std::string before = Outside(outside);

      int status;
      std::string shown;
      if (row.keys != nullptr) {
        testing::DoorProcess door(dir.path(), "JOHN DOE", 1);
        door.Type(row.keys);
        if (row.shown[0] != '\0') door.WaitFor(row.shown, 1, std::chrono::seconds(20));
        status = door.Finish();
        shown = door.output();
      } else {
        testing::Finished run = testing::RunToEnd(dir.path(), {testing::kMvkillProgram});
        status = run.status;
        shown = run.output;
      }
      EXPECT_EQ(Outside(outside), before);
      bool reported = shown.find(row.shown) != std::string::npos &&
                      (row.status < 0 ? status != 0 : status == row.status);
      EXPECT_TRUE(reported) << "status " << status << "\n" << shown;
      const bool replaced = row.status == 0;
      EXPECT_EQ(std::filesystem::is_symlink(dir.File(row.file)), !replaced);
      if (replaced) {
        EXPECT_EQ(dir.Read(row.file).size(), kIndexEntrySize);
      }
      // Where the log itself is no link, the report is in it too, saying what was refused.
      std::string file(row.file);
      if (!replaced && file != "MARVOLEN.LOG" && file != "MARVOLEN.LCK") {
        EXPECT_THAT(dir.Read("MARVOLEN.LOG"), HasSubstr(file + ": a symbolic link, refused"))
            << dir.Read("MARVOLEN.LOG");
      }
      ++rows;
      if (reported && Outside(outside) == before) ++refused;
    }
  }
  std::printf(
      "stray links: %d of %d links (5 files for the door, 3 for mvkill x outside, dangling, "
      "directory) refused with the error report or replaced whole, nothing written outside the "
      "folder\n",
      refused, rows);
}

// With [files] links = yes the log and the scoreboard may be links, and are written where they
// point; a game file's link is still refused.
TEST(StrayLinks, TheSysopMayAllowTheLogAndTheScoreboardToBeLinks) {
  TempDir dir;
  TempDir elsewhere;
  dir.Write("MARVOLEN.CFG", kConfig);
  dir.Write("MARVOLEN.INI", "[files]\nlinks = yes\n");
  testing::WriteIndex(dir, {testing::Entry("JOHN DOE", "JANE ROE", "PL1"),
                            testing::Entry("JOHN DOE", "JANE ROE", "PL1")});
  testing::WriteGame(dir, 1, testing::GameInPlayToday("JOHN DOE", "JANE ROE"));
  testing::WriteGame(dir, 2, testing::GameInPlayToday("JOHN DOE", "JANE ROE"));
  elsewhere.Write("log", "");
  elsewhere.Write("scores", "");
  ASSERT_EQ(::symlink(elsewhere.File("log").c_str(), dir.File("MARVOLEN.LOG").c_str()), 0);
  ASSERT_EQ(::symlink(elsewhere.File("scores").c_str(), dir.File("MARVOLEN.SCR").c_str()), 0);
  {
    testing::DoorProcess door(dir.path(), "JOHN DOE", 1);
    door.Type("\r\rM\r1\rG\rY\r\r\rG\r");
    EXPECT_EQ(door.Finish(), 0) << door.output();
  }
  EXPECT_THAT(elsewhere.Read("log"), HasSubstr("Node 1: JOHN DOE entered Marvolen Door"));
  EXPECT_THAT(elsewhere.Read("scores"), HasSubstr("JANE ROE won the game Vs. JOHN DOE by default"))
      << elsewhere.Read("scores");
  testing::Finished run = testing::RunToEnd(dir.path(), {testing::kMvkillProgram});
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_THAT(elsewhere.Read("log"), HasSubstr("- Marvolen Daily Maintenance completed -"));
  EXPECT_TRUE(std::filesystem::is_symlink(dir.File("MARVOLEN.LOG")));

  // A game file is never followed through a link.
  elsewhere.Write("game", dir.Read("MARVOLEN.001"));
  std::filesystem::remove(dir.File("MARVOLEN.001"));
  ASSERT_EQ(::symlink(elsewhere.File("game").c_str(), dir.File("MARVOLEN.001").c_str()), 0);
  const std::string game = elsewhere.Read("game");
  testing::DoorProcess door(dir.path(), "JOHN DOE", 2);
  door.Type("\r\rM\r1\r");
  EXPECT_TRUE(door.WaitFor("Path/File access error.", 1, std::chrono::seconds(20)))
      << door.output();
  EXPECT_NE(door.Finish(), 0);
  EXPECT_EQ(elsewhere.Read("game"), game);
}

}  // namespace
}  // namespace marvolen
