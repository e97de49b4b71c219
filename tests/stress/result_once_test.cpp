// Every result recorded exactly once: a win, a give-up, an accepted draw, a loss on time and a
// blocked side's loss whose
// save fails after the result's scoreboard line (as a kill or a power cut there leaves it) are
// finished by the game's next open, by either player, or by the next daily run, with that one
// line; nothing is asked again and no second line is written. After a call that is not cut off,
// the classic door leaves exactly the files it always left.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "maint/maintenance_run.h"
#include "platform/extensions_file.h"
#include "tests/stress/door_paths.h"
#include "tests/support/faulty_files.h"
#include "tests/unit/maint/maintenance_fixture.h"

using ::testing::HasSubstr;

namespace marvolen::testing {
namespace {

constexpr const char* kConfig =
    "DEFAULT\r\nThe Test BBS\r\nSy\r\nSop\r\nDEFAULT\r\n10\r\nNULL\r\nNULL\r\n";

// The whole result lines of the scoreboard.
std::vector<std::string> Results(const TempDir& dir) {
  std::vector<std::string> lines;
  std::istringstream text(dir.Read(kScoreboardFileName));
  for (std::string line; std::getline(text, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (ParseResultLine(line)) lines.push_back(line);
  }
  return lines;
}

const DoorPath& PathNamed(const std::vector<DoorPath>& paths, const std::string& name) {
  for (const DoorPath& path : paths) {
    if (path.name == name) return path;
  }
  return paths.front();
}

int RunMvkill(FileSystem& files) {
  VirtualClock clock(kMaintenanceDay);
  SeededRandom random(7);
  std::ostringstream output;
  StreamConsole console(output, false);
  return RunMaintenance(MaintenanceContext{files, clock, random, console}, "");
}

// The door's result paths, and the daily run's loss on time, with the record's save failing
// after the scoreboard line: the state a kill or a power cut right there leaves.
void CutOffBeforeTheSave(const std::string& what, TempDir& dir) {
  FaultyFileSystem files(MakePosixFileSystem(dir.path()));
  files.Inject(Fault{FileOp::kWriteAt, "MARVOLEN.001"});
  if (what == "deadline") {
    dir.Write("MARVOLEN.INI", "[rules]\r\ndays_per_move = 3\r\n");
    WriteIndex(dir, {Entry("JOHN DOE", "JANE ROE", "PL1", " 4", 1)});
    GameRecord game = GameInPlay("JOHN DOE", "JANE ROE");
    game.MoveCount = 4;
    WriteGame(dir, 1, game);
    EXPECT_NE(RunMvkill(files), kRunCompleted);
    return;
  }
  const std::vector<DoorPath> paths = DoorPaths();
  const DoorPath& path = PathNamed(paths, what);
  path.setup(dir);
  DoorSession session(files);
  session.context.section = path.section;
  session.Run([&] { path.run(session); });
}

TEST(ResultOnce, AResultCutOffBeforeItsSaveIsFinishedOnceByTheNextOpenOrRun) {
  struct Case {
    const char* what;
    const char* line;        // the result's scoreboard line
    int16_t game_over_turn;  // the record's Turn once finished
  } cases[] = {
      {"win", "JOHN DOE beat JANE ROE on 12-20-2026 in 40 moves!", 2},
      {"give-up", "JANE ROE won the game Vs. JOHN DOE by default on 12-20-2026", 4},
      {"draw", "JOHN DOE and JANE ROE agreed a draw on 12-20-2026 after 0 moves!", 2},
      {"deadline", "JANE ROE beat JOHN DOE on time on 12-20-2026 after 4 moves!", 1},
      {"blocked", "JANE ROE beat JOHN DOE on 12-20-2026 in 29 moves!", 1},
  };
  for (const Case& c : cases) {
    for (const char* healer : {"JOHN DOE", "JANE ROE", "mvkill"}) {
      SCOPED_TRACE(std::string(c.what) + ", then " + healer);
      TempDir dir;
      dir.Write("MARVOLEN.CFG", kConfig);
      CutOffBeforeTheSave(c.what, dir);
      const std::vector<std::string> cut = Results(dir);
      ASSERT_EQ(std::count(cut.begin(), cut.end(), c.line), 1);
      ASSERT_EQ(GameOnDisk(dir, 1).GameOver, 0) << "the save was cut off";

      std::unique_ptr<FileSystem> files = MakePosixFileSystem(dir.path());
      if (std::string(healer) == "mvkill") {
        ASSERT_EQ(RunMvkill(*files), kRunCompleted);
        if (c.game_over_turn == 4) {
          EXPECT_FALSE(dir.Exists(GameFileName(1))) << "given up: deleted";
        } else {
          EXPECT_EQ(GameOnDisk(dir, 1).GameOver, 1);
        }
      } else {
        DoorSession visit(*files);
        std::vector<std::string> problems;
        visit.context.extensions = LoadExtensionSettings(*files, problems);
        visit.context.CallerName = healer;
        visit.door.Type({"1", ""});
        EXPECT_EQ(visit.Run([&] { MakeMoveCommand(visit.context); }), -1) << visit.door.Screen();
        EXPECT_EQ(visit.door.Unread(), 0u) << "nothing is asked again:\n" << visit.door.Screen();
        const GameRecord game = GameOnDisk(dir, 1);
        EXPECT_EQ(game.GameOver, 1);
        EXPECT_EQ(game.Turn, c.game_over_turn);
        const char* code = std::string(c.what) == "draw"                               ? "DRW"
                           : c.game_over_turn == 1 || std::string(c.what) == "give-up" ? "W-2"
                                                                                       : "W-1";
        EXPECT_EQ(IndexEntryOnDisk(dir, 1).NextCode, code);
      }
      EXPECT_EQ(Results(dir), cut) << "the one line, never a second";
      EXPECT_THAT(dir.Read("MARVOLEN.LOG"),
                  HasSubstr("MARVOLEN.001: a result whose save was cut off is finished (" +
                            std::string(c.line) + ", its line was there)"));
      const bool rules = std::string(c.what) == "draw" || std::string(c.what) == "deadline";
      if (dir.Exists(GameFileName(1))) {
        EXPECT_EQ(dir.Exists("MARVOLEN.001.END"), rules) << "kept only with [rules] settings";
      }
    }
  }
}

// The decided result's line missing (the cut came before it): the next open writes it, once.
TEST(ResultOnce, ALineNotYetWrittenIsWrittenByTheNextOpen) {
  TempDir dir;
  dir.Write("MARVOLEN.CFG", kConfig);
  {
    FaultyFileSystem files(MakePosixFileSystem(dir.path()));
    files.Inject(Fault{FileOp::kAppendDurably, "MARVOLEN.SCR"});
    const std::vector<DoorPath> paths = DoorPaths();
    const DoorPath& win = PathNamed(paths, "win");
    win.setup(dir);
    DoorSession session(files);
    session.Run([&] { win.run(session); });
  }
  ASSERT_TRUE(Results(dir).empty());
  std::unique_ptr<FileSystem> files = MakePosixFileSystem(dir.path());
  DoorSession visit(*files);
  visit.context.CallerName = "JANE ROE";
  visit.door.Type({"1", ""});
  EXPECT_EQ(visit.Run([&] { MakeMoveCommand(visit.context); }), -1);
  EXPECT_EQ(Results(dir),
            std::vector<std::string>{"JOHN DOE beat JANE ROE on 12-20-2026 in 40 moves!"});
  const GameRecord game = GameOnDisk(dir, 1);
  EXPECT_EQ(game.GameOver, 1);
  EXPECT_EQ(game.MoveCount, 41);
  EXPECT_EQ(game.Player2Pieces, 0);
  EXPECT_THAT(dir.Read("MARVOLEN.LOG"), HasSubstr("its line written)"));
}

// A call that is not cut off: the classic door's files are those it always left (the ending file
// lived only while the result was written), the scoreboard one line more.
TEST(ResultOnce, TheClassicDoorLeavesTheFilesItAlwaysLeft) {
  for (const char* what : {"win", "give-up"}) {
    SCOPED_TRACE(what);
    TempDir dir;
    const std::vector<DoorPath> paths = DoorPaths();
    const DoorPath& path = PathNamed(paths, what);
    path.setup(dir);
    const std::string before = dir.Read(kScoreboardFileName);
    std::unique_ptr<FileSystem> files = MakePosixFileSystem(dir.path());
    DoorSession session(*files);
    session.context.section = path.section;
    ASSERT_EQ(session.Run([&] { path.run(session); }), -1);
    std::set<std::string> names;
    for (const auto& file : std::filesystem::directory_iterator(dir.path())) {
      names.insert(file.path().filename().string());
    }
    EXPECT_EQ(names, (std::set<std::string>{"MARVOLEN.001", "MARVOLEN.NDX", "MARVOLEN.SCR",
                                            "MARVOLEN.LOG", kLockFileName}));
    const std::string line = std::string(what) == "win"
                                 ? "JOHN DOE beat JANE ROE on 12-20-2026 in 40 moves!"
                                 : "JANE ROE won the game Vs. JOHN DOE by default on 12-20-2026";
    EXPECT_EQ(dir.Read(kScoreboardFileName), before + line + "\r\n-----\r\n");
  }
}

}  // namespace
}  // namespace marvolen::testing
