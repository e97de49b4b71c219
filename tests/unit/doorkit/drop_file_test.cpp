#include "platform/doorkit/drop_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "common/error_numbers.h"
#include "platform/doorkit/drop_file_search.h"
#include "tests/support/temp_dir.h"

using ::testing::HasSubstr;

namespace marvolen {
namespace {

const std::string kFixtures = std::string(MARVOLEN_FIXTURES) + "/doorkit/";

struct DropCase {
  const char* file;  // as the BBS names it; the fixture's own case may differ
  DropFormat format;
  const char* first;
  const char* last;
  int minutes;
  bool ansi;
  int node;
  std::size_t notes;
  int rows = 0;  // the screen height the file gives
};

TEST(DropFileTest, EveryFormatAndQuirk) {
  const DropCase cases[] = {
      // CR LF lines; real name UNKNOWN, the alias is used.
      {"door32_crlf/DOOR32.SYS", DropFormat::kDoor32, "Dark", "Knight", 45, true, 3, 0},
      // LF lines, file written in lower case, trailing blanks on a number.
      {"door32_lf/DOOR32.SYS", DropFormat::kDoor32, "Johnny", "", 60, false, 2, 0},
      // CR lines, no alias: the real name; "   20.00" minutes.
      {"door32_cr/DOOR32.SYS", DropFormat::kDoor32, "Mary", "Major", 20, true, 7, 0},
      // WWIV writes seconds on line 9.
      {"door32_wwiv/DOOR32.SYS", DropFormat::kDoor32, "annie", "", 59, true, 1, 0},
      // Eight lines: the time, emulation and node are missing; control bytes leave the name.
      {"door32_short/DOOR32.SYS", DropFormat::kDoor32, "NightOwl[31m", "", -1, true, 1, 1},
      {"doorsys_full/DOOR.SYS", DropFormat::kDoorSys, "JOHN", "DOE", 45, true, 4, 0, 24},
      // An older writer's 31 lines, in lower case; NG is no colour.
      {"doorsys_old/DOOR.SYS", DropFormat::kDoorSys, "MARY", "MAJOR", 12, false, 4, 0, 24},
      {"dorinfo/DORINFO3.DEF", DropFormat::kDorinfo, "John", "QPublic", 30, true, 3, 0},
      // ENiGMA's DORINFO0.DEF is node 10; a last name of UNKNOWN is no name.
      {"dorinfo_node10/DORINFO0.DEF", DropFormat::kDorinfo, "ALICE", "", 15, false, 10, 0},
      // Seconds written as %8ld.00.
      {"chain/CHAIN.TXT", DropFormat::kChainTxt, "CoolCat", "", 59, true, 1, 0},
      // UTF-8 names arrive as CP437.
      {"bbsdev/BBSDEV.DRP", DropFormat::kBbsDev, "J\x81rgen", "Gro\xE1", -1, true, 5, 0, 25},
  };
  for (const DropCase& row : cases) {
    SCOPED_TRACE(row.file);
    Result<DropFileText> file = ReadDropFileText(kFixtures + row.file);
    ASSERT_TRUE(file.ok()) << file.error().detail;
    Result<DropFileData> data = ParseDropFile(file->path, file->text);
    ASSERT_TRUE(data.ok()) << data.error().detail;
    EXPECT_EQ(data->format, row.format);
    EXPECT_EQ(data->first_name, row.first);
    EXPECT_EQ(data->last_name, row.last);
    EXPECT_EQ(data->minutes_left, row.minutes);
    EXPECT_EQ(data->ansi, row.ansi);
    EXPECT_EQ(data->node, row.node);
    EXPECT_EQ(data->notes.size(), row.notes);
    EXPECT_EQ(data->screen_rows, row.rows);
  }
}

TEST(DropFileTest, MissingLinesAreNamed) {
  Result<DropFileText> file = ReadDropFileText(kFixtures + "door32_short/DOOR32.SYS");
  ASSERT_TRUE(file.ok());
  Result<DropFileData> data = ParseDropFile(file->path, file->text);
  ASSERT_TRUE(data.ok());
  ASSERT_EQ(data->notes.size(), 1u);
  EXPECT_EQ(data->notes[0], "DOOR32.SYS: 8 of 11 lines; missing lines 9-11");
}

// A time left the door cannot read is named for the log, and the door's own limit applies.
TEST(DropFileTest, ATimeLeftThatIsNotANumberIsNamed) {
  struct Case {
    const char* file;
    std::vector<std::size_t> spoiled;  // lines given "lots" instead of their number
    std::vector<std::string> notes;
  } cases[] = {
      {"door32_crlf/DOOR32.SYS",
       {9},
       {"DOOR32.SYS: line 9 (time left) is not a number: \"lots\" - ignored"}},
      {"doorsys_full/DOOR.SYS",
       {18, 19},
       {"DOOR.SYS: line 19 (time left) is not a number: \"lots\" - ignored",
        "DOOR.SYS: line 18 (time left) is not a number: \"lots\" - ignored"}},
      {"dorinfo/DORINFO3.DEF",
       {12},
       {"DORINFOx.DEF: line 12 (time left) is not a number: \"lots\" - ignored"}},
      {"chain/CHAIN.TXT",
       {16},
       {"CHAIN.TXT: line 16 (time left) is not a number: \"lots\" - ignored"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    Result<DropFileText> file = ReadDropFileText(kFixtures + c.file);
    ASSERT_TRUE(file.ok());
    std::vector<std::string> lines = SplitDropLines(file->text);
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      bool spoiled = std::find(c.spoiled.begin(), c.spoiled.end(), i + 1) != c.spoiled.end();
      text += (spoiled ? std::string("lots") : lines[i]) + "\r\n";
    }
    Result<DropFileData> data = ParseDropFile(file->path, text);
    ASSERT_TRUE(data.ok());
    EXPECT_EQ(data->minutes_left, -1);
    EXPECT_EQ(data->notes, c.notes);
  }
}

// Odd values of the time left are each named for the log: the ones the door cannot use are
// ignored (the door's own limit applies), the others are changed as the note says.
TEST(DropFileTest, OddTimeLeftValuesAreNamed) {
  struct Case {
    const char* line9;
    int minutes;
    const char* note;  // "": none
  } cases[] = {
      {"-5", -1, "DOOR32.SYS: line 9 (time left) is negative: \"-5\" - ignored"},
      {"", -1, "DOOR32.SYS: line 9 (time left) is empty - ignored"},
      {"0", 0, "DOOR32.SYS: line 9 (time left) is 0 - the call gets 1 minute"},
      {"45.5", 45, "DOOR32.SYS: line 9 (time left) has a fraction: \"45.5\" - taken as 45"},
      {"20.00", 20, ""},
      {"45", 45, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line9);
    const std::string text = "0\r\n0\r\n38400\r\nThe BBS\r\n1\r\nJOHN DOE\r\nJOHN DOE\r\n10\r\n" +
                             std::string(c.line9) + "\r\n1\r\n1\r\n";
    Result<DropFileData> data = ParseDropFile("DOOR32.SYS", text);
    ASSERT_TRUE(data.ok()) << data.error().detail;
    EXPECT_EQ(data->minutes_left, c.minutes);
    EXPECT_EQ(data->notes, std::string(c.note).empty() ? std::vector<std::string>{}
                                                       : std::vector<std::string>{c.note});
  }
}

// A file of one kind under another kind's name (what a sysop who saved a DOOR.SYS as DOOR32.SYS
// has) is refused as a file of no known kind, where it used to be read as the name's kind and let
// the caller in under a line that is no name.
TEST(DropFileTest, AFileWhoseLinesAreNotItsNamesKindIsRefused) {
  struct Case {
    const char* fixture;
    const char* named;
    const char* kind;
  } cases[] = {
      {"doorsys_full/DOOR.SYS", "DOOR32.SYS", "DOOR32.SYS"},
      {"door32_crlf/DOOR32.SYS", "DOOR.SYS", "DOOR.SYS"},
      {"dorinfo/DORINFO3.DEF", "CHAIN.TXT", "CHAIN.TXT"},
      {"chain/CHAIN.TXT", "DORINFO1.DEF", "DORINFOx.DEF"},
      {"doorsys_full/DOOR.SYS", "BBSDEV.DRP", "BBSDEV.DRP"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.fixture) + " as " + c.named);
    Result<DropFileText> file = ReadDropFileText(kFixtures + c.fixture);
    ASSERT_TRUE(file.ok());
    Result<DropFileData> data = ParseDropFile(std::string("/bbs/node1/") + c.named, file->text);
    ASSERT_FALSE(data.ok()) << data->first_name;
    EXPECT_EQ(data.error().detail, std::string("the drop file /bbs/node1/") + c.named +
                                       " is of no known kind (its lines are not those of a " +
                                       c.kind + ")");
  }
}

TEST(DropFileTest, SocketHandlesAndBbsDevExtras) {
  Result<DropFileData> talisman = ParseDropFile("DOOR32.SYS", "0\r\n7\r\n0\r\nT\r\n1\r\nA B\r\n");
  ASSERT_TRUE(talisman.ok());
  EXPECT_FALSE(talisman->socket_named);  // comm type 0: the handle is not the caller's line

  Result<DropFileText> file = ReadDropFileText(kFixtures + "bbsdev/BBSDEV.DRP");
  ASSERT_TRUE(file.ok());
  Result<DropFileData> bbsdev = ParseDropFile(file->path, file->text);
  ASSERT_TRUE(bbsdev.ok());
  EXPECT_TRUE(bbsdev->socket_named);
  EXPECT_EQ(bbsdev->handle, 9);
  EXPECT_EQ(bbsdev->charset, "UTF-8");
  ASSERT_TRUE(bbsdev->logoff_time.has_value());
  EXPECT_EQ(*bbsdev->logoff_time, 1893456000);  // 2030-01-01T00:00:00Z
}

TEST(DropFileTest, KnownByContentWhenTheNameIsOdd) {
  Result<DropFileData> data = ParseDropFile(
      "/tmp/node1.drop", "COM1:\r\n38400\r\n8\r\n2\r\n38400\r\nY\r\nY\r\nY\r\nY\r\nBOB SMITH\r\n");
  ASSERT_TRUE(data.ok()) << data.error().detail;
  EXPECT_EQ(data->format, DropFormat::kDoorSys);
  EXPECT_EQ(data->first_name, "BOB");
  EXPECT_EQ(data->node, 2);
  EXPECT_EQ(DropFormatFromName("/bbs/node4/dorinfo4.def"), DropFormat::kDorinfo);
  EXPECT_EQ(DropFormatFromName("caller.txt"), DropFormat::kUnknown);
}

TEST(DropFileTest, RefusedFilesNameTheFile) {
  Result<DropFileText> file = ReadDropFileText(kFixtures + "noname/DOOR32.SYS");
  ASSERT_TRUE(file.ok());
  Result<DropFileData> data = ParseDropFile(file->path, file->text);
  ASSERT_FALSE(data.ok());
  EXPECT_THAT(data.error().detail, HasSubstr("noname/DOOR32.SYS"));

  Result<DropFileText> missing = ReadDropFileText(kFixtures + "nowhere/DOOR32.SYS");
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.number(), kFileNotFound);
  EXPECT_THAT(missing.error().detail, HasSubstr("nowhere/DOOR32.SYS"));

  // What is no plain file is refused at once, never waited on or read without end.
  testing::TempDir dir;
  ASSERT_EQ(::mkfifo(dir.File("DOOR32.SYS").c_str(), 0666), 0);
  ASSERT_EQ(::symlink("/dev/zero", dir.File("DOOR.SYS").c_str()), 0);
  ASSERT_EQ(::mkdir(dir.File("CHAIN.TXT").c_str(), 0777), 0);
  for (const char* name : {"DOOR32.SYS", "DOOR.SYS", "CHAIN.TXT"}) {
    Result<DropFileText> odd = ReadDropFileText(dir.File(name));
    EXPECT_EQ(odd.number(), kPathFileAccess) << name;
    EXPECT_THAT(odd.status().error().detail, HasSubstr(std::string(name) + ": not a plain file"));
  }

  Result<DropFileData> gibberish = ParseDropFile("x.dat", "hello\nworld\n");
  ASSERT_FALSE(gibberish.ok());
  EXPECT_THAT(gibberish.error().detail, HasSubstr("x.dat"));
}

TEST(DropFileTest, FieldsAndNumbers) {
  EXPECT_EQ(SplitDropLines("a\r\nb\nc\rd"), (std::vector<std::string>{"a", "b", "c", "d"}));
  EXPECT_EQ(SplitDropLines("a  \r\n\r\n"), (std::vector<std::string>{"a", ""}));
  EXPECT_EQ(CleanField(" \x01Jo\x7Fhn\xFF \t"), "John");
  struct {
    const char* text;
    std::optional<long> value;
  } numbers[] = {{"    3540.00", 3540}, {"-1", -1}, {"45  ", 45}, {"", std::nullopt},
                 {"12a", std::nullopt}, {"+7", 7}};
  for (const auto& row : numbers) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(DropNumber(row.text), row.value);
  }
  EXPECT_EQ(ParseRfc3339("2030-01-01T01:00:00+01:00"), 1893456000);
  EXPECT_EQ(ParseRfc3339("2030-01-01"), std::nullopt);
}

}  // namespace
}  // namespace marvolen
