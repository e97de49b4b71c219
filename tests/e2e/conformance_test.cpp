// The real marvo34 and mvkill on files a sysop really meets: a help file drawn with ANSI colours,
// game files with values the door never writes, a begin that stopped before its index entry, a
// bulletin path in a folder that does not exist, and the date lines on an 80-column screen.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "common/game_file_name.h"
#include "game/game_index.h"
#include "game/game_record.h"
#include "tests/support/config_text.h"
#include "tests/support/door_process.h"
#include "tests/support/lobby_files.h"
#include "tests/support/temp_dir.h"

using ::testing::HasSubstr;
using ::testing::Not;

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

  EXPECT_THAT(plain, HasSubstr("Gold rules\r\nplain line\r\n")) << plain;
  EXPECT_THAT(plain, Not(HasSubstr("\x1b")));
  EXPECT_THAT(plain, Not(HasSubstr("\a")));
  EXPECT_THAT(colour, HasSubstr("\x1b[1;33mGold\x1b[0m rules\r\nplain line\r\n")) << colour;
  EXPECT_EQ(colour.find("[1;33m", colour.find("plain line")), std::string::npos);
}

// The daily run goes on past game files with values the door never writes: they are kept,
// renumbered and indexed, each named once in the log, and the run ends with status 0. The door
// still refuses to play such a game.
TEST(Conformance, TheDailyRunGoesOnPastUnusualGameFiles) {
  TempDir dir;
  dir.Write("MARVOLEN.CFG", kConfig);
  GameRecord joined = testing::NewGame("JOHN DOE");
  joined.Player2Name = "JANE ROE";
  joined.Turn = 1;
  joined.LastMoveTime = "**";
  std::string turn_three = PackGameRecord(joined);
  turn_three[kRecordLayout.Turn.offset] = 3;
  dir.Write(GameFileName(2), turn_three);
  dir.Write(GameFileName(3), turn_three.substr(0, 200));
  dir.Write(GameFileName(5), PackGameRecord(testing::NewGame("ALPHA")));

  for (int day = 1; day <= 2; ++day) {
    SCOPED_TRACE(day);
    testing::Finished run = testing::RunToEnd(dir.path(), {testing::kMvkillProgram});
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_THAT(run.output, Not(HasSubstr("Oops!"))) << run.output;
  }
  EXPECT_EQ(dir.Read(GameFileName(1)), turn_three);
  EXPECT_EQ(dir.Read(GameFileName(2)), turn_three.substr(0, 200));
  EXPECT_EQ(dir.Read(GameFileName(3)), PackGameRecord(testing::NewGame("ALPHA")));
  EXPECT_FALSE(dir.Exists(GameFileName(5)));
  const std::string index = dir.Read(kIndexFileName);
  ASSERT_EQ(index.size(), 3 * kIndexEntrySize);
  EXPECT_EQ(UnpackIndexEntry(std::string_view(index).substr(0, kIndexEntrySize)).PlayerTwo,
            "JANE ROE");
  EXPECT_EQ(UnpackIndexEntry(std::string_view(index).substr(2 * kIndexEntrySize)).PlayerOne,
            "ALPHA");
  const std::string log = dir.Read("MARVOLEN.LOG");
  EXPECT_THAT(log,
              HasSubstr("MARVOLEN.002 holds values the door never writes (Turn 3) - kept, indexed "
                        "from its fields\r\n"))
      << log;
  EXPECT_THAT(log, HasSubstr("MARVOLEN.001 holds values the door never writes (Turn 3)"));
  EXPECT_THAT(log, HasSubstr("MARVOLEN.003 is too short for a game record (200 of 362 bytes)"));

  std::string screen = Call(dir, "M\r1\r\r");
  EXPECT_THAT(screen, HasSubstr("That game file is damaged, please tell your Sysop!")) << screen;
  EXPECT_EQ(dir.Read(GameFileName(1)), turn_three);
}

// A begin cut off before its index entry leaves a game file the index does not list; the next
// begin adopts it and takes the number after it, even when that is the last slot of the door.
TEST(Conformance, ABeginAdoptsAGameCutOffBeforeItsEntry) {
  TempDir dir;
  dir.Write("MARVOLEN.CFG", testing::ConfigText{.bbs_name = "The Audit BBS",
                                                .sysop_first = "Audit",
                                                .sysop_last = "Sysop",
                                                .max_games = "3"}
                                .Text());
  dir.Write(GameFileName(1), PackGameRecord(testing::NewGame("ALPHA")));
  dir.Write(kIndexFileName, PackIndexEntry(IndexEntry{"ALPHA", "**", "---", "0", 2}));
  dir.Write(GameFileName(2), PackGameRecord(testing::NewGame("BRAVO")));

  std::string screen = Call(dir, "B\r\r");
  EXPECT_THAT(screen, Not(HasSubstr("no more room"))) << screen;
  EXPECT_EQ(dir.Read(GameFileName(2)), PackGameRecord(testing::NewGame("BRAVO")));
  EXPECT_EQ(dir.Read(GameFileName(3)), PackGameRecord(testing::NewGame("JOHN DOE")));
  const std::string index = dir.Read(kIndexFileName);
  ASSERT_EQ(index.size(), 3 * kIndexEntrySize);
  IndexEntry second = UnpackIndexEntry(std::string_view(index).substr(kIndexEntrySize));
  EXPECT_EQ(second.PlayerOne, "BRAVO");
  EXPECT_EQ(second.NextCode, "---");
  EXPECT_EQ(UnpackIndexEntry(std::string_view(index).substr(2 * kIndexEntrySize)).PlayerOne,
            "JOHN DOE");
  EXPECT_THAT(dir.Read("MARVOLEN.LOG"),
              HasSubstr("Game file MARVOLEN.002 was missing from the index - its entry was "
                        "written from the file\r\n"));

  // Now every slot is taken: the next caller meets a full door.
  screen = Call(dir, "B\r\r\r", 1, "JANE ROE");
  EXPECT_THAT(screen, HasSubstr("Sorry...there is no more room for new games!")) << screen;
}

// A bulletin named in a folder that does not exist is a path not found: the door ends the call
// with the report for 76 and a failure status, and mvkill stops with its report; neither
// passes it over as a file not found.
TEST(Conformance, ABulletinInAMissingFolderIsPathNotFound) {
  TempDir dir;
  dir.Write("MARVOLEN.CFG", testing::ConfigText{.bbs_name = "The Audit BBS",
                                                .sysop_first = "Audit",
                                                .sysop_last = "Sysop",
                                                .max_games = "10",
                                                .ascii_bulletin = "NOSUCH/MVBULL.ASC"}
                                .Text());
  testing::WriteGame(dir, 1, testing::NewGame("ALPHA"));
  testing::WriteIndex(dir, {testing::Entry("ALPHA", "**", "---", "0", 2)});

  DoorProcess door(dir.path(), "JOHN DOE", 1);
  door.Type("\r\r");
  ASSERT_TRUE(door.WaitFor(kCommandPrompt)) << door.output();
  door.Type("Q\r");
  EXPECT_EQ(door.Finish(), 1) << door.output();
  EXPECT_THAT(door.output(),
              HasSubstr("Path not found.\r\n"
                        "Please notify SysOp: Program failure in Main Module of Marvolen.\r\n"
                        "Error # 76 in line 9.\r\n"))
      << door.output();

  testing::Finished mvkill = testing::RunToEnd(dir.path(), {testing::kMvkillProgram});
  EXPECT_EQ(mvkill.status, 2) << mvkill.output;
  EXPECT_THAT(mvkill.output, HasSubstr("Oops!  Error  76 Occurred!")) << mvkill.output;
  EXPECT_FALSE(dir.Exists("NOSUCH"));
}

// The lines of `text` (CR LF, LF or form feed between them) without ANSI sequences: what an
// 80-column screen has to hold.
std::vector<std::string> ScreenLines(const std::string& text) {
  std::vector<std::string> lines(1);
  for (std::size_t at = 0; at < text.size(); ++at) {
    char c = text[at];
    if (c == '\x1b' && at + 1 < text.size() && text[at + 1] == '[') {
      at += 2;
      while (at < text.size() && !(text[at] >= 0x40 && text[at] <= 0x7E)) ++at;
    } else if (c == '\n' || c == '\f') {
      lines.emplace_back();
    } else if (c != '\r') {
      lines.back() += c;
    }
  }
  return lines;
}

// The date line of the menu, of L and of both bulletins (the door's at Q, the maintenance run's)
// fits an 80-column screen: the door's hh:mm:ss ends in column 80, the maintenance run's hh:mm,
// after its 64 spaces, in column 79; no other line is wider either.
TEST(Conformance, EveryDateLineFitsEightyColumns) {
  TempDir dir;
  dir.Write("MARVOLEN.CFG", testing::ConfigText{.bbs_name = "The Audit BBS",
                                                .sysop_first = "Audit",
                                                .sysop_last = "Sysop",
                                                .max_games = "10",
                                                .ascii_bulletin = "MVBULL.ASC",
                                                .ansi_bulletin = "MVBULL.ANS"}
                                .Text());
  testing::WriteGame(dir, 1, testing::NewGame("ALPHA"));
  testing::WriteIndex(dir, {testing::Entry("ALPHA", "**", "---", "0", 2)});

  DoorProcess door(dir.path(), "JOHN DOE", 1);
  door.Type("\r\r");
  ASSERT_TRUE(door.WaitFor(kCommandPrompt)) << door.output();
  door.Type("L\r\rQ\r");
  EXPECT_EQ(door.Finish(), 0) << door.output();
  const std::string door_ascii = dir.Read("MVBULL.ASC");
  const std::string door_ansi = dir.Read("MVBULL.ANS");
  testing::Finished mvkill = testing::RunToEnd(dir.path(), {testing::kMvkillProgram});
  EXPECT_EQ(mvkill.status, 0) << mvkill.output;

  struct Screen {
    const char* name;
    std::string text;
    int date_lines;
  } screens[] = {
      {"the door's screens", door.output(), 3},  // the menu twice, L once
      {"the door's ASCII bulletin", door_ascii, 1},
      {"the door's ANSI bulletin", door_ansi, 1},
      {"the maintenance ASCII bulletin", dir.Read("MVBULL.ASC"), 1},
      {"the maintenance ANSI bulletin", dir.Read("MVBULL.ANS"), 1},
  };
  for (const Screen& screen : screens) {
    SCOPED_TRACE(screen.name);
    // The date line: the date, spaces, and hh:mm:ss (the door) or hh:mm (the maintenance run).
    const std::regex date_line(R"(^ *\d\d-\d\d-\d{4} +\d\d:\d\d(:\d\d)?$)");
    int date_lines = 0;
    for (const std::string& line : ScreenLines(screen.text)) {
      EXPECT_LE(line.size(), 80u) << "[" << line << "]";
      std::smatch match;
      if (!std::regex_match(line, match, date_line)) continue;
      ++date_lines;
      EXPECT_EQ(line.size(), match[1].matched ? 80u : 79u) << "[" << line << "]";
    }
    EXPECT_EQ(date_lines, screen.date_lines);
  }
}

}  // namespace
}  // namespace marvolen
