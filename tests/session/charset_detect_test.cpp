// The start-up's question to the caller's terminal (CHARSET=DETECT, and AUTO when nothing else
// decides) through the whole start-up, on the scripted door's terminal and virtual clock: what
// is asked, how long it waits, what is decided and logged, and the keys that came meanwhile.
#include <gtest/gtest.h>

#include <string>

#include "door/startup.h"
#include "platform/doorkit/charset_probe.h"
#include "tests/support/session_fixture.h"

namespace marvolen {
namespace {

using testing::SessionFixture;
using Shows = ScriptedTerminal::Shows;

// The exact bytes a questioned terminal must receive: the request, then the erase. The rows with
// asked set compare against the whole of it, so the erase must follow even when the terminal stays
// silent, and nothing else may reach the terminal this way.
const std::string kAsked = std::string(CharsetProbe::kRequest) + std::string(CharsetProbe::kErase);
constexpr const char* kUtf8Note =
    "Character set UTF-8: the terminal put the cursor in column 2 after one UTF-8 character";
constexpr const char* kCp437Note =
    "Character set CP437: the terminal put the cursor in column 3 after one UTF-8 character";
constexpr const char* kSilentNote =
    "Character set CP437: the terminal did not say where its cursor was";
constexpr const char* kNoAnsiNote =
    "Character set CP437: the caller has no ANSI, so the terminal was not asked";

TEST(CharsetDetect, TheAnswerOrItsAbsenceDecidesAndTheKeysAreKept) {
  struct Row {
    const char* what;
    const char* library;  // LibSetting5
    int color;
    // Filled as what the terminal shows, its answer delay in seconds, the keys arriving before the
    // answer and the keys arriving after it.
    ScriptedTerminal terminal;
    // An empty string means the drop file names no character set. A named one settles AUTO without
    // a question, but DETECT asks all the same and goes by the answer.
    const char* drop_charset;
    bool asked;
    bool utf8;
    // Equals the answer's delay while that is under the one-second limit, and 1.0 once the limit
    // has passed. A delay of 0.6 costs 0.6, while 1.5 costs 1.0 and counts as silence, so that
    // UTF-8 terminal is treated as CP437.
    double waited;  // virtual seconds the start-up spent on the question
    const char* note;
    const char* type_ahead;
  };
  const Row rows[] = {
      {"UTF-8 terminal",
       "CHARSET=DETECT",
       1,
       {Shows::kUtf8, 0, "", ""},
       "",
       true,
       true,
       0,
       kUtf8Note,
       ""},
      {"CP437 terminal",
       "CHARSET=DETECT",
       1,
       {Shows::kCp437, 0, "", ""},
       "",
       true,
       false,
       0,
       kCp437Note,
       ""},
      {"no answer",
       "CHARSET=DETECT",
       1,
       {Shows::kSilent, 0, "", ""},
       "",
       true,
       false,
       1.0,
       kSilentNote,
       ""},
      {"a slow answer in time",
       "CHARSET=DETECT",
       1,
       {Shows::kUtf8, 0.6, "", ""},
       "",
       true,
       true,
       0.6,
       kUtf8Note,
       ""},
      {"an answer too late",
       "CHARSET=DETECT",
       1,
       {Shows::kUtf8, 1.5, "", ""},
       "",
       true,
       false,
       1.0,
       kSilentNote,
       ""},
      {"keys around the answer",
       "CHARSET=DETECT",
       1,
       {Shows::kUtf8, 0.2, "\r", "G\r"},
       "",
       true,
       true,
       0.2,
       kUtf8Note,
       "\rG\r"},
      {"keys and no answer",
       "CHARSET=DETECT",
       1,
       {Shows::kSilent, 0, "\r\r", ""},
       "",
       true,
       false,
       1.0,
       kSilentNote,
       "\r\r"},
      {"DETECT without ANSI",
       "CHARSET=DETECT",
       0,
       {Shows::kUtf8, 0, "", ""},
       "",
       false,
       false,
       0,
       kNoAnsiNote,
       ""},
      {"AUTO, nothing decides",
       "DEFAULT",
       1,
       {Shows::kCp437, 0, "", ""},
       "",
       true,
       false,
       0,
       kCp437Note,
       ""},
      {"AUTO, BBSDEV.DRP decides",
       "DEFAULT",
       1,
       {Shows::kCp437, 0, "", ""},
       "UTF-8",
       false,
       true,
       0,
       "",
       ""},
      {"AUTO without ANSI", "DEFAULT", 0, {Shows::kUtf8, 0, "", ""}, "", false, false, 0, "", ""},
      {"CP437 set", "CHARSET=CP437", 1, {Shows::kUtf8, 0, "", ""}, "", false, false, 0, "", ""},
      {"DETECT over BBSDEV.DRP",
       "CHARSET=DETECT",
       1,
       {Shows::kUtf8, 0, "", ""},
       "IBM437",
       true,
       true,
       0,
       kUtf8Note,
       ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    ScriptedCaller caller;
    // Set before the fixture is built, because the fixture takes the caller in its constructor.
    caller.ColorMode = row.color;
    SessionFixture f(caller);
    // The row's setting has to be the fifth line of the configuration, so the four lines before it
    // must stay in place.
    f.dir.Write("MARVOLEN.CFG", std::string("DEFAULT\r\nBBS\r\nSysop\r\nSmith\r\n") + row.library +
                                    "\r\n10\r\nNULL\r\nNULL\r\nHi\r\n");
    f.state.LibraryActive = 0;
    f.door.OnTerminal(row.terminal, row.drop_charset);
    f.door.Type({"", ""});  // the key waits of the banner and of the status report
    int status =
        RunDoor(DoorParts{f.door, f.trap, *f.files, f.clock, f.random, f.console}, "MARVOLEN.CFG");
    EXPECT_EQ(status, kExitDropped);
    EXPECT_EQ(f.door.TerminalBytes(), row.asked ? kAsked : "");
    EXPECT_EQ(f.door.utf8(), row.utf8);
    // The clock is virtual and covers the whole run, so this also shows that no other start-up
    // step spends time.
    EXPECT_DOUBLE_EQ(f.clock.elapsed(), row.waited);
    // Keys typed around the question must still be unread here, in their order and without the
    // bytes of the answer: "\r" before it and "G\r" after it give "\rG\r".
    EXPECT_EQ(f.door.TypeAhead(), row.type_ahead);
    // The start-up goes on as ever: banner first.
    EXPECT_EQ(f.door.Screen().rfind("\f\nMarvolen Door Version 3.4\n", 0), 0u);
    std::string log = f.dir.Read("MARVOLEN.LOG");
    // Cuts off the first log line with its line end. Without a line end, npos + 2 wraps to 1, and
    // the one-character entry fails the next check. That check leaves out the last digit of the
    // seconds, since the question may take up to a second.
    std::string entry = log.substr(0, log.find("\r\n") + 2);
    EXPECT_EQ(entry.rfind("Node 1: JOHN DOE entered Marvolen Door 12-20-2026 10:00:0", 0), 0u)
        << log;
    // The rest of the log must be exactly the note's line. An empty note means that nothing more
    // was logged.
    EXPECT_EQ(log.substr(entry.size()),
              *row.note == '\0' ? std::string() : "Node 1: " + std::string(row.note) + "\r\n");
  }
}

}  // namespace
}  // namespace marvolen
