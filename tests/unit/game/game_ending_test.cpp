/*
 * Checks how the lines of a game's ending file are read in the light of its record. Each line
 * carries a side and a move count, and ReadEnding weighs them against the record's turn, move
 * count and game-over flag to tell a waiting offer, a finished result, a result still to be saved,
 * or nothing. The later tests cover files of other games, unreadable lines, and appending, which
 * must leave a file that loads again even after a write was cut off.
 */
#include "game/game_ending.h"

#include <gtest/gtest.h>

#include "common/game_file_name.h"
#include "tests/support/temp_dir.h"

namespace marvolen {
namespace {

constexpr const char* kHeader = "MARVOLEN ENDING ALPHA vs BRAVO\r\n";

// The names must match those in kHeader, otherwise the file would be read as another game's. Turn
// is 1 or 2 for the side to move; the cases use 4 for a game given up.
GameRecord Record(int16_t turn, int16_t moves, int16_t game_over) {
  GameRecord game;
  ResetGameRecord(game);
  game.Player1Name = "ALPHA";
  game.Player2Name = "BRAVO";
  game.Turn = turn;
  game.MoveCount = moves;
  game.GameOver = game_over;
  return game;
}

// These helpers set just the expected fields and leave the rest at their defaults, so comparing
// with them also proves that nothing else was reported.
GameEnding Offer(int side) {
  GameEnding e;
  e.OfferBy = side;
  return e;
}
// The side is the one whose offer was declined and who is still to be told, not the one who
// declined.
GameEnding Declined(int side) {
  GameEnding e;
  e.DeclinedFor = side;
  return e;
}
// A result whose save was cut off, to be finished.
GameEnding Unsaved(EndingWord word, int side, const std::string& date, const std::string& time,
                   int64_t from = 0, std::vector<Square> path = {}) {
  GameEnding e;
  // The move count is fixed at 5 because every line in the table below carries that count.
  e.Unsaved = EndingLine{word, side, 5, date, time, from, std::move(path)};
  return e;
}
GameEnding Ended(GameResult result, int side) {
  GameEnding e;
  e.Result = result;
  e.ResultSide = side;
  return e;
}

// The record is the truth: every state a kill between a line and the record's save can leave
// reads as the game the record describes, never as a game both drawn and in play.
TEST(GameEnding, TheFileCountsOnlyWhereTheRecordAgrees) {
  // A line holds its word, side, move count, date and time; WON and GAVEUP add a number, and WON
  // the path as well. OFFER, DECLINED and TOLD name the side that made the offer, while DRAWN
  // names the side that accepted it.
  const std::string offer = "OFFER 1 5 12-20-2026 10:00:00\r\n";
  const std::string drawn = "DRAWN 2 5 12-20-2026 11:00:00\r\n";
  const std::string declined = "DECLINED 1 5 12-20-2026 11:00:00\r\n";
  const std::string told = "TOLD 1 5 12-20-2026 12:00:00\r\n";
  const std::string time = "TIME 2 5 12-24-2026 03:00:00\r\n";
  // Rows count up from H as 0 and the digit is the column, so C3-E5-G7 reads as {3, 5}, {5, 3},
  // {7, 1}.
  const std::string won = "WON 2 5 12-20-2026 11:00:00 812 C3-E5-G7\r\n";
  const std::string gave_up = "GAVEUP 1 5 12-20-2026 11:00:00 0\r\n";
  // The same lines give different answers as the record changes. After OFFER 1 5 and DRAWN 2 5, a
  // record with side 2 to move at move 5 means a draw still to be saved; with the game over as
  // well, it is drawn; at move 6 the lines no longer count. An offer by side 1 waits only while
  // side 2 is to move. A give-up may come from the side not to move, but a win may not.
  struct Case {
    const char* what;
    std::string text;
    GameRecord game;
    GameEnding expected;
  } cases[] = {
      {"no file", "", Record(2, 5, 0), {}},
      {"an offer waits", kHeader + offer, Record(2, 5, 0), Offer(1)},
      {"the offer's save never happened", kHeader + offer, Record(1, 5, 0), {}},
      {"moves made since", kHeader + offer, Record(2, 7, 0), {}},
      // A result decided and not saved is finished at the next open; no offer is put again.
      {"the accepting save never happened: a draw to finish", kHeader + offer + drawn,
       Record(2, 5, 0), Unsaved(EndingWord::kDrawn, 2, "12-20-2026", "11:00:00")},
      {"drawn", kHeader + offer + drawn, Record(2, 5, 1), Ended(GameResult::kDrawn, 2)},
      {"given up after an accepting save that never happened",
       kHeader + offer + drawn,
       Record(4, 5, 1),
       {}},
      {"won by capture after an accepting save that never happened",
       kHeader + offer + drawn,
       Record(1, 6, 1),
       {}},
      {"declined, not yet told", kHeader + offer + declined, Record(1, 5, 0), Declined(1)},
      {"declined and told", kHeader + offer + declined + told, Record(1, 5, 0), {}},
      {"offered again after being told", kHeader + offer + declined + told + offer, Record(2, 5, 0),
       Offer(1)},
      {"lost on time", kHeader + offer + time, Record(2, 5, 1), Ended(GameResult::kTimeLost, 2)},
      {"the run's save never happened: a loss on time to finish", kHeader + offer + time,
       Record(2, 5, 0), Unsaved(EndingWord::kTime, 2, "12-24-2026", "03:00:00")},
      {"a win whose save never happened", kHeader + won, Record(2, 5, 0),
       Unsaved(EndingWord::kWon, 2, "12-20-2026", "11:00:00", 812, {{3, 5}, {5, 3}, {7, 1}})},
      {"a win saved", kHeader + won, Record(1, 6, 1), {}},
      {"a give-up by the side not to move", kHeader + gave_up, Record(2, 5, 0),
       Unsaved(EndingWord::kGaveUp, 1, "12-20-2026", "11:00:00")},
      {"a give-up saved", kHeader + gave_up, Record(4, 5, 1), {}},
      {"a win for the side not to move", kHeader + won, Record(1, 5, 0), {}},
      {"a result passed over by an older door, then an offer", kHeader + drawn + offer,
       Record(2, 5, 0), Offer(1)},
      {"a result for the other side does not count", kHeader + offer + drawn, Record(1, 5, 1), {}},
      {"LF line ends", "MARVOLEN ENDING ALPHA vs BRAVO\nOFFER 1 5 12-20-2026 10:00:00\n",
       Record(2, 5, 0), Offer(1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ReadEnding(c.text, c.game), c.expected);
  }
}

TEST(GameEnding, AnotherGamesFileAndBadLinesAreNotRead) {
  // With another game's header, the offer below it is not reported, even though its side and move
  // count would fit this record.
  GameEnding foreign;
  foreign.Foreign = true;
  EXPECT_EQ(ReadEnding("MARVOLEN ENDING ALPHA vs CHARLIE\r\nOFFER 1 5 12-20-2026 10:00:00\r\n",
                       Record(2, 5, 0)),
            foreign);
  // Seven lines fail: an unknown side, a count that is not a number, a missing time, an unknown
  // word, a count too large for the record's 16-bit field, an overlong line and binary bytes. The
  // good offer comes last to show that reading goes on past them.
  const std::string text = std::string(kHeader) +
                           "OFFER 3 5 12-20-2026 10:00:00\r\n"
                           "OFFER 1 x 12-20-2026 10:00:00\r\n"
                           "OFFER 1 5 12-20-2026\r\n"
                           "PASS 1 5 12-20-2026 10:00:00\r\n"
                           "OFFER 1 99999 12-20-2026 10:00:00\r\n" +
                           std::string(200, 'A') + "\r\n" + "\x01\xff\x1b[2J\r\n" +
                           "OFFER 1 5 12-20-2026 10:00:00\r\n";
  GameEnding expected = Offer(1);
  expected.BadLines = 7;
  EXPECT_EQ(ReadEnding(text, Record(2, 5, 0)), expected);
}

TEST(GameEnding, AppendStartsAFileWithItsGameAndReplacesAnotherGamesFile) {
  testing::TempDir dir;
  std::unique_ptr<FileSystem> files = MakePosixFileSystem(dir.path());
  const GameRecord game = Record(1, 5, 0);
  const EndingLine line{EndingWord::kOffer, 1, 5, "12-20-2026", "10:00:00", 0, {}};
  // Starts as true so that the check below proves the call itself sets it to false.
  bool replaced = true;
  ASSERT_TRUE(AppendEnding(*files, 3, game, line, &replaced).ok());
  EXPECT_FALSE(replaced);
  ASSERT_TRUE(AppendEnding(*files, 3, game, line, &replaced).ok());
  const std::string one = "OFFER 1 5 12-20-2026 10:00:00\r\n";
  // The second append adds its line without repeating the header.
  EXPECT_EQ(dir.Read("MARVOLEN.003.END"), kHeader + one + one);

  // An empty file (a first write cut off) is taken as new; another game's file is replaced.
  dir.Write("MARVOLEN.004.END", "");
  ASSERT_TRUE(AppendEnding(*files, 4, game, line, &replaced).ok());
  EXPECT_FALSE(replaced);
  EXPECT_EQ(dir.Read("MARVOLEN.004.END"), kHeader + one);
  // A last line cut off by a kill stays alone: one bad line, and the line appended reads.
  dir.Write("MARVOLEN.006.END", std::string(kHeader) + "DECLINED 2 5 12-20");
  ASSERT_TRUE(AppendEnding(*files, 6, game, line, &replaced).ok());
  EXPECT_EQ(dir.Read("MARVOLEN.006.END"), kHeader + std::string("DECLINED 2 5 12-20\r\n") + one);
  GameEnding after_torn = Offer(1);
  after_torn.BadLines = 1;
  // The line was appended with side 1 to move, but the offer counts only once the record has
  // passed the turn to side 2, hence the different record here.
  EXPECT_EQ(LoadEnding(*files, 6, Record(2, 5, 0)).value(), after_torn);
  dir.Write("MARVOLEN.005.END", "MARVOLEN ENDING X vs Y\r\nDRAWN 1 5 12-20-2026 10:00:00\r\n");
  ASSERT_TRUE(AppendEnding(*files, 5, game, line, &replaced).ok());
  EXPECT_TRUE(replaced);
  // Nothing of the other game's text remains; its DRAWN line must not end up under this game's
  // header.
  EXPECT_EQ(dir.Read("MARVOLEN.005.END"), kHeader + one);
  Result<GameEnding> loaded = LoadEnding(*files, 5, Record(2, 5, 0));
  ASSERT_TRUE(loaded.ok());
  EXPECT_EQ(loaded->OfferBy, 1);
  // A missing file loads as a success with an empty ending, so a game without offers needs no
  // file.
  EXPECT_EQ(LoadEnding(*files, 9, game)->OfferBy, 0) << "no file: nothing pending";
}

}  // namespace
}  // namespace marvolen
