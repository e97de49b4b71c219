// Draw offers ([rules] draw_offers = yes): D on the caller's turn, the offer put to the opponent
// on his next visit, accepted (the game drawn) or declined (the offerer told once), and the bytes
// they leave in the record, the index, the scoreboard and MARVOLEN.nnn.END.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "door/leaving.h"
#include "lobby/view_game.h"
#include "play/make_move.h"
#include "tests/support/lobby_files.h"
#include "tests/support/session_fixture.h"

namespace marvolen {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

using testing::Entry;
using testing::GameInPlay;
using testing::GameOnDisk;
using testing::IndexEntryOnDisk;
using testing::SessionFixture;

constexpr const char* kHeader = "MARVOLEN ENDING JOHN DOE vs JANE ROE\r\n";
constexpr const char* kDrawOptions =
    "Select an Option:\n(L)eave Message, (R)edraw, (G)ive up, (D)raw, Move  [i.e. A5-B6] "
    "(ENTER)=Quit ? ";

class DrawOfferTest : public ::testing::Test {
 protected:
  DrawOfferTest() {
    testing::WriteIndex(f.dir, {Entry("JOHN DOE", "JANE ROE", "PL1", "0")});
    testing::WriteGame(f.dir, 1, GameInPlay("JOHN DOE", "JANE ROE"));
    f.context.extensions.rules.draw_offers = true;
  }
  // One visit of M by `caller`; returns what the caller saw.
  std::string Visit(const std::string& caller, std::initializer_list<std::string> script) {
    f.context.CallerName = caller;
    const std::size_t before = f.door.Screen().size();
    f.door.Type(script);
    EXPECT_EQ(f.Run([&] { MakeMoveCommand(f.context); }), -1);
    EXPECT_EQ(f.door.Unread(), 0u);
    f.context.ResetVisit();
    return f.door.Screen().substr(before);
  }
  std::string Ending() { return f.dir.Read("MARVOLEN.001.END"); }

  SessionFixture f;
};

TEST_F(DrawOfferTest, AnOfferPassesTheTurnAndTheOpponentAcceptsIt) {
  std::string seen = Visit("JOHN DOE", {"1", "D", "y", ""});
  EXPECT_THAT(seen, HasSubstr(kDrawOptions)) << seen;
  EXPECT_THAT(seen, HasSubstr("Offer your opponent a draw (y/N) ? "));
  GameRecord game = GameOnDisk(f.dir, 1);
  EXPECT_EQ(game.Turn, 2);
  EXPECT_EQ(game.MoveCount, 0);
  EXPECT_EQ(game.GameOver, 0);
  EXPECT_EQ(game.board, GameInPlay("JOHN DOE", "JANE ROE").board);
  EXPECT_EQ(IndexEntryOnDisk(f.dir, 1).NextCode, "PL2");
  EXPECT_EQ(Ending(), std::string(kHeader) + "OFFER 1 0 12-20-2026 10:00:00\r\n");

  // The offerer, back before the answer: told that it waits (a key before the board), and it
  // is not his turn, so no (D)raw either.
  seen = Visit("JOHN DOE", {"1", "<key>", "D", ""});
  EXPECT_THAT(seen, HasSubstr("Your draw offer waits for JANE ROE's answer."));
  EXPECT_THAT(seen, HasSubstr("Sorry bud..but it's not your turn!"));
  EXPECT_THAT(seen, Not(HasSubstr("(D)raw")));

  f.clock.Advance(60);
  seen = Visit("JANE ROE", {"1", "Y", "<key>", "C1-D0", ""});
  const std::size_t question = seen.find("JOHN DOE offers a draw.  Accept (y/N) ? ");
  ASSERT_NE(question, std::string::npos) << seen;
  EXPECT_LT(question, seen.find("MOVES:")) << "asked before the board";
  EXPECT_THAT(seen, Not(HasSubstr("TO MOVE: J"))) << "a drawn game has nobody to move";
  EXPECT_THAT(seen, Not(HasSubstr("(D)raw")));
  EXPECT_THAT(seen, HasSubstr("This game is History partner."));
  game = GameOnDisk(f.dir, 1);
  EXPECT_EQ(game.GameOver, 1);
  EXPECT_EQ(game.Turn, 2);
  EXPECT_EQ(IndexEntryOnDisk(f.dir, 1).NextCode, "DRW");
  EXPECT_EQ(f.dir.Read("MARVOLEN.SCR"),
            "JOHN DOE and JANE ROE agreed a draw on 12-20-2026 after 0 moves!\r\n-----\r\n");
  EXPECT_EQ(Ending(), std::string(kHeader) +
                          "OFFER 1 0 12-20-2026 10:00:00\r\n"
                          "DRAWN 2 0 12-20-2026 10:01:00 0\r\n");
  EXPECT_THAT(f.dir.Read("MARVOLEN.LOG"),
              HasSubstr("Caller accepted the draw offer: the game is drawn"));

  // A drawn game offers nothing more to either side, and is History to the side that was not
  // to move as well.
  seen = Visit("JOHN DOE", {"1", "F2-E3", ""});
  EXPECT_THAT(seen, Not(HasSubstr("offers a draw")));
  EXPECT_THAT(seen, Not(HasSubstr("waits for")));
  EXPECT_THAT(seen, Not(HasSubstr("TO MOVE: J")));
  EXPECT_THAT(seen, HasSubstr("This game is History partner."));
  EXPECT_THAT(seen, Not(HasSubstr("not your turn")));

  // View shows the drawn board the same way.
  const std::size_t before = f.door.Screen().size();
  f.door.Type({"1", ""});
  EXPECT_EQ(f.Run([&] { ViewGameCommand(f.context); }), -1);
  seen = f.door.Screen().substr(before);
  EXPECT_THAT(seen, HasSubstr("TO MOVE:"));
  EXPECT_THAT(seen, Not(HasSubstr("TO MOVE: J")));
}

TEST_F(DrawOfferTest, ADeclinedOfferGivesTheTurnBackAndTheOffererIsToldOnce) {
  Visit("JOHN DOE", {"1", "D", "Y", ""});
  // "n" and Enter both decline; anything but Y does.
  for (const char* answer : {"n", ""}) {
    SCOPED_TRACE(answer);
    std::string seen = Visit("JANE ROE", {"1", answer, "<key>", "C1-D0", ""});
    EXPECT_THAT(seen, HasSubstr("Declined.  It's JOHN DOE's move again."));
    EXPECT_THAT(seen, HasSubstr("Sorry bud..but it's not your turn!"))
        << "no move was made, so the offerer has not given up his turn";
    EXPECT_EQ(GameOnDisk(f.dir, 1).Turn, 1);
    EXPECT_EQ(IndexEntryOnDisk(f.dir, 1).NextCode, "PL1");

    seen = Visit("JOHN DOE", {"1", "<key>", ""});
    EXPECT_THAT(seen, HasSubstr("Your draw offer was declined."));
    seen = Visit("JOHN DOE", {"1", "D", "y", ""});
    EXPECT_THAT(seen, Not(HasSubstr("Your draw offer was declined."))) << "told once";
  }
  EXPECT_EQ(Ending(), std::string(kHeader) +
                          "OFFER 1 0 12-20-2026 10:00:00\r\n"
                          "DECLINED 1 0 12-20-2026 10:00:00\r\n"
                          "TOLD 1 0 12-20-2026 10:00:00\r\n"
                          "OFFER 1 0 12-20-2026 10:00:00\r\n"
                          "DECLINED 1 0 12-20-2026 10:00:00\r\n"
                          "TOLD 1 0 12-20-2026 10:00:00\r\n"
                          "OFFER 1 0 12-20-2026 10:00:00\r\n");
  EXPECT_FALSE(f.dir.Exists("MARVOLEN.SCR"));
  // After a declined offer the offerer moves as usual.
  Visit("JANE ROE", {"1", "n", "<key>", ""});
  Visit("JOHN DOE", {"1", "<key>", "F2-E3", ""});
  EXPECT_EQ(GameOnDisk(f.dir, 1).MoveCount, 1);
  EXPECT_EQ(GameOnDisk(f.dir, 1).Turn, 2);
}

// Each notice of a draw stays on the screen until the caller presses a key: the board that
// follows clears it.
TEST_F(DrawOfferTest, EachNoticeWaitsForAKeyBeforeTheBoard) {
  struct Step {
    const char* caller;
    std::initializer_list<std::string> script;
    const char* notice;  // null: a step that only sets the next one up
  };
  const Step steps[] = {
      {"JOHN DOE", {"1", "D", "y", ""}, nullptr},
      {"JOHN DOE", {"1", "<key>", ""}, "Your draw offer waits for JANE ROE's answer."},
      {"JANE ROE", {"1", "n", "<key>", ""}, "Declined.  It's JOHN DOE's move again."},
      {"JOHN DOE", {"1", "<key>", "D", "y", ""}, "Your draw offer was declined."},
      {"JANE ROE", {"1", "y", "<key>", ""}, "The game is drawn by agreement."},
  };
  for (const Step& step : steps) {
    const std::size_t before = f.door.Transcript().size();
    Visit(step.caller, step.script);
    if (step.notice == nullptr) continue;
    SCOPED_TRACE(step.notice);
    const std::string seen = f.door.Transcript().substr(before);
    const std::size_t notice = seen.find(step.notice);
    ASSERT_NE(notice, std::string::npos) << seen;
    const std::size_t key = seen.find("<key>", notice);
    ASSERT_NE(key, std::string::npos) << seen;
    EXPECT_LT(key, seen.find("<cls>", notice)) << seen;
  }
}

TEST(DrawOffers, WithoutTheSettingDIsAMoveEntryAndNoEndingFileAppears) {
  SessionFixture f;
  testing::WriteIndex(f.dir, {Entry("JOHN DOE", "JANE ROE", "PL1", "0")});
  testing::WriteGame(f.dir, 1, GameInPlay("JOHN DOE", "JANE ROE"));
  f.context.CallerName = "JOHN DOE";
  f.door.Type({"1", "D", ""});
  EXPECT_EQ(f.Run([&] { MakeMoveCommand(f.context); }), -1);
  EXPECT_THAT(f.door.Screen(), Not(HasSubstr("(D)raw")));
  EXPECT_THAT(f.door.Screen(), Not(HasSubstr("Offer your opponent")));
  EXPECT_FALSE(f.dir.Exists("MARVOLEN.001.END"));
  EXPECT_EQ(GameOnDisk(f.dir, 1).Turn, 1);
}

// [rules] days_per_move counts from the record's LastMoveTime: a visit that changes no play (a
// message, by either player) keeps it; an offer and its answer pass the turn and stamp it, as a
// move does. Without the setting every save stamps it, as always.
TEST_F(DrawOfferTest, WithADeadlineOnlyAChangeOfPlayStampsTheLastMoveTime) {
  const std::string loaded = GameInPlay("JOHN DOE", "JANE ROE").LastMoveTime;
  f.context.extensions.rules.days_per_move = 3;
  Visit("JOHN DOE", {"1", "L", "your move soon", "<key>", ""});
  EXPECT_EQ(GameOnDisk(f.dir, 1).Player1Message, "your move soon");
  EXPECT_EQ(GameOnDisk(f.dir, 1).LastMoveTime, loaded) << "the mover's message";
  Visit("JANE ROE", {"1", "L", "hurry up", "<key>", ""});
  EXPECT_EQ(GameOnDisk(f.dir, 1).LastMoveTime, loaded) << "the other player's message";
  Visit("JOHN DOE", {"1", "D", "y", ""});
  EXPECT_EQ(GameOnDisk(f.dir, 1).LastMoveTime, "12-20-26 10:00:00") << "the offer";
  f.clock.Advance(60);
  Visit("JANE ROE", {"1", "n", "<key>", ""});
  EXPECT_EQ(GameOnDisk(f.dir, 1).LastMoveTime, "12-20-26 10:01:00") << "the answer";

  f.context.extensions.rules.days_per_move = 0;
  f.clock.Advance(60);
  Visit("JOHN DOE", {"1", "<key>", "L", "no deadline", "<key>", ""});
  EXPECT_EQ(GameOnDisk(f.dir, 1).LastMoveTime, "12-20-26 10:02:00") << "without the setting";
}

// Accepting a draw is no move: the drawn game's record keeps the time of the last turn, the
// offer's, and the web page's "Last move" shows that time, not the acceptance's.
TEST_F(DrawOfferTest, ADrawnGameKeepsTheTimeOfItsLastTurnOnTheRecordAndThePage) {
  Visit("JOHN DOE", {"1", "D", "y", ""});
  ASSERT_EQ(GameOnDisk(f.dir, 1).LastMoveTime, "12-20-26 10:00:00");
  f.clock.Advance(3 * 3600);
  Visit("JANE ROE", {"1", "Y", "<key>", ""});
  ASSERT_EQ(GameOnDisk(f.dir, 1).GameOver, 1);
  EXPECT_EQ(GameOnDisk(f.dir, 1).LastMoveTime, "12-20-26 10:00:00");

  f.context.extensions.web.html_bulletin = "games.html";
  EXPECT_EQ(f.Run([&] { QuitCommand(f.context); }), kExitNormal);
  const std::string page = f.dir.Read("games.html");
  EXPECT_THAT(page, HasSubstr("Game over: drawn")) << page;
  EXPECT_THAT(page, HasSubstr("<dt>Last move</dt><dd>12-20-26 10:00:00</dd>")) << page;
}

}  // namespace
}  // namespace marvolen
