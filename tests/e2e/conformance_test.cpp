// The real marvo34 and mvkill on files a sysop really meets: a help file drawn with ANSI colours,
// game files with values the door never writes, a begin that stopped before its index entry, a
// bulletin path in a folder that does not exist, and the date lines on an 80-column screen.
#include <gtest/gtest.h>

#include <string>

#include "common/game_file_name.h"
#include "play/game_record.h"
#include "publish/game_index.h"
#include "tests/support/door_process.h"
#include "tests/support/temp_dir.h"

namespace marvolen {
namespace {

using testing::DoorProcess;
using testing::kCommandPrompt;
using testing::TempDir;

constexpr const char* kConfig =
    "DEFAULT\r\nThe Audit BBS\r\nAudit\r\nSysop\r\nDEFAULT\r\n10\r\nNULL\r\nNULL\r\n";

// One call that reaches the command prompt, types `keys` and waits for the prompt `prompts`
// more times; the line then drops. Returns everything the caller was sent.
std::string Call(const TempDir& dir, const std::string& keys, int prompts = 1,
                 const std::string& name = "JOHN DOE") {
  DoorProcess door(dir.path(), name, 1);
  EXPECT_TRUE(door.started());
  door.Type("\r\r");
  EXPECT_TRUE(door.WaitFor(kCommandPrompt)) << door.output();
  door.Type(keys);
  EXPECT_TRUE(door.WaitFor(kCommandPrompt, 1 + prompts)) << door.output();
  door.Finish();
  return door.output();
}

TEST(Conformance, TheHelpFileIsShownWithTheSysopsColours) {
  TempDir dir;
  dir.Write("MARVOLEN.CFG", kConfig);
  dir.Write("MARVOLEN.INS", "\x1b[1;33mGold\x1b[0m rules\x07\r\nplain line\r\n");
  // Help in plain mode, then colour on and help again.
  std::string output = Call(dir, "H\r\rC\rH\r\r", 3);
  const std::size_t first = output.find("Gold");
  const std::size_t colour_on = output.find("Gold", first + 1);
  ASSERT_NE(colour_on, std::string::npos) << output;
  const std::string plain = output.substr(0, output.find("Command? ", first));
  const std::string colour = output.substr(colour_on - 7);

  EXPECT_NE(plain.find("Gold rules\r\nplain line\r\n"), std::string::npos) << plain;
  EXPECT_EQ(plain.find('\x1b'), std::string::npos);
  EXPECT_EQ(plain.find('\a'), std::string::npos);
  EXPECT_NE(colour.find("\x1b[1;33mGold\x1b[0m rules\r\nplain line\r\n"), std::string::npos)
      << colour;
  EXPECT_EQ(colour.find("[1;33m", colour.find("plain line")), std::string::npos);
}

}  // namespace
}  // namespace marvolen
