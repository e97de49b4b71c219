/*
 * Runs the sysop page on a scripted door and a virtual clock, checking screen text, pauses, log
 * and the game that follows. A random draw from 1 to 30 sets the wait: draws above 25 return to
 * the menu after 25 dots, while draws 1 and 7 go on to a chat and a live game. FixedDraw forces a
 * chosen draw, and PageFixture hands it to a context of its own built on a SessionFixture's door,
 * files and clock. The last test goes through the menu with seeded randomness instead.
 */
#include "door/sysop_page.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "door/menu.h"
#include "tests/support/session_fixture.h"

using ::testing::HasSubstr;

namespace marvolen {
namespace {

using testing::SessionFixture;

// A random source that always gives the page draw `draw`.
class FixedDraw final : public RandomSource {
 public:
  explicit FixedDraw(int draw) : draw_(draw) {}
  // Aims at the middle of the draw's slot, so rounding cannot tip it into a neighbour: draw 26
  // gives 25.5 / 30 = 0.85, and slot 26 starts just above 0.8333. Later calls get the same value.
  double NextUniform() override { return (draw_ - 0.5) / kPageDraws; }

 private:
  int draw_;
};

// A session whose page draws `draw`, with the given chat lines.
struct PageFixture {
  explicit PageFixture(int draw, std::vector<std::string> chat = {"Hi"})
      : random(draw), context(f.door, f.trap, *f.files, f.clock, random, f.config) {
    f.config.ChatLines = std::move(chat);
    // This context is separate from f.context, so the caller's name must be carried over; the live
    // game uses it for player 1.
    context.CallerName = f.context.CallerName;
  }
  // Runs the page; returns where it went, or nothing when the scripted call ended first.
  int Page() {
    // A status of -1 means the command returned and next is its result. With an exit code such as
    // kExitDropped, next keeps its old value.
    int status = f.Run([&] { next = PageSysopCommand(context); });
    return status;
  }
  std::string Log() const { return f.dir.Read("MARVOLEN.LOG"); }

  // Members are built in the order declared, so f and random must stay above context, whose
  // constructor takes them.
  SessionFixture f;
  FixedDraw random;
  DoorContext context;
  // kPrompt is also a real result, so a test expecting it must check that Page() gave -1 too.
  Next next = Next::kPrompt;
};

// Already ends in one dot, printed before the wait; tests add one more for each second waited.
const char kPageStart[] = "\nPage ends in 30 Seconds.  (K) Aborts .";
const char kPlayedLog[] = "Node 1: User selected (P)age Sysop for a game and you Played\r\n";

// Searches again one character after each match, so overlapping matches count: "aa" is found twice
// in "aaa".
std::size_t CountOf(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

TEST(SysopPage, DrawIsOneToThirty) {
  // The edges follow from multiplying by 30: 0.0333 gives 0.999 and stays in draw 1, 0.0334 gives
  // 1.002 and is draw 2. The last two rows lie outside the range below 1 and must be held to 30
  // and 1.
  const struct {
    double uniform;
    int draw;
  } cases[] = {{0.0, 1},     {0.0333, 1},   {0.0334, 2}, {0.5, 16},
               {0.8334, 26}, {0.99999, 30}, {1.0, 30},   {-0.2, 1}};
  for (const auto& row : cases) {
    SCOPED_TRACE(row.uniform);
    struct : RandomSource {
      double value;
      double NextUniform() override { return value; }
    } source;
    source.value = row.uniform;
    EXPECT_EQ(DrawPage(source), row.draw);
  }
}

TEST(SysopPage, NoFirstChatLineMeansNotAvailable) {
  // The first line alone decides: a filled second line does not enable the page.
  const std::vector<std::string> disabled[] = {{}, {""}, {"", "second line"}};
  for (const auto& chat : disabled) {
    PageFixture p(1, chat);
    EXPECT_EQ(p.Page(), -1);
    EXPECT_EQ(p.next, Next::kPrompt);
    EXPECT_EQ(p.f.door.Transcript(),
              "\n{white}Sorry, the Sysop is currently not available for a game!\n");
    EXPECT_EQ(p.Log(),
              "Node 1: User selected (P)age Sysop for a game but you have it disabled\r\n");
  }
}

TEST(SysopPage, DrawsAboveTwentyFiveWaitTwentyFiveDotsAndGoBackToTheMenu) {
  for (int draw = 26; draw <= 30; ++draw) {
    SCOPED_TRACE(draw);
    PageFixture p(draw);
    EXPECT_EQ(p.Page(), -1);
    EXPECT_EQ(p.next, Next::kMenu);
    EXPECT_EQ(p.f.door.Screen(), kPageStart + std::string(25, '.'));
    EXPECT_EQ(p.f.door.Count(EventKind::kPoll), 25u);
    EXPECT_DOUBLE_EQ(p.f.door.PausedSeconds(), 25);
    EXPECT_EQ(p.Log(), kPlayedLog);
  }
}

// Each second prints its dot, pauses, then polls. A key at 2.5 is therefore found by the poll at
// 3.0, after the third dot. Draw 26 leads to the menu even without K, so the number of dots is
// what shows the cancel.
TEST(SysopPage, KDuringTheThirdSecondCancelsAfterTheThirdDot) {
  const struct {
    const char* keys;
    std::size_t dots;
  } cases[] = {{"k", 3}, {"K", 3}, {"xKy", 3}, {"x", 25}};
  for (const auto& row : cases) {
    SCOPED_TRACE(row.keys);
    PageFixture p(26);
    p.f.door.KeysAt(2.5, row.keys);
    p.Page();
    EXPECT_EQ(p.next, Next::kMenu);
    EXPECT_EQ(p.f.door.Screen(), kPageStart + std::string(row.dots, '.'));
  }
}

TEST(SysopPage, DrawOneTypesChatLineOneAndStartsTheLiveGame) {
  PageFixture p(1, {"Hi", "Second"});
  p.f.state.SysopFirstName = "Sysop";
  p.f.state.SysopLastName = "Smith";
  // The new game must reset this to 12, as checked below.
  p.context.game.Player2Pieces = 3;   // whatever the caller looked at before
  EXPECT_EQ(p.Page(), kExitDropped);  // the script ends at the caller's first option prompt
  std::string transcript = p.f.door.Transcript();
  EXPECT_EQ(transcript.substr(0, transcript.find("<cls>")),
            "\n{cyan}Page ends in 30 Seconds.  (K) Aborts ..<pause 1><poll:>\n\n"
            "<alert>{white}Sysop CHAT active at 10:00:01\n<pause 2>"
            "{yellow}H<pause 0.25>i<pause 0.25>\n<pause 1>"
            "<alert>{white}Sysop CHAT ended at 10:00:04\n<pause 1>");
  EXPECT_EQ(p.Log(), kPlayedLog);

  const GameRecord& game = p.context.game;
  EXPECT_EQ(p.context.LiveGame, 1);
  EXPECT_EQ(p.context.CallerSide, 1);
  EXPECT_EQ(game.Player1Name, "JOHN DOE");
  EXPECT_EQ(game.Player2Name, "SYSOP SMITH");
  EXPECT_EQ(game.Player1Pieces, 12);
  EXPECT_EQ(game.Player2Pieces, 12);

  // The computer moved first: C1-D0, typed after the option prompt, then the board again.
  std::string screen = p.f.door.Screen();
  std::size_t first = screen.find("TO MOVE: SYSOP SMITH");
  ASSERT_NE(first, std::string::npos);
  EXPECT_NE(screen.find("MOVES:  0", first), std::string::npos);
  EXPECT_THAT(transcript,
              HasSubstr("\n\n{cyan}Select an Option:\n(L)eave Message, (R)edraw, (G)ive up, "
                        "Move  [i.e. A5-B6] (ENTER)=Quit ? C<pause 1>1<pause 2>-<pause 0.5>"
                        "D<pause 2>0<pause 1>\n<cls>"));
  // Screen() shows a clear as a form feed, so the last one starts the board drawn after the
  // computer's move.
  std::string second = screen.substr(screen.rfind('\f'));
  EXPECT_THAT(second, HasSubstr("TO MOVE: JOHN DOE"));
  // The page, chat and pauses add up to 1 + 2 + 0.5 + 1 + 1 = 5.5 seconds, shown as 05. The 6.5
  // seconds of pauses in typing the move are not in the stamp.
  EXPECT_THAT(second, HasSubstr("LAST MOVE: 12-20-26 10:00:05"));
  EXPECT_THAT(second, HasSubstr("MOVES:  1"));
  EXPECT_THAT(second, HasSubstr("  D   b  "));
  EXPECT_EQ(game.MoveCount, 1);
  EXPECT_EQ(game.Turn, 1);
  // The first index is the square's digit and the second counts letters down from H = 0, so (0, 4)
  // is D0 and (1, 5) is C1.
  EXPECT_EQ(game.board.at(0, 4), kBlueMan);
  EXPECT_EQ(game.board.at(1, 5), kEmpty);
}

TEST(SysopPage, ThreeChatLinesAndDrawSevenGiveAnEmptyChat) {
  // Draw 7 picks none of the three lines, but the chat still opens and closes: 7 seconds of page,
  // 2 before the text and 1 after it end at 10:00:10.
  PageFixture p(7, {"one", "two", "three"});
  p.Page();
  std::string screen = p.f.door.Screen();
  EXPECT_EQ(screen.substr(0, screen.find('\f')),
            kPageStart + std::string(7, '.') +
                "\n\nSysop CHAT active at 10:00:07\n\nSysop CHAT ended at 10:00:10\n");
}

TEST(SysopPage, AFortyCharacterChatLineTakesTenSecondsToType) {
  std::string chat = "The quick brown fox jumps over the dog!!";
  ASSERT_EQ(chat.size(), 40u);
  PageFixture p(1, {chat});
  p.Page();
  std::size_t typing = 0;
  for (const ScriptEvent& event : p.f.door.events()) {
    // 0.25 is exact in binary, so comparing with == is sound. The computer's typed move uses
    // pauses of 0.5, 1 and 2, which are not counted.
    if (event.kind == EventKind::kPause && event.seconds == 0.25) ++typing;
  }
  EXPECT_EQ(typing, 40u);
  std::string screen = p.f.door.Screen();
  // 1 second of page, 2 of waiting, 40 x 0.25 of typing and 1 more make 14.
  EXPECT_THAT(screen,
              HasSubstr("active at 10:00:01\n" + chat + "\nSysop CHAT ended at 10:00:14\n"));
  EXPECT_EQ(CountOf(p.f.door.Transcript(), "{yellow}"), 1u);
}

// The whole page from the menu, with a seeded random source: the same seed and the same replies
// give the same call.
std::string SeededCall(uint64_t seed) {
  // Each call gets a new fixture, so files, clock and random state from one run cannot reach the
  // next.
  SessionFixture f({}, seed);
  f.config.ChatLines = {"Hello there", "Ready?", "Let's play"};
  f.door.Type({"P", "F2-E3", "F4-E5", "G1-F2", ""});
  f.Run([&] { RunMenu(f.context); });
  return f.door.Transcript() + f.dir.Read("MARVOLEN.LOG");
}

TEST(SysopPage, ASeededCallIsTheSameEveryTime) {
  // These seeds must draw a page that reaches the chat; a change in how random numbers are used
  // could send one back to the menu and fail the checks below.
  for (uint64_t seed : {1u, 2u, 3u, 4u}) {
    SCOPED_TRACE(seed);
    std::string call = SeededCall(seed);
    EXPECT_EQ(call, SeededCall(seed));
    EXPECT_THAT(call, HasSubstr("Sysop CHAT ended at "));  // the live game was played
    EXPECT_THAT(call, HasSubstr("Node 1: User Gave Up on game. Tsk Tsk.\r\n"));
    // The computer moves first, so the caller's three moves are numbers 2, 4 and 6; reaching 6
    // shows that all three were accepted.
    EXPECT_THAT(call, HasSubstr("MOVES:  6"));
  }
}

}  // namespace
}  // namespace marvolen
