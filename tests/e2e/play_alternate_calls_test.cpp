// Two real marvo34 processes playing one stored game to its end on alternate calls, each call a
// separate door process started the way a BBS starts it (a DOOR32.SYS of its own, standard input
// and output as the caller's line).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "common/game_file_name.h"
#include "game/game_index.h"
#include "game/game_record.h"
#include "tests/support/config_text.h"
#include "tests/support/door_call.h"
#include "tests/support/temp_dir.h"

using ::testing::HasSubstr;

namespace marvolen {
namespace {

using testing::CallAtPrompt;
using testing::TempDir;

void WriteSetup(const TempDir& dir) {
  dir.Write(
      "MARVOLEN.CFG",
      testing::ConfigText{.bbs_name = "The Play BBS", .sysop_first = "Play", .sysop_last = "Sysop"}
          .Text());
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
  std::string john = CallAtPrompt(dir, "JOHN DOE", 1, "M\r1\rf2-e3\rL\rYour move!\r\r\r");
  EXPECT_THAT(john, HasSubstr("Saving your game information .")) << john;
  EXPECT_EQ(UnpackIndexEntry(dir.Read(kIndexFileName)),
            (IndexEntry{"JOHN DOE", "JANE ROE", "PL2", " 1", 2}));

  // Jane reads it, does not answer, and steps into John's reach.
  std::string jane = CallAtPrompt(dir, "JANE ROE", 2, "M\r1\rn\rC5-D4\r\r");
  EXPECT_THAT(jane, HasSubstr("Here is a message from JOHN DOE")) << jane;
  EXPECT_THAT(jane, HasSubstr("Your move!"));

  // John takes her last piece: the win, a key, no further capture, and Enter to save.
  john = CallAtPrompt(dir, "JOHN DOE", 1, "M\r1\rE3-C5\r\r\r\r");
  EXPECT_THAT(john, HasSubstr("Congratulations!  You just beat JANE ROE!")) << john;
  EXPECT_THAT(john, HasSubstr("MOVES:  3"));

  // Jane comes back to a finished game.
  jane = CallAtPrompt(dir, "JANE ROE", 2, "M\r1\rB0-C1\r\r");
  EXPECT_THAT(jane, HasSubstr("This game is History partner.")) << jane;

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
  EXPECT_THAT(scoreboard, HasSubstr(" in 2 moves!\r\n-----\r\n"));

  std::string log = dir.Read("MARVOLEN.LOG");
  EXPECT_EQ(Count(log, "Caller selected (M)ake Move in Game 001"), 4u) << log;
  EXPECT_EQ(Count(log, "Caller just won the Game!"), 1u);
}

}  // namespace
}  // namespace marvolen
