// Ratings end to end, with the real marvo34 and mvkill over a known scoreboard: the same order and
// figures in Y, both bulletins (the door's Q and the daily run), the web page and mvkill
// --ratings; without [ratings] nothing of it shows but mvkill --ratings, which is asked for.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "common/game_file_name.h"
#include "game/game_index.h"
#include "game/game_record.h"
#include "tests/support/config_text.h"
#include "tests/support/door_call.h"
#include "tests/support/door_process.h"
#include "tests/support/lobby_files.h"
#include "tests/support/temp_dir.h"
#include "tests/unit/publish/publish_fixture.h"

namespace marvolen {
namespace {

using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::Not;

using testing::CallAtPrompt;
using testing::DoorProcess;
using testing::kCommandPrompt;
using testing::PublishFixture;
using testing::TempDir;

// publish/ratings.scr replayed, as an independent replay has it; its line 15 is torn.
constexpr const char* kTable =
    "1\tECHO\t1714.54\t275.06\t0.060000\t1\t1\t0\t0\n"
    "2\tALPHA\t1527.75\t204.74\t0.059996\t4\t2\t0\t2\n"
    "3\tBRAVO\t1494.92\t214.29\t0.060001\t4\t1\t1\t2\n"
    "4\tALICE@Far BBS\t1473.00\t243.80\t0.060001\t2\t1\t0\t1\n"
    "5\tCHARLIE\t1442.65\t226.54\t0.059999\t3\t1\t1\t1\n";
// The quoted result stops at "25 mo", where the scoreboard line itself is torn. The message is
// expected on standard error, apart from the table.
constexpr const char* kTornLine =
    "mvkill: MARVOLEN.SCR line 15 is not a whole result - left out: ALICE@Far BBS beat CHARLIE "
    "on 03-06-2026 in 25 mo\n";

// The [web] section is written either way, so both tests get a page to look at; only [ratings]
// depends on the flag.
void WriteFolder(const TempDir& dir, bool ratings) {
  dir.Write("MARVOLEN.CFG", testing::ConfigText{.bbs_name = "The Rated BBS",
                                                .sysop_first = "Rated",
                                                .sysop_last = "Sysop",
                                                .ascii_bulletin = "MVBULL.ASC",
                                                .ansi_bulletin = "MVBULL.ANS"}
                                .Text());
  dir.Write("MARVOLEN.INI", std::string(ratings ? "[ratings]\r\nkeep = yes\r\n" : "") +
                                "[web]\r\nhtml_bulletin = MVWEB.HTM\r\n");
  dir.Write(kScoreboardFileName, PublishFixture("ratings.scr"));
  dir.Write(GameFileName(1), PackGameRecord(testing::GameInPlayToday("ALPHA", "BRAVO")));
  dir.Write(kIndexFileName, PackIndexEntry(IndexEntry{"ALPHA", "BRAVO", "PL1", " 0", 1}));
}

// mvkill --ratings, with its standard error.
struct Printed {
  int status;
  std::string out, err;
};
Printed PrintRatings(const TempDir& dir) {
  // The shell is there for the redirection: standard error goes to ERR.TXT in the game folder, so
  // output can be compared with the table byte for byte.
  testing::Finished run = testing::RunToEnd(
      dir.path(), {"/bin/sh", "-c", std::string(testing::kMvkillProgram) + " --ratings 2>ERR.TXT"});
  return {run.status, run.output, dir.Read("ERR.TXT")};
}

// Quitting is what makes the door write the bulletins and the page. A failed ASSERT in here
// returns from Quit alone; the calling test runs on.
void Quit(const TempDir& dir, const std::string& name) {
  DoorProcess quitting(dir.path(), name, 1);
  quitting.Type("\r\r");
  ASSERT_TRUE(quitting.WaitFor(kCommandPrompt)) << quitting.output();
  quitting.Type("Q\r");
  quitting.Finish();
}

TEST(RatingsEndToEnd, AKnownScoreboardShowsTheSameTableEverywhere) {
  TempDir dir;
  WriteFolder(dir, true);
  const Printed printed = PrintRatings(dir);
  EXPECT_EQ(printed.status, 0);
  EXPECT_EQ(printed.out, kTable);
  EXPECT_EQ(printed.err, kTornLine);

  // ALPHA's 1527.75 and 204.74 show rounded, as 1528 and 205. The string is split after \xF1, the
  // plus-minus sign of code page 437, because a hex escape would take the digits 205 into itself.
  // The local caller ALICE has no rating: the one in the table belongs to ALICE@Far BBS, a
  // different player.
  for (const auto& [caller, line] :
       {std::pair{"ALPHA",
                  "Your rating: 1528 (\xF1"
                  "205) after 4 games, 2nd of 5."},
        std::pair{"ALICE", "You have no rating yet: it comes with your first finished game."}}) {
    const std::string status = CallAtPrompt(dir, caller, 1, "Y\r\r");
    EXPECT_THAT(status, HasSubstr(line)) << status;
  }

  const std::string ascii = PublishFixture("ratings_section_ascii.txt");
  const std::string ansi = PublishFixture("ratings_section_ansi.txt");
  // The door's Q, then the daily run: each writes both bulletins and the page.
  Quit(dir, "BRAVO");
  // The first pass checks what Quit wrote, and the mvkill run at its end writes the files that the
  // second pass checks.
  for (const char* who : {"the door's Q", "the daily run"}) {
    SCOPED_TRACE(who);
    // The ratings section is the last thing in the bulletin, straight after the separator of the
    // last result.
    EXPECT_THAT(dir.Read("MVBULL.ASC"), EndsWith("-----\r\n" + ascii));
    EXPECT_THAT(dir.Read("MVBULL.ANS"), EndsWith("-----\r\n" + ansi));
    const std::string page = dir.Read("MVWEB.HTM");
    // The match is one unbroken stretch of the page, so it also proves that rank 5 follows rank 3
    // directly: ALICE@Far BBS has no row, yet CHARLIE keeps the number 5 and is not moved up to 4.
    // The figures are rounded as in Y, BRAVO's 1494.92 to 1495 and CHARLIE's 226.54 to 227.
    EXPECT_THAT(page, HasSubstr("<tr data-rank=\"2\"><td>2</td><td>ALPHA</td><td>1528</td>"
                                "<td>&plusmn;205</td><td>4</td><td>2</td><td>0</td><td>2</td>"
                                "</tr>\n<tr data-rank=\"3\"><td>3</td><td>BRAVO</td><td>1495</td>"
                                "<td>&plusmn;214</td><td>4</td><td>1</td><td>1</td><td>2</td>"
                                "</tr>\n<tr data-rank=\"5\"><td>5</td><td>CHARLIE</td>"
                                "<td>1443</td><td>&plusmn;227</td><td>3</td><td>1</td><td>1</td>"
                                "<td>1</td></tr>\n</tbody>"));
    // The torn line is logged once by each pass.
    testing::Finished run = testing::RunToEnd(dir.path(), {testing::kMvkillProgram});
    ASSERT_EQ(run.status, 0) << run.output;
  }
  const std::string log = dir.Read("MARVOLEN.LOG");
  std::size_t told = 0;
  for (std::size_t at = log.find("line 15 is not a whole result"); at != std::string::npos;
       at = log.find("line 15 is not a whole result", at + 1)) {
    ++told;
  }
  // One from Quit and one from each of the two mvkill runs in the loop; the earlier --ratings run
  // and the two Y calls add none.
  EXPECT_EQ(told, 3u) << log;
}

TEST(RatingsEndToEnd, WithoutTheSettingNothingShowsButTheCommandAskedFor) {
  TempDir dir;
  WriteFolder(dir, false);
  const std::string status = CallAtPrompt(dir, "ALPHA", 1, "Y\r\r");
  // The match is case-sensitive and catches both "Your rating" and "no rating yet", so neither
  // form of the line may appear.
  EXPECT_THAT(status, Not(HasSubstr("rating"))) << status;
  Quit(dir, "BRAVO");
  ASSERT_EQ(testing::RunToEnd(dir.path(), {testing::kMvkillProgram}).status, 0);
  // The bulletin ends with the last result of the scoreboard and its separator, where the ratings
  // section would otherwise follow.
  EXPECT_THAT(dir.Read("MVBULL.ASC"), EndsWith("ECHO beat BRAVO on 03-06-2026 in 20 moves!\r\n"
                                               "-----\r\n"));
  EXPECT_THAT(dir.Read("MVBULL.ANS"), EndsWith("-----\r\n"));
  EXPECT_THAT(dir.Read("MVWEB.HTM"), Not(HasSubstr("ratings")));
  const Printed printed = PrintRatings(dir);
  EXPECT_EQ(printed.status, 0);
  // The same table as with the setting on: --ratings works from the scoreboard and does not wait
  // for keep = yes.
  EXPECT_EQ(printed.out, kTable);
  testing::Finished help = testing::RunToEnd(dir.path(), {testing::kMvkillProgram, "--help"});
  EXPECT_THAT(help.output, HasSubstr("usage: mvkill --ratings [GAME-FOLDER]\n"));
}

}  // namespace
}  // namespace marvolen
