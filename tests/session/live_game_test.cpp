#include "computer/live_game.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "tests/support/board_picture.h"
#include "tests/support/session_fixture.h"

using ::testing::HasSubstr;
using ::testing::Not;

namespace marvolen {
namespace {

using testing::Picture;

using testing::SessionFixture;

struct LiveFixture {
  // The live game as the page hands it over, on the initial position.
  Next Start() {
    // `next` begins as kPrompt and is assigned only when the call returns, so a kMenu result also
    // shows that the game came back normally.
    f.Run([&] { next = StartLiveGame(f.context); });
    return next;
  }
  // The live game on a position of the test's own, the computer to move.
  Next Play(const std::vector<std::string>& rows, int blue_pieces = 12) {
    GameRecord& game = f.context.game;
    // The reset comes before the assignments below, which it could otherwise overwrite.
    ResetGameRecord(game);
    f.context.LiveGame = 1;
    f.context.CallerSide = kPlayer1Side;
    game.Player1Name = "JOHN DOE";
    game.Player2Name = "SYSOP SMITH";
    game.Turn = 2;
    // This count is not taken from the picture: a test that checks Player2Pieces after a capture
    // passes the number of blue pieces it drew.
    game.Player2Pieces = static_cast<int16_t>(blue_pieces);
    game.board = Picture(rows);
    f.Run([&] { next = PlayLiveGame(f.context, live); });
    return next;
  }
  std::string Screen() const { return f.door.Screen(); }
  std::string Log() const { return f.dir.Read("MARVOLEN.LOG"); }
  std::set<std::string> Files() const {
    // Directory iteration has no fixed order; a set makes the comparison independent of it.
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(f.dir.path())) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }
  // The screen after the last clear: the board drawn last and what followed it.
  std::string LastBoard() const {
    std::string screen = Screen();
    // The result starts with the form feed itself. The screen must have been cleared at least
    // once, since `substr` throws when `rfind` finds nothing.
    return screen.substr(screen.rfind('\f'));
  }

  SessionFixture f;
  LiveGameState live;
  Next next = Next::kPrompt;
};

// Ends right after "? ", so text appended to it in an expectation must have been typed directly at
// the prompt.
const char kOptions[] =
    "\nSelect an Option:\n(L)eave Message, (R)edraw, (G)ive up, Move  [i.e. A5-B6] (ENTER)=Quit ? ";
const char kGaveUp[] = "Node 1: User Gave Up on game. Tsk Tsk.\r\n";
const char kThanks[] = "Thanks alot for the game - and here I thought I could win!";

// The pauses shown after the "Sysop CHAT active at " line.
std::vector<double> PausesAfterChatBanner(const ScriptedDoor& door) {
  std::vector<double> pauses;
  bool banner = false;
  for (const ScriptEvent& event : door.events()) {
    // The flag stays set once the banner is seen, which keeps the pauses of earlier computer moves
    // out of the result.
    if (event.text.rfind("Sysop CHAT active at ", 0) == 0) banner = true;
    if (banner && event.kind == EventKind::kPause) pauses.push_back(event.seconds);
  }
  return pauses;
}

// The thanks' pauses by position, then the two after it.
std::vector<double> ThanksPauses(double first_three) {
  // One pause for each of the 58 characters of kThanks: 3 + 8 + 6 + 6 + 35. Changing that text
  // means changing these counts.
  std::vector<double> pauses(3, first_three);
  pauses.insert(pauses.end(), 8, 0.75);
  pauses.insert(pauses.end(), 6, 1.0);
  pauses.insert(pauses.end(), 6, 0.5);
  pauses.insert(pauses.end(), 35, 1.1);
  pauses.push_back(0.5);
  pauses.push_back(1.0);
  return pauses;
}

TEST(LiveGame, EnterGivesUpWithALogLineAndNothingStored) {
  LiveFixture live;
  live.f.door.Type("");
  EXPECT_EQ(live.Start(), Next::kMenu);
  EXPECT_EQ(live.Log(), kGaveUp);
  EXPECT_EQ(live.Files(), std::set<std::string>{"MARVOLEN.LOG"});
  EXPECT_EQ(live.f.context.LiveGame, 1);  // the main menu sets it back to 0
}

TEST(LiveGame, GiveUpConfirmedAndDeclined) {
  LiveFixture live;
  // Both letter cases of the command are tried. Declining returns to the option prompt, where the
  // second "G" is read, and logs nothing, so the log holds a single line.
  live.f.door.Type({"g", "n", "G", "y"});
  EXPECT_EQ(live.Start(), Next::kMenu);
  std::string screen = live.Screen();
  EXPECT_THAT(screen,
              HasSubstr("That's good!  We'd prefer you stuck around and finished the game.\n"));
  EXPECT_THAT(screen, HasSubstr("Are you sure [Y/n] ?y\nOkay... thanks for playing!\n"));
  EXPECT_EQ(live.Log(), kGaveUp);
  EXPECT_EQ(live.Files(), std::set<std::string>{"MARVOLEN.LOG"});
}

TEST(LiveGame, LeavingAMessageIsRefused) {
  LiveFixture live;
  live.f.door.Type({"L", ""});
  EXPECT_EQ(live.Start(), Next::kMenu);
  EXPECT_THAT(live.f.door.Transcript(), HasSubstr("L\n\n{magenta}You can't leave a message when "
                                                  "you're playing the Sysop!\n\n{cyan}Select an "
                                                  "Option:\n"));
  // Only the computer's opening move is counted: the refused "L" does not use up the caller's
  // turn.
  EXPECT_EQ(live.f.context.game.MoveCount, 1);
}

TEST(LiveGame, TakingTheLastPieceWinsAndAFurtherMoveIsRefused) {
  LiveFixture live;
  // The computer steps C3-D2 (both steps score -2, the first direction stays); E1-C3 takes it.
  live.f.door.Type({"E1-C3", "", "", "E5-D6", ""});
  EXPECT_EQ(live.Play({"........", "........", "...b....", "........", ".w...w..", "........",
                       "........", "........"},
                      1),
            Next::kMenu);
  std::string screen = live.Screen();
  EXPECT_THAT(screen, HasSubstr(std::string(kOptions) + "C3-D2\n"));
  EXPECT_THAT(screen, HasSubstr("E1-C3\nCongratulations!  You just beat SYSOP SMITH!\n +TO \n\f"));
  EXPECT_THAT(live.LastBoard(),
              HasSubstr(std::string(kOptions) + "E5-D6\n\nThis game is History partner.\n"));
  const GameRecord& game = live.f.context.game;
  EXPECT_EQ(game.GameOver, 1);
  EXPECT_EQ(game.Player2Pieces, 0);
  EXPECT_EQ(game.MoveCount, 2);  // the computer did not move again
  // Leaving after the win adds no "Gave Up" line.
  EXPECT_EQ(live.Log(), "Node 1: Caller just won the Game!\r\n");
  EXPECT_EQ(live.Files(), std::set<std::string>{"MARVOLEN.LOG"});
}

TEST(LiveGame, ACaptureThatLeavesPiecesDoesNotWin) {
  LiveFixture live;
  // Without a win there is no key wait, so the first empty reply answers " +TO " and the second
  // leaves at the next option prompt.
  live.f.door.Type({"E1-C3", "", ""});
  live.Play({".......b", "........", "...b....", "........", ".w...w..", "........", "........",
             "........"},
            2);
  EXPECT_EQ(live.f.context.game.GameOver, 0);
  EXPECT_EQ(live.f.context.game.Player2Pieces, 1);
  EXPECT_THAT(live.Screen(), Not(HasSubstr("Congratulations!")));
  EXPECT_EQ(live.f.context.game.MoveCount, 3);  // and the computer moved again
}

TEST(LiveGame, TheComputerThatCannotMoveTypesItsThanks) {
  LiveFixture live;
  // The piece on F0 can only go towards G1, which is occupied, and the landing square H2 behind it
  // is occupied too. No reply is queued because the game ends without needing one.
  EXPECT_EQ(live.Play({"........", "........", "........", "........", "........", "b.......",
                       ".w......", "..w....."}),
            Next::kMenu);
  std::string screen = live.LastBoard();
  EXPECT_THAT(screen, HasSubstr(std::string(kOptions) + "\n\nSysop CHAT active at 10:00:00\n" +
                                kThanks + "\nSysop CHAT ended at 10:00:57\n"));
  EXPECT_THAT(live.f.door.Transcript(),
              HasSubstr("\n<alert>{white}Sysop CHAT active at 10:00:00\nT<pause 1>"));
  EXPECT_THAT(live.f.door.Transcript(), HasSubstr("\n<pause 0.5><alert>Sysop CHAT ended at "));
  // With one-second starting pauses the text takes 3 + 6 + 6 + 3 + 38.5 = 56.5 seconds; the 0.5
  // after it gives the 10:00:57 of the closing line, and the final 1.0 follows that line.
  EXPECT_EQ(PausesAfterChatBanner(live.f.door), ThanksPauses(1));
  EXPECT_EQ(live.Log(), "Node 1: You lost! Ha!\r\n");
  EXPECT_EQ(live.f.context.game.MoveCount, 0);
}

// With [rules] no_move_loses a computer move that leaves the caller no legal move ends the game
// for the computer: said in cyan, logged, a key, and the main menu. The classic door goes on to
// the caller's option prompt, where Enter gives up.
TEST(LiveGame, WithNoMoveLosesTheComputerThatLeavesTheCallerNoMoveWins) {
  for (const bool setting : {true, false}) {
    SCOPED_TRACE(setting ? "no_move_loses" : "classic");
    LiveFixture live;
    live.f.context.extensions.rules.no_move_loses = setting;
    live.f.door.Type({""});
    // BLUE's one move, C0-E2, takes WHITE's last man.
    EXPECT_EQ(live.Play({"........", "........", "b.......", ".w......", "........", "........",
                         "........", "........"}),
              Next::kMenu);
    EXPECT_EQ(live.f.context.game.Player1Pieces, 12) << "the classic count, as for any capture";
    if (setting) {
      EXPECT_THAT(live.f.door.Transcript(),
                  HasSubstr("\n{cyan}The computer wins this one, JOHN!\n<key>"));
      EXPECT_THAT(live.LastBoard(), Not(HasSubstr("Select an Option:")));
      EXPECT_EQ(live.Log(), "Node 1: Computer won the live game\r\n");
    } else {
      EXPECT_THAT(live.Screen(), Not(HasSubstr("The computer wins")));
      EXPECT_EQ(live.Log(), kGaveUp);
    }
    EXPECT_EQ(live.Files(), std::set<std::string>{"MARVOLEN.LOG"});
  }
}

TEST(LiveGame, AfterAFurtherCaptureTheThanksStartWithHalfSecondPauses) {
  LiveFixture live;
  // The computer captures B4-D2-F4 and is then shut in by G3, G5, H2 and H6. G7-F6 leaves those
  // four in place, so its next turn finds no move.
  live.f.door.Type("G7-F6");
  EXPECT_EQ(live.Play({"........", "....b...", "...w....", "........", "...w....", "........",
                       "...w.w.w", "..w...w."}),
            Next::kMenu);
  EXPECT_THAT(live.Screen(), HasSubstr("B4-D2\n\n +TO F4\f"));
  EXPECT_THAT(live.LastBoard(), HasSubstr("Sysop CHAT ended at "));
  // The " +TO " line ended with a 0.5 pause, and the first three pauses of the thanks are 0.5
  // instead of 1.
  EXPECT_EQ(PausesAfterChatBanner(live.f.door), ThanksPauses(0.5));
  EXPECT_EQ(live.Log(), "Node 1: You lost! Ha!\r\n");
}

TEST(LiveGame, ACaptureWithTwoFurtherCapturesIsTypedOnThreeLines) {
  LiveFixture live;
  live.f.door.Type("");
  live.Play({"........", "....b...", "...w....", "........", "...w....", "........", ".....w..",
             "........"});
  EXPECT_THAT(live.Screen(), HasSubstr(std::string(kOptions) + "B4-D2\n\n +TO F4\n +TO H6\f"));
  EXPECT_THAT(
      live.f.door.Transcript(),
      HasSubstr("\n +TO <pause 1>F<pause 2>4<pause 0.5>\n +TO <pause 1>H<pause 2>6<pause 0.5>"));
  // The man crowned by its last capture shows as a blue king.
  EXPECT_THAT(live.LastBoard(), HasSubstr("  H" + std::string(21, ' ') + "B "));
  // H6 is addressed as at(6, 0): the column comes first, and row H counts as 0 although it is the
  // last row of the picture.
  EXPECT_EQ(live.f.context.game.board.at(6, 0), kBlueKing);
  EXPECT_EQ(live.f.context.game.Player1Pieces, 12);  // the computer's captures are not counted
  // The whole chain of three captures counts as one move.
  EXPECT_EQ(live.f.context.game.MoveCount, 1);
}

}  // namespace
}  // namespace marvolen
