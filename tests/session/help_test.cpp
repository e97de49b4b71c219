#include "door/help.h"

#include <gtest/gtest.h>

#include "door/switches.h"
#include "tests/support/session_fixture.h"

namespace marvolen {
namespace {

using testing::SessionFixture;

std::string HelpLines(int count) {
  std::string text;
  for (int i = 1; i <= count; ++i) text += "line " + std::to_string(i) + "\r\n";
  return text;
}

// The events of a help listing, as one short text: "L" a line, "M" a page question, "K" a key
// wait, "C" a clear screen.
std::string Shape(const ScriptedDoor& door) {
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

TEST(Help, PagesEveryTwentyLines) {
  struct Case {
    const char* name;
    int lines;
    std::vector<std::string> replies;
    std::string shape;
  } cases[] = {
      {"45 lines", 45, {"", "Y", ""},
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
    EXPECT_EQ(f.door.Unread(), 0u);
  }
}

TEST(Help, ShowsTheLinesAsTheyAreWithoutControlCharacters) {
  SessionFixture f;
  f.dir.Write(kHelpFileName, "  Indented line\r\nBell\x07 and \x1b[2Jescape\nlast line no end");
  f.door.Type("");
  HelpCommand(f.context);
  EXPECT_EQ(f.door.Screen(), "\f  Indented line\nBell and [2Jescape\nlast line no end\n");
}

TEST(Help, AMissingFileGivesTheNotice) {
  SessionFixture f;
  f.door.Type("");
  EXPECT_EQ(HelpCommand(f.context), Next::kMenu);
  EXPECT_EQ(f.door.Screen(),
            "Please leave a C)omment to Sysop, and tell him the instruction file\n"
            "for Marvolen [MARVOLEN.INS] is missing!\n");
  EXPECT_EQ(Shape(f.door), "LLK");
  EXPECT_EQ(f.trap.NotFoundFlag, 0);
}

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
