/*
 * Checks the help listing and the two caller switches against a scripted door. Each help test
 * writes an instruction file, or leaves it out, queues the caller's replies and then runs
 * HelpCommand. The results are read back from the recorded events, from the screen text or from
 * the log. Replies have to be queued before the command runs, since it reads them as it goes.
 */
#include "door/help.h"

#include <gtest/gtest.h>

#include "door/switches.h"
#include "tests/support/session_fixture.h"

namespace marvolen {
namespace {

using testing::SessionFixture;

// A count of 0 gives an empty string, which is how the empty file case is made.
std::string HelpLines(int count) {
  std::string text;
  for (int i = 1; i <= count; ++i) text += "line " + std::to_string(i) + "\r\n";
  return text;
}

// The events of a help listing, as one short text: "L" a line, "M" a page question, "K" a key
// wait, "C" a clear screen.
std::string Shape(const ScriptedDoor& door) {
  // Events of other kinds are skipped, so a shape shows only the order of these four.
  std::string shape;
  for (const ScriptEvent& event : door.events()) {
    switch (event.kind) {
      case EventKind::kLine: shape += 'L'; break;
      case EventKind::kMore: shape += 'M'; break;
      case EventKind::kWaitKey: shape += 'K'; break;
      case EventKind::kClear: shape += 'C'; break;
      default: break;
    }
  }
  return shape;
}

// The page question follows each twentieth line, even when no line is left: 20 lines give one
// question and then the key wait. With 45 lines it comes after 20 and 40, and the last 5 lead to
// the key wait. Answering n ends the listing at once, without a key wait.
TEST(Help, PagesEveryTwentyLines) {
  struct Case {
    const char* name;
    int lines;
    std::vector<std::string> replies;
    std::string shape;
  } cases[] = {
      {"45 lines",
       45,
       {"", "Y", ""},
       "C" + std::string(20, 'L') + "M" + std::string(20, 'L') + "M" + std::string(5, 'L') + "K"},
      {"N at the first page", 45, {"n"}, "C" + std::string(20, 'L') + "M"},
      {"exactly 20", 20, {"", ""}, "C" + std::string(20, 'L') + "MK"},
      {"empty file", 0, {""}, "CK"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SessionFixture f;
    f.dir.Write(kHelpFileName, HelpLines(c.lines));
    for (const std::string& reply : c.replies) f.door.Type(reply);
    EXPECT_EQ(HelpCommand(f.context), Next::kMenu);
    EXPECT_EQ(Shape(f.door), c.shape);
    // The replies must be used up exactly, so a row needs one for each M and K in its shape.
    EXPECT_EQ(f.door.Unread(), 0u);
  }
}

TEST(Help, ShowsTheLinesAsTheyAreWithoutControlCharacters) {
  SessionFixture f;
  // Covers three line ends: CR LF, a bare LF and none at all. The bell is dropped alone, the
  // escape sequence as a whole.
  f.dir.Write(kHelpFileName, "  Indented line\r\nBell\x07 and \x1b[2Jescape\nlast line no end");
  f.door.Type("");
  HelpCommand(f.context);
  EXPECT_EQ(f.door.Screen(), "\f  Indented line\nBell and escape\nlast line no end\n");
}

// The sysop's colour sequences go to the library whole, marked as the sysop's text; what the
// library makes of them in each mode is the output writer's part.
TEST(Help, HandsTheSysopsSequencesToTheLibrary) {
  SessionFixture f;
  f.dir.Write(kHelpFileName, "\x1b[1;33mGold\x1b[0m rules\x01\r\nlone \x1b escape\r\n");
  f.door.Type("");
  HelpCommand(f.context);
  EXPECT_EQ(f.door.Transcript(), "<cls>\n<ansi>{white}Gold rules\n<ansi>lone  escape\n<key>");
  std::vector<std::string> lines;
  for (const ScriptEvent& event : f.door.events()) {
    if (event.kind == EventKind::kLine) lines.push_back(event.text);
  }
  // The event keeps the escape bytes that the transcript leaves out, even the lone one, but the
  // \x01 is already gone.
  EXPECT_EQ(lines, (std::vector<std::string>{"\x1b[1;33mGold\x1b[0m rules", "lone \x1b escape"}));
  // The mark for the sysop's text must be off again once the listing ends.
  EXPECT_EQ(f.state.AnsiTextFlag, 0);
}

TEST(Help, AMissingFileGivesTheNotice) {
  SessionFixture f;
  f.door.Type("");
  EXPECT_EQ(HelpCommand(f.context), Next::kMenu);
  EXPECT_EQ(f.door.Screen(),
            "Please leave a C)omment to Sysop, and tell him the instruction file\n"
            "for Marvolen [MARVOLEN.INS] is missing!\n");
  EXPECT_EQ(Shape(f.door), "LLK");
  // The trap sets this flag to 1 for a missing file, and the command must leave it cleared.
  EXPECT_EQ(f.trap.NotFoundFlag, 0);
}

TEST(Help, AMissingFileIsLogged) {
  SessionFixture f;
  f.door.Type("");
  HelpCommand(f.context);
  EXPECT_EQ(f.dir.Read("MARVOLEN.LOG"),
            "Node 1: Instruction file MARVOLEN.INS is missing - the caller asked for help (H)\r\n");
}

// The two switches differ in where they lead: expert mode returns to the menu, colour only to the
// prompt. Neither prints anything itself.
TEST(Switches, FlipTwiceIsWhereItWas) {
  SessionFixture f;
  EXPECT_EQ(ExpertModeCommand(f.context), Next::kMenu);
  EXPECT_EQ(f.context.ExpertMode, 1);
  EXPECT_EQ(ExpertModeCommand(f.context), Next::kMenu);
  EXPECT_EQ(f.context.ExpertMode, 0);
  EXPECT_EQ(ColorCommand(f.context), Next::kPrompt);
  EXPECT_EQ(f.state.ColorMode, 1);
  EXPECT_EQ(ColorCommand(f.context), Next::kPrompt);
  EXPECT_EQ(f.state.ColorMode, 0);
  EXPECT_EQ(f.door.Screen(), "");
}

}  // namespace
}  // namespace marvolen
