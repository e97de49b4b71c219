// Golden transcripts of the real programs: one whole door call (start-up, status, a move, the
// menu, Q) and one mvkill run, each compared with a checked-in file under
// tests/fixtures/golden/. Dates and times are the real clock's, so both sides have them replaced
// by MM-DD-YYYY, MM-DD-YY and hh:mm:ss before they are compared. A change to what a caller or a
// sysop sees shows up here as a diff of the whole screen; when it is meant, run the test with
// MARVOLEN_UPDATE_GOLDEN=1 to write the new transcript and check the diff in with the change.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "common/dates.h"
#include "common/file_names.h"
#include "common/game_file_name.h"
#include "game/game_index.h"
#include "game/game_record.h"
#include "platform/clock.h"
#include "tests/support/config_text.h"
#include "tests/support/door_process.h"
#include "tests/support/temp_dir.h"

namespace marvolen {
namespace {

using testing::DoorProcess;
using testing::kCommandPrompt;
using testing::TempDir;

std::string GoldenPath(const std::string& name) {
  return std::string(MARVOLEN_FIXTURES) + "/golden/" + name;
}

// The screen with every date and time of day replaced by its pattern's name.
std::string WithoutClock(const std::string& screen) {
  static const std::regex kDate4(R"(\b\d\d-\d\d-\d{4}\b)");
  static const std::regex kDate2(R"(\b\d\d-\d\d-\d\d\b)");
  static const std::regex kTime(R"(\b\d\d:\d\d:\d\d\b)");
  std::string text = std::regex_replace(screen, kDate4, "MM-DD-YYYY");
  text = std::regex_replace(text, kDate2, "MM-DD-YY");
  return std::regex_replace(text, kTime, "hh:mm:ss");
}

// Compares `screen` with the golden file `name`, or writes it there under MARVOLEN_UPDATE_GOLDEN.
void ExpectGolden(const std::string& name, const std::string& screen) {
  const std::string text = WithoutClock(screen);
  if (std::getenv("MARVOLEN_UPDATE_GOLDEN") != nullptr) {
    std::ofstream(GoldenPath(name), std::ios::binary) << text;
    return;
  }
  std::ifstream in(GoldenPath(name), std::ios::binary);
  ASSERT_TRUE(in.good()) << GoldenPath(name);
  std::ostringstream golden;
  golden << in.rdbuf();
  EXPECT_EQ(text, golden.str()) << "run with MARVOLEN_UPDATE_GOLDEN=1 to write " << name;
}

void WriteConfiguration(const TempDir& dir) {
  dir.Write(kConfigFileName,
            testing::ConfigText{
                .bbs_name = "The Golden BBS", .sysop_first = "Gold", .sysop_last = "Sysop"}
                .Text());
}

// Game `number` between JOHN DOE and JANE ROE at the start position, last moved `when`.
void WriteGame(const TempDir& dir, int number, int16_t turn, const std::string& when) {
  GameRecord game;
  ResetGameRecord(game);
  SetInitialPosition(game);
  game.Player1Name = "JOHN DOE";
  game.Player2Name = "JANE ROE";
  game.Turn = turn;
  game.MoveCount = turn == kTurnGivenUp ? 4 : 0;
  game.GameOver = turn == kTurnGivenUp ? 1 : 0;
  game.LastMoveTime = when;
  dir.Write(GameFileName(number), PackGameRecord(game));
}

TEST(GoldenTranscript, AWholeDoorCall) {
  TempDir dir;
  WriteConfiguration(dir);
  WriteGame(dir, 1, kTurnPlayer1, "12-01-26 09:00:00");
  dir.Write(kIndexFileName, PackIndexEntry(IndexEntry{"JOHN DOE", "JANE ROE", "PL1", "0", 2}));

  DoorProcess door(dir.path(), "JOHN DOE", 1);
  ASSERT_TRUE(door.started());
  door.Type("\r\r");  // the banner's key and the status report's key
  ASSERT_TRUE(door.WaitFor(kCommandPrompt)) << door.output();
  // A move in game 1 and Enter to save it; then the listing, and Q.
  door.Type("M\r1\rF2-E3\r\r");
  ASSERT_TRUE(door.WaitFor(kCommandPrompt, 2)) << door.output();
  door.Type("L\r\r");  // the listing ends with a key wait
  ASSERT_TRUE(door.WaitFor(kCommandPrompt, 3)) << door.output();
  door.Type("Q\r");
  EXPECT_EQ(door.Finish(), 0) << door.output();
  ExpectGolden("door_call.txt", door.output());
}

TEST(GoldenTranscript, AMaintenanceRunsConsole) {
  TempDir dir;
  WriteConfiguration(dir);
  const std::string today = FormatDate2(MakeSystemClock()->Now().date) + " 09:00:00";
  WriteGame(dir, 1, kTurnGivenUp, today);  // given up: deleted
  WriteGame(dir, 2, kTurnPlayer2, today);  // in play: kept, renumbered to 1
  dir.Write(kIndexFileName, PackIndexEntry(IndexEntry{"JOHN DOE", "JANE ROE", "W-2", " 4", 2}) +
                                PackIndexEntry(IndexEntry{"JOHN DOE", "JANE ROE", "PL2", "0", 1}));

  testing::Finished run = testing::RunToEnd(dir.path(), {testing::kMvkillProgram});
  EXPECT_EQ(run.status, 0) << run.output;
  ExpectGolden("mvkill_console.txt", run.output);
}

}  // namespace
}  // namespace marvolen
