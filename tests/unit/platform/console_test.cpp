/*
 * Sends one script of calls through StreamConsole, once as a terminal and once as plain text, and
 * compares every byte written.
 */
#include "platform/console.h"

#include <gtest/gtest.h>

#include <sstream>

namespace marvolen {
namespace {

// Each sequence opens with a reset (0), so the bold of a bright colour does not carry over into
// grey.
constexpr const char* kYellow = "\x1b[0;1;33m";
constexpr const char* kGrey = "\x1b[0;37m";
constexpr const char* kLightMagenta = "\x1b[0;1;35m";

void Script(Console& console) {
  console.SetColor(14);
  console.Print("Searching ");
  console.SetColor(14);  // no change: nothing sent
  console.Print("..");
  console.Beep();
  console.MoveTo(2, 1);
  console.PrintLine("row two");
  console.SetColor(13);
  console.SetColor(7);
  console.PrintLine("done \x01");
  // Control bytes inside printed text come out as dots in both modes, so text cannot clear the
  // screen or ring the bell.
  console.PrintLine("\x1b[2Jsneaky\a");
}

TEST(ConsoleTest, TerminalGetsColoursCursorAndBell) {
  std::ostringstream out;
  StreamConsole console(out, true);
  Script(console);
  // Byte 1 is sent to a terminal as the UTF-8 form of U+263A.
  EXPECT_EQ(out.str(), std::string(kYellow) + "Searching ..\a\x1b[2;1Hrow two\n" + kLightMagenta +
                           kGrey + "done \xE2\x98\xBA\n.[2Jsneaky.\n");
}

TEST(ConsoleTest, PlainTextHasNoEscapeByteAndNoBell) {
  std::ostringstream out;
  StreamConsole console(out, false);
  Script(console);
  // Here the cursor move ends the open line instead, and byte 1 passes unchanged.
  EXPECT_EQ(out.str(), "Searching ..\nrow two\ndone \x01\n.[2Jsneaky.\n");
}

TEST(ConsoleTest, PlainCursorMoveOnAClosedLineAddsNothing) {
  std::ostringstream out;
  StreamConsole console(out, false);
  console.PrintLine("one");
  console.MoveTo(1, 1);
  console.PrintLine("two");
  EXPECT_EQ(out.str(), "one\ntwo\n");
}

}  // namespace
}  // namespace marvolen
