// Draws and deadlines end to end, with the real marvo34 and mvkill: a draw offered on one call is
// accepted on the opponent's next call after a mvkill run has renumbered the game in between; a
// declined offer is told once; a real run with days_per_move = 3 ends an overdue game on time.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ctime>
#include <string>

#include "common/game_file_name.h"
#include "game/game_index.h"
#include "game/game_record.h"
#include "tests/support/config_text.h"
#include "tests/support/door_call.h"
#include "tests/support/door_process.h"
#include "tests/support/lobby_files.h"
#include "tests/support/temp_dir.h"

namespace marvolen {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

using testing::CallAtPrompt;
using testing::DoorProcess;
using testing::kCommandPrompt;
using testing::TempDir;

// The local date `days_ago` days back, as a LastMoveTime ("MM-DD-YY hh:mm:ss").
std::string DaysAgo(int days_ago) {
  // The cast makes the multiplication run in time_t rather than int, and 0 gives today.
  std::time_t now = std::time(nullptr) - static_cast<std::time_t>(days_ago) * 86400;
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  // The clock time is fixed at noon, so records made by these tests differ only in their date; the
  // text is 17 characters and fits the buffer.
  std::strftime(text, sizeof text, "%m-%d-%y 12:00:00", &local);
  return text;
}
// The scoreboard lines carry a four-digit year, unlike the two-digit one DaysAgo writes into a
// record.
std::string Today4() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[16];
  std::strftime(text, sizeof text, "%m-%d-%Y", &local);
  return text;
}

// The count of 6 has to agree with the " 6" in the index entries the tests write beside these
// records, and it comes back as "after 6 moves!" in the scoreboard lines.
GameRecord InPlay(const std::string& one, const std::string& two, int16_t turn, int days_ago) {
  GameRecord game = testing::GameInPlay(one, two);
  game.Turn = turn;
  game.MoveCount = 6;
  game.LastMoveTime = DaysAgo(days_ago);
  return game;
}

void WriteSettings(const TempDir& dir, const std::string& ini) {
  dir.Write("MARVOLEN.CFG", testing::ConfigText{.bbs_name = "The Draw BBS",
                                                .sysop_first = "Draw",
                                                .sysop_last = "Sysop",
                                                .ascii_bulletin = "MVBULL.ASC",
                                                .ansi_bulletin = "MVBULL.ANS"}
                                .Text());
  dir.Write("MARVOLEN.INI", ini);
}

TEST(DrawsEndToEnd, AnOfferSurvivesARenumberingAndIsAccepted) {
  TempDir dir;
  WriteSettings(dir, "[rules]\r\ndraw_offers = yes\r\n[web]\r\nhtml_bulletin = MVWEB.HTM\r\n");
  // This finished game in slot 1 is what forces the renumbering: the run removes it, so game 2
  // becomes game 1. Without it the offer would never have to change its number.
  GameRecord given_up = InPlay("ALPHA", "BRAVO", 4, 1);
  given_up.GameOver = 1;
  dir.Write(GameFileName(1), PackGameRecord(given_up));
  dir.Write(GameFileName(2), PackGameRecord(InPlay("JOHN DOE", "JANE ROE", 1, 1)));
  // Entries stand in game-number order with nothing between them, so game n starts at (n - 1) *
  // kIndexEntrySize.
  dir.Write(kIndexFileName, PackIndexEntry(IndexEntry{"ALPHA", "BRAVO", "W-1", " 6", 2}) +
                                PackIndexEntry(IndexEntry{"JOHN DOE", "JANE ROE", "PL1", " 6", 1}));

  // JOHN DOE is player one and Turn is 1, so he opens game 2 on his own move; D and Y make the
  // offer, which is kept in the game's END file until it is answered.
  const std::string offered = CallAtPrompt(dir, "JOHN DOE", 1, "M\r2\rD\rY\r\r");
  EXPECT_THAT(offered, HasSubstr("(G)ive up, (D)raw, Move")) << offered;
  EXPECT_TRUE(dir.Exists("MARVOLEN.002.END"));

  // The daily run deletes game 1 and renumbers game 2, its offer with it.
  testing::Finished run = testing::RunToEnd(dir.path(), {testing::kMvkillProgram});
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_FALSE(dir.Exists("MARVOLEN.002"));
  EXPECT_FALSE(dir.Exists("MARVOLEN.002.END"));
  ASSERT_TRUE(dir.Exists("MARVOLEN.001.END"));

  // The record was written with Turn 1, yet JANE ROE is told to move: the open offer waits for her
  // answer, now under number 1.
  const std::string status = CallAtPrompt(dir, "JANE ROE", 2, "Y\r\r");
  EXPECT_THAT(status, HasSubstr("Yo! It's your move in game: 1, that's it.")) << status;
  const std::string accepted = CallAtPrompt(dir, "JANE ROE", 2, "M\r1\rY\r\r\r");
  EXPECT_THAT(accepted, HasSubstr("JOHN DOE offers a draw.  Accept (y/N) ? ")) << accepted;
  Result<GameRecord> game = UnpackGameRecord(dir.Read(GameFileName(1)));
  ASSERT_TRUE(game.ok());
  // GameOver is 1 for a win and a draw alike; the index code DRW is what tells them apart.
  EXPECT_EQ(game->GameOver, 1);
  EXPECT_EQ(UnpackIndexEntry(dir.Read(kIndexFileName)).NextCode, "DRW");
  const std::string result =
      "JOHN DOE and JANE ROE agreed a draw on " + Today4() + " after 6 moves!";
  // The whole file is compared, so the deleted game must have left no line of its own. The count
  // is still 6: neither the offer nor its acceptance is a move.
  EXPECT_EQ(dir.Read("MARVOLEN.SCR"), result + "\r\n-----\r\n");
  EXPECT_THAT(dir.Read("MARVOLEN.LOG"),
              HasSubstr("Caller accepted the draw offer: the game is drawn"));
  const std::string list = CallAtPrompt(dir, "JOHN DOE", 1, "L\r\r");
  EXPECT_THAT(list, HasSubstr("DRW")) << list;

  // The door's quit writes both bulletins and the web page from the index, the daily run from the
  // game files.
  DoorProcess quitting(dir.path(), "JOHN DOE", 1);
  // Q ends the call instead of returning to the prompt, so the door is driven by hand here, and
  // Finish comes before the files it writes are read.
  quitting.Type("\r\r");
  ASSERT_TRUE(quitting.WaitFor(kCommandPrompt)) << quitting.output();
  quitting.Type("Q\r");
  quitting.Finish();
  // Pass 0 reads what the door wrote at Q; the run at its end writes the files again, and pass 1
  // reads those.
  for (int pass = 0; pass < 2; ++pass) {
    for (const char* bulletin : {"MVBULL.ASC", "MVBULL.ANS"}) {
      const std::string text = dir.Read(bulletin);
      EXPECT_THAT(text, HasSubstr("DRW    ")) << bulletin << " pass " << pass;
      EXPECT_THAT(text, HasSubstr(result)) << bulletin;
    }
    EXPECT_THAT(dir.Read("MVWEB.HTM"), HasSubstr("Game over: drawn")) << pass;
    ASSERT_EQ(testing::RunToEnd(dir.path(), {testing::kMvkillProgram}).status, 0);
  }
  EXPECT_EQ(UnpackIndexEntry(dir.Read(kIndexFileName)).NextCode, "DRW") << "after the run too";
}

TEST(DrawsEndToEnd, ADeclinedOfferIsToldOnceAndTheOffererMoves) {
  TempDir dir;
  WriteSettings(dir, "[rules]\r\ndraw_offers = yes\r\n");
  dir.Write(GameFileName(1), PackGameRecord(InPlay("JOHN DOE", "JANE ROE", 1, 1)));
  dir.Write(kIndexFileName, PackIndexEntry(IndexEntry{"JOHN DOE", "JANE ROE", "PL1", " 6", 1}));
  CallAtPrompt(dir, "JOHN DOE", 1, "M\r1\rD\rY\r\r");
  CallAtPrompt(dir, "JANE ROE", 2, "M\r1\rN\r\r\r");
  EXPECT_EQ(UnpackIndexEntry(dir.Read(kIndexFileName)).NextCode, "PL1");
  // The Enter after the game number answers the notice of the declined offer; only then is the
  // move typed.
  const std::string first = CallAtPrompt(dir, "JOHN DOE", 1, "M\r1\r\rF2-E3\r\r");
  EXPECT_THAT(first, HasSubstr("Your draw offer was declined.")) << first;
  // From 6 to 7: the move was accepted, and the declined offer cost JOHN DOE neither his turn nor
  // a count.
  EXPECT_EQ(UnpackGameRecord(dir.Read(GameFileName(1)))->MoveCount, 7);
  const std::string second = CallAtPrompt(dir, "JOHN DOE", 1, "M\r1\r\r");
  EXPECT_THAT(second, Not(HasSubstr("declined"))) << second;
}

TEST(DeadlinesEndToEnd, TheDailyRunEndsAnOverdueGameOnTime) {
  TempDir dir;
  WriteSettings(dir, "[rules]\r\ndays_per_move = 3\r\n");
  // With 3 days allowed, game 1 at 2 days has 1 left and must stay open, while game 2 at 4 days is
  // overdue.
  dir.Write(GameFileName(1), PackGameRecord(InPlay("JOHN DOE", "JANE ROE", 2, 2)));
  dir.Write(GameFileName(2), PackGameRecord(InPlay("ALPHA", "BRAVO", 1, 4)));
  dir.Write(kIndexFileName, PackIndexEntry(IndexEntry{"JOHN DOE", "JANE ROE", "PL2", " 6", 1}) +
                                PackIndexEntry(IndexEntry{"ALPHA", "BRAVO", "PL1", " 6", 1}));
  // This call comes before the run, so the days left are worked out by the door itself.
  const std::string status = CallAtPrompt(dir, "JANE ROE", 2, "Y\r\r");
  EXPECT_THAT(status, HasSubstr("Yo! It's your move in game: 1 (1 day left), that's it."))
      << status;
  testing::Finished run = testing::RunToEnd(dir.path(), {testing::kMvkillProgram});
  ASSERT_EQ(run.status, 0) << run.output;
  // The run that ends a game on time leaves it in its slot, so both numbers still hold and ALPHA
  // can open game 2 below.
  EXPECT_EQ(UnpackGameRecord(dir.Read(GameFileName(2)))->GameOver, 1);
  EXPECT_EQ(UnpackGameRecord(dir.Read(GameFileName(1)))->GameOver, 0);
  const std::string index = dir.Read(kIndexFileName);
  // Turn was 1, so ALPHA, player one, ran out of time and the win goes to player two: W-2.
  EXPECT_EQ(UnpackIndexEntry(index.substr(kIndexEntrySize)).NextCode, "W-2");
  EXPECT_EQ(dir.Read("MARVOLEN.SCR"),
            "BRAVO beat ALPHA on time on " + Today4() + " after 6 moves!\r\n-----\r\n");
  // The 4 days come from DaysAgo(4); the match stops before the date that follows.
  EXPECT_THAT(dir.Read("MARVOLEN.LOG"),
              HasSubstr("MARVOLEN.002 lost on time by ALPHA: 4 Days since "));
  // The loser tries to move after the deadline and is turned away, as in any finished game.
  const std::string over = CallAtPrompt(dir, "ALPHA", 1, "M\r2\rF2-E3\r\r");
  EXPECT_THAT(over, HasSubstr("This game is History partner.")) << over;
}

}  // namespace
}  // namespace marvolen
