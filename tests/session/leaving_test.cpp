#include "door/leaving.h"

#include <gtest/gtest.h>

#include "publish/game_index.h"
#include "tests/support/session_fixture.h"

namespace marvolen {
namespace {

using testing::SessionFixture;

void WriteIndex(SessionFixture& f, int games) {
  std::string bytes;
  for (int game = 1; game <= games; ++game) {
    bytes += PackIndexEntry(IndexEntry{"PLAYER " + std::to_string(game), "**", "---", "0", 2});
  }
  f.dir.Write("MARVOLEN.NDX", bytes);
}

TEST(Goodbye, ThanksLogsAndHangsUp) {
  SessionFixture f;
  int status = f.Run([&] { GoodbyeCommand(f.context); });
  EXPECT_EQ(status, kExitNormal);
  EXPECT_EQ(f.door.Transcript(), "\n{7}Thanks for calling!\n\n<hangup><exit 0>");
  EXPECT_EQ(f.dir.Read("MARVOLEN.LOG"), "Node 1: Caller used (G)oodbye Option in Door\r\n");
}

TEST(Goodbye, OnTheBbssOwnLineSaysThatTheBbsKeepsIt) {
  SessionFixture f;
  f.state.BbsKeepsLine = 1;
  int status = f.Run([&] { GoodbyeCommand(f.context); });
  EXPECT_EQ(status, kExitNormal);
  EXPECT_EQ(f.door.Transcript(),
            "\n{7}Thanks for calling!\n\n"
            "The door cannot hang up this line: log off at the BBS to hang up.\n<hangup><exit 0>");
  EXPECT_EQ(f.dir.Read("MARVOLEN.LOG"),
            "Node 1: Caller used (G)oodbye Option in Door\r\n"
            "Node 1: The BBS kept the line: a door on standard I/O cannot hang up\r\n");
}

TEST(Quit, FarewellThenBothBulletinsWithTwoDotsAGame) {
  SessionFixture f;
  f.config.AsciiBulletin = "MVBULL.ASC";
  f.config.AnsiBulletin = "MVBULL.ANS";
  WriteIndex(f, 3);
  int status = f.Run([&] { QuitCommand(f.context); });
  EXPECT_EQ(status, kExitNormal);
  EXPECT_EQ(f.door.Screen(),
            "\f\n\nThank you for playing Marvolen, brought to you by\nSYSOP SMITH\nand\n"
            "THE TEST BBS\n\n\nPlease wait while I update the scoreboard .......\n");
  std::string ascii = f.dir.Read("MVBULL.ASC");
  EXPECT_NE(ascii.find("  3 PLAYER 3"), std::string::npos);
  EXPECT_NE(f.dir.Read("MVBULL.ANS").find("\x1b[0;37;1m  3"), std::string::npos);
  EXPECT_FALSE(f.dir.Exists("MARVOLEN.LOG"));  // nothing is logged for Q
}

TEST(Quit, ADamagedIndexIsLogged) {
  SessionFixture f;
  WriteIndex(f, 2);
  f.dir.Write("MARVOLEN.NDX", f.dir.Read("MARVOLEN.NDX") + "x");
  f.Run([&] { QuitCommand(f.context); });
  EXPECT_EQ(f.context.table.count, 2);
  EXPECT_NE(f.dir.Read("MARVOLEN.LOG").find("MARVOLEN.NDX is damaged"), std::string::npos);
}

TEST(Quit, NullBulletinsStillReadTheIndexAndWriteNothing) {
  SessionFixture f;
  WriteIndex(f, 2);
  int status = f.Run([&] { QuitCommand(f.context); });
  EXPECT_EQ(status, kExitNormal);
  EXPECT_NE(f.door.Screen().find("Please wait while I update the scoreboard .\n"),
            std::string::npos);
  EXPECT_EQ(f.context.table.count, 2);
  EXPECT_FALSE(f.dir.Exists("NULL"));
}

}  // namespace
}  // namespace marvolen
