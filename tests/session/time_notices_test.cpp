// The call's time and inactivity limits in a whole session, on the virtual clock: the notices'
// exact texts, the prompt's minutes agreeing with the warnings above it, nothing drawn after an
// ending notice, and the log line of each way the library ends a call.
#include <gtest/gtest.h>

#include "door/startup.h"
#include "tests/support/session_fixture.h"

namespace marvolen {
namespace {

using testing::SessionFixture;

constexpr const char* kConfig =
    "DEFAULT\r\nTHE TEST BBS\r\nSysop\r\nSmith\r\nDEFAULT\r\n10\r\nNULL\r\nNULL\r\n";
constexpr const char* kEntered = "Node 1: JOHN DOE entered Marvolen Door 12-20-2026 10:00:00\r\n";

ScriptedCaller Caller(int time_limit, int idle) {
  ScriptedCaller caller;
  caller.TimeLimitMinutes = time_limit;
  caller.IdleMinutes = idle;
  return caller;
}

// The door from start-up: the banner's and the status report's keys come at once.
int RunTheDoor(SessionFixture& f) {
  f.dir.Write("MARVOLEN.CFG", kConfig);
  return RunDoor(DoorParts{f.door, f.trap, *f.files, f.clock, f.random, f.console}, "MARVOLEN.CFG");
}

// What the screen shows from the first command prompt on.
std::string FromFirstPrompt(const SessionFixture& f) {
  std::string screen = f.door.Screen();
  std::size_t menu_end = screen.rfind("[Y]our current Game Status\n");
  return menu_end == std::string::npos ? screen : screen.substr(screen.find('(', menu_end));
}

TEST(TimeNotices, ThePromptAgreesWithEachWarningAndNothingFollowsTheEnd) {
  SessionFixture f(Caller(7, 0));
  f.door.Type({"", ""});
  f.door.TypeAfter(90, "C");   // at 1:30, 5:30 left
  f.door.TypeAfter(400, "C");  // would come at 8:10: the call ends at 7:00
  EXPECT_EQ(RunTheDoor(f), kExitTimeUp);
  EXPECT_EQ(FromFirstPrompt(f),
            "(7 min. left) Enter Marvolen Door Command? C\n"
            "\n"
            "(6 min. left) Enter Marvolen Door Command? \n"
            "*** 5 minutes left in the door ***\n"
            "(5 min. left) Enter Marvolen Door Command? \n"
            "*** 1 minute left in the door ***\n"
            "(1 min. left) Enter Marvolen Door Command? \n"
            "*** Your time in the door is used up.  Back to the BBS you go ***\n");
  EXPECT_DOUBLE_EQ(f.clock.elapsed(), 420.0);
  EXPECT_EQ(
      f.dir.Read("MARVOLEN.LOG"),
      std::string(kEntered) + "Node 1: Caller's time in the door is used up - back to the BBS\r\n");
}

TEST(TimeNotices, NoKeyForTheIdleLimitEndsTheCallWithoutDrawingThePromptAgain) {
  struct Row {
    int idle_minutes;
    const char* after_prompt;  // the screen after the first prompt
    const char* logged;
  } rows[] = {
      {1, "\n*** No key for 1 minute.  Back to the BBS you go ***\n",
       "Node 1: No key for 1 minute - caller sent back to the BBS\r\n"},
      {5,
       "\n*** Are you still there?  Press a key, or the door closes in one minute ***\n"
       "(60 min. left) Enter Marvolen Door Command? \n"
       "*** No key for 5 minutes.  Back to the BBS you go ***\n",
       "Node 1: No key for 5 minutes - caller sent back to the BBS\r\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.idle_minutes);
    SessionFixture f(Caller(0, row.idle_minutes));
    f.door.Type({"", ""});
    f.door.TypeAfter(3600, "C");
    EXPECT_EQ(RunTheDoor(f), kExitTimeUp);
    EXPECT_EQ(FromFirstPrompt(f),
              std::string("(60 min. left) Enter Marvolen Door Command? ") + row.after_prompt);
    EXPECT_DOUBLE_EQ(f.clock.elapsed(), 60.0 * row.idle_minutes);
    EXPECT_EQ(f.dir.Read("MARVOLEN.LOG"), std::string(kEntered) + row.logged);
  }
}

TEST(TimeNotices, AKeyPutsOffTheIdleLimitAndAHangUpIsLogged) {
  ScriptedCaller caller = Caller(0, 2);
  caller.LogsHangUp = true;
  SessionFixture f(caller);
  f.door.Type({"", ""});
  f.door.TypeAfter(90, "C");   // past the warning at 1:00
  f.door.TypeAfter(110, "C");  // 110 s after the last key: under the limit again
  EXPECT_EQ(RunTheDoor(f), kExitDropped);
  EXPECT_EQ(FromFirstPrompt(f),
            "(60 min. left) Enter Marvolen Door Command? \n"
            "*** Are you still there?  Press a key, or the door closes in one minute ***\n"
            "(60 min. left) Enter Marvolen Door Command? C\n"
            "\n"
            "(60 min. left) Enter Marvolen Door Command? \n"
            "*** Are you still there?  Press a key, or the door closes in one minute ***\n"
            "(60 min. left) Enter Marvolen Door Command? C\n"
            "\n"
            "(60 min. left) Enter Marvolen Door Command? ");
  EXPECT_EQ(f.dir.Read("MARVOLEN.LOG"),
            std::string(kEntered) + "Node 1: Caller hung up (the line closed)\r\n");
}

}  // namespace
}  // namespace marvolen
