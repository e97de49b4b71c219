// Two callers on two nodes quitting at the same moment: both rewrite both bulletins, and each
// bulletin afterwards is one whole bulletin, never parts of two.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "game/game_index.h"
#include "platform/files.h"
#include "publish/bulletin.h"
#include "tests/support/config_text.h"
#include "tests/support/door_process.h"
#include "tests/support/temp_dir.h"

using ::testing::HasSubstr;

namespace marvolen {
namespace {

using testing::DoorProcess;
using testing::kCommandPrompt;
using testing::TempDir;

// BuildBulletin reports its progress to a sink; this one drops the reports, because Expected needs
// only the bytes that come back.
class NoDots final : public ProgressSink {
 public:
  void Dot() override {}
};

// The bulletin the door writes for this directory, with the time of day read back from the
// file's third line (the only part that depends on the moment of writing).
std::string Expected(const TempDir& dir, const std::string& written, bool ansi) {
  // The inner search finds the end of line one, the outer one starts past it and finds the end of
  // line two, and the last 2 steps over that CRLF. The text must hold three lines ended by CRLF,
  // the third opening with a ten-character date and closing with an eight-character time.
  std::size_t third = written.find("\r\n", written.find("\r\n") + 2) + 2;
  std::size_t end = written.find("\r\n", third);
  std::string time_text = written.substr(end - 8, 8);
  std::string date_text = written.substr(third, 10);
  // A third line opening with 12-01-2026 gives 12, 1 and 2026: offsets 3 and 6 step over the
  // separators.
  Date date{std::stoi(date_text.substr(0, 2)), std::stoi(date_text.substr(3, 2)),
            std::stoi(date_text.substr(6, 4))};
  auto files = MakePosixFileSystem(dir.path());
  GameTable table;
  // The rows come from the index as it is on disk now, so both doors must have finished. EXPECT
  // and not ASSERT, which cannot be used in a function that returns a value.
  EXPECT_TRUE(LoadGameIndex(*files, table).ok());
  NoDots dots;
  Result<std::string> bytes =
      BuildBulletin(*files, ansi, BulletinRowsFromTable(table),
                    BulletinHeading{"The Quit BBS", date, time_text, false}, dots);
  // A failed build gives an empty string, which cannot equal the bulletin just parsed, so the
  // caller's comparison fails.
  return bytes.ok() ? *bytes : "";
}

TEST(QuitRace, TwoNodesQuittingAtOnceLeaveWholeBulletins) {
  TempDir dir;
  dir.Write("MARVOLEN.CFG", testing::ConfigText{.bbs_name = "The Quit BBS",
                                                .sysop_first = "Quit",
                                                .sysop_last = "Sysop",
                                                .ascii_bulletin = "MVBULL.ASC",
                                                .ansi_bulletin = "MVBULL.ANS"}
                                .Text());
  std::string index;
  for (int game = 1; game <= 40; ++game) {
    index += PackIndexEntry(IndexEntry{"PLAYER NUMBER " + std::to_string(game), "OPPONENT",
                                       game % 2 ? "PL1" : "PL2", " " + std::to_string(game), 1});
  }
  dir.Write(kIndexFileName, index);
  std::string scoreboard;
  for (int game = 1; game <= 200; ++game) {
    scoreboard +=
        "WINNER " + std::to_string(game) + " beat LOSER on 12-01-2026 in 9 moves!\r\n-----\r\n";
  }
  dir.Write("MARVOLEN.SCR", scoreboard);

  for (int round = 1; round <= 5; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    DoorProcess first(dir.path(), "FIRST CALLER", 1);
    DoorProcess second(dir.path(), "SECOND CALLER", 2);
    for (DoorProcess* door : {&first, &second}) door->Type("\r\r");
    for (DoorProcess* door : {&first, &second}) {
      // Q is typed only once both doors stand at the prompt, so that a slower start of one does
      // not spread the two quits apart.
      ASSERT_TRUE(door->WaitFor(kCommandPrompt)) << door->output();
    }
    for (DoorProcess* door : {&first, &second}) door->Type("Q\r");
    for (DoorProcess* door : {&first, &second}) {
      EXPECT_EQ(door->Finish(), 0) << door->output();
      // With the dot inside the literal this asks for at least 81 dots in a row.
      EXPECT_THAT(door->output(), HasSubstr("update the scoreboard ." + std::string(80, '.')));
    }
    for (bool ansi : {false, true}) {
      std::string written = dir.Read(ansi ? "MVBULL.ANS" : "MVBULL.ASC");
      // Only the date and time are taken from the file itself; a cut, a doubled row or a piece of
      // a second bulletin makes the bytes differ from the rebuilt text.
      EXPECT_EQ(written, Expected(dir, written, ansi));
    }
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
      names.insert(entry.path().filename().string());
    }
    // The whole listing is compared, so a temporary file left behind by either door fails the
    // round.
    EXPECT_EQ(names, (std::set<std::string>{"MARVOLEN.CFG", "MARVOLEN.LCK", "MARVOLEN.LOG",
                                            "MARVOLEN.NDX", "MARVOLEN.SCR", "MVBULL.ANS",
                                            "MVBULL.ASC", "door32.1", "door32.2"}));
  }
}

}  // namespace
}  // namespace marvolen
