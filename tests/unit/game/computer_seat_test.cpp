/*
 * Checks how a game's side file marks one seat as the computer's and how that seat is shown. The
 * text is written from a ComputerSeat and parsed against the names in the game record, so a file
 * counts only if its name and seat number agree with that record. Loading keeps a game without the
 * file apart from one whose file does not fit, and the labels add the level to the computer's name
 * alone.
 */
#include "game/computer_seat.h"

#include <gtest/gtest.h>

#include "common/error_numbers.h"
#include "common/game_file_name.h"
#include "tests/support/temp_dir.h"

namespace marvolen {
namespace {

// The names are set after the reset so that they are what the record holds when SeatNamesOf reads
// it.
GameRecord Game(const std::string& player1, const std::string& player2) {
  GameRecord game;
  ResetGameRecord(game);
  game.Player1Name = player1;
  game.Player2Name = player2;
  return game;
}

// Only a file that names the record's seat makes the seat the computer's; anything else is not
// a computer seat of this game.
TEST(ComputerSeat, TheFileMakesTheSeatTheComputersOnlyWhereItFitsTheRecord) {
  const GameRecord game = Game("ALICE SMITH", "THE COMPUTER");
  const ComputerSeat seat{kPlayer2Side, 4, "THE COMPUTER"};
  EXPECT_EQ(ComputerSeatText(seat), "MARVOLEN COMPUTER THE COMPUTER\r\nSEAT 2\r\nLEVEL 4\r\n");
  EXPECT_EQ(ParseComputerSeat(ComputerSeatText(seat), SeatNamesOf(game)), seat);
  // Plain LF line ends and a last line without its end are accepted, although the writer uses
  // CRLF.
  EXPECT_EQ(ParseComputerSeat("MARVOLEN COMPUTER THE COMPUTER\nSEAT 2\nLEVEL 1", SeatNamesOf(game)),
            (ComputerSeat{kPlayer2Side, 1, "THE COMPUTER"}));
  // Levels 0 and 5 lie just outside the accepted range, and 44 shows that the whole number is
  // read, not just its first digit. A missing LEVEL line is refused too; no default level is
  // filled in.
  const char* unfit[] = {
      "",
      "MARVOLEN COMPUTER HAL\r\nSEAT 2\r\nLEVEL 4\r\n",           // another game's seat
      "MARVOLEN COMPUTER THE COMPUTER\r\nSEAT 1\r\nLEVEL 4\r\n",  // seat 1 is ALICE's name
      "MARVOLEN COMPUTER THE COMPUTER\r\nSEAT 3\r\nLEVEL 4\r\n",
      "MARVOLEN COMPUTER THE COMPUTER\r\nSEAT 2\r\nLEVEL 5\r\n",
      "MARVOLEN COMPUTER THE COMPUTER\r\nSEAT 2\r\nLEVEL 0\r\n",
      "MARVOLEN COMPUTER THE COMPUTER\r\nSEAT 2\r\nLEVEL 44\r\n",
      "MARVOLEN COMPUTER THE COMPUTER\r\nSEAT 2\r\n",
      "MARVOLEN HISTORY ALICE SMITH vs THE COMPUTER\r\n",
  };
  for (const char* text : unfit) {
    SCOPED_TRACE(text);
    EXPECT_EQ(ParseComputerSeat(text, SeatNamesOf(game)), std::nullopt);
  }
}

TEST(ComputerSeat, LoadedFromItsSideFileAndDamagedWhenItDoesNotFit) {
  testing::TempDir dir;
  std::unique_ptr<FileSystem> files = MakePosixFileSystem(dir.path());
  const GameRecord game = Game("ALICE SMITH", "THE COMPUTER");

  // A missing file is a success holding no seat, so callers must check both the result and the
  // optional inside it.
  Result<std::optional<ComputerSeat>> none = LoadComputerSeat(*files, 7, SeatNamesOf(game));
  ASSERT_TRUE(none);
  EXPECT_EQ(*none, std::nullopt);  // a game of two callers

  const ComputerSeat seat{kPlayer2Side, 3, "THE COMPUTER"};
  ASSERT_TRUE(SaveComputerSeat(*files, 7, seat));
  // The game number is padded to three digits in the file name: game 7 uses "007".
  EXPECT_EQ(dir.Read("MARVOLEN.007.CMP"), ComputerSeatText(seat));
  Result<std::optional<ComputerSeat>> loaded = LoadComputerSeat(*files, 7, SeatNamesOf(game));
  ASSERT_TRUE(loaded);
  EXPECT_EQ(*loaded, seat);
  EXPECT_TRUE(IsComputerSeat(*loaded, kPlayer2Side));
  EXPECT_FALSE(IsComputerSeat(*loaded, kPlayer1Side));

  dir.Write("MARVOLEN.007.CMP", "MARVOLEN COMPUTER THE COMP");  // torn
  // Parsing alone answers nullopt for text that does not fit. Loading must turn that into an
  // error, or a damaged file would look like a game between two callers.
  Result<std::optional<ComputerSeat>> torn = LoadComputerSeat(*files, 7, SeatNamesOf(game));
  ASSERT_FALSE(torn);
  EXPECT_EQ(torn.number(), kDamagedFile);
}

TEST(ComputerSeat, TheLabelNamesTheLevelAndCutsOnlyTheName) {
  // The suffix " (level 4)" takes 10 characters and is kept whole. "THE COMPUTER" has 12, so width
  // 22 just fits; width 21 leaves 11 for the name and drops its last letter. Width 26 leaves 16,
  // which ends on the blank after "OF", and that blank is removed.
  struct Case {
    std::string name;
    int level;
    std::size_t width;
    std::string label;
  } cases[] = {
      {"THE COMPUTER", 4, 25, "THE COMPUTER (level 4)"},
      {"THE COMPUTER", 1, 22, "THE COMPUTER (level 1)"},
      {"THE COMPUTER", 2, 21, "THE COMPUTE (level 2)"},
      {"DEEP THOUGHT OF MAGRATHEA", 3, 29, "DEEP THOUGHT OF MAG (level 3)"},
      {"DEEP THOUGHT OF MAGRATHEA", 3, 26, "DEEP THOUGHT OF (level 3)"},  // the cut's blank goes
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(ComputerLabel(ComputerSeat{kPlayer2Side, c.level, c.name}, c.width), c.label);
  }
  const std::optional<ComputerSeat> seat = ComputerSeat{kPlayer2Side, 4, "THE COMPUTER"};
  EXPECT_EQ(ComputerSeatLabel(seat, kPlayer2Side, "THE COMPUTER", 25), "THE COMPUTER (level 4)");
  // For the other seat, or with no computer seat, the given name comes back without a level.
  EXPECT_EQ(ComputerSeatLabel(seat, kPlayer1Side, "THE COMPUTER", 25), "THE COMPUTER");
  EXPECT_EQ(ComputerSeatLabel(std::nullopt, kPlayer2Side, "THE COMPUTER", 25), "THE COMPUTER");
}

}  // namespace
}  // namespace marvolen
