// The history extension end to end: two real marvo34 processes play a game on alternate calls
// with [history] keep = yes, View shows the moves, one caller gives up, and a real mvkill run
// archives the game as PDN, which an independent reader replays to the record's last board.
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
#include "tests/support/pdn_replay.h"
#include "tests/support/temp_dir.h"

using ::testing::HasSubstr;
using ::testing::Not;

namespace marvolen {
namespace {

using testing::CallAtPrompt;
using testing::TempDir;

// Each CR LF ends an entry and is left out of it, so "a\r\nb\r\n" gives "a" and "b" with no empty
// entry after them, and an empty text gives no entries at all.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find("\r\n", at);
    // A last line without CR LF is still taken; `at` then lands two past the end, which stops the
    // loop.
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

TEST(HistoryAndPdn, TwoDoorsPlayTheHistoryKeepsEveryTurnAndTheArchiveReplaysTheGame) {
  TempDir dir;
  dir.Write("MARVOLEN.CFG",
            testing::ConfigText{
                .bbs_name = "The History BBS", .sysop_first = "His", .sysop_last = "Sysop"}
                .Text());
  // Has to be in the folder before the first call, since the history must hold the game from its
  // first turn.
  dir.Write("MARVOLEN.INI", "[history]\r\nkeep = yes\r\narchive = MARVOLEN.PDN\r\n");
  testing::WriteGame(dir, 1, testing::GameInPlay("JOHN DOE", "JANE ROE"));
  testing::WriteIndex(dir, {testing::Entry("JOHN DOE", "JANE ROE", "PL1", "0", 2)});

  // The calls alternate because each player can only move on his own turn; every one is a new door
  // process, so the game passes between them only through the files in `dir`.
  CallAtPrompt(dir, "JOHN DOE", 1, "M\r1\rF2-E3\r\r");
  CallAtPrompt(dir, "JANE ROE", 2, "M\r1\rC5-D4\r\r");
  CallAtPrompt(dir, "JOHN DOE", 1, "M\r1\rE3-C5\r\r\r");  // a jump, no further capture
  CallAtPrompt(dir, "JANE ROE", 2, "M\r1\rB6-D4\r\r\r");  // and back
  CallAtPrompt(dir, "JOHN DOE", 1, "M\r1\rG1-F2\r\r");
  const std::string view = CallAtPrompt(dir, "JANE ROE", 2, "V\r1\r\r");
  // Turns are numbered singly here, 1 to 5, while the PDN text below numbers them in pairs.
  EXPECT_THAT(view, HasSubstr("Moves so far:\r\n1.F2-E3  2.C5-D4  3.E3-C5  4.B6-D4  5.G1-F2\r\n"))
      << view;
  CallAtPrompt(dir, "JANE ROE", 2, "M\r1\rG\rY\r");

  const std::vector<std::string> history = Lines(dir.Read("MARVOLEN.001.HIS"));
  // One heading, five moves and the give-up.
  ASSERT_EQ(history.size(), 7u);
  EXPECT_EQ(history[0], "MARVOLEN HISTORY JOHN DOE vs JANE ROE");
  // The give-up repeats number 5: it is a line of its own but not a move, which agrees with the
  // MoveCount of 5 below.
  const char* kTurns[] = {"1 WHITE ", "2 BLUE ", "3 WHITE ", "4 BLUE ", "5 WHITE ", "5 BLUE "};
  const char* kWhat[] = {" F2-E3", " C5-D4", " E3-C5", " B6-D4", " G1-F2", " GAVE-UP"};
  for (std::size_t i = 0; i < 6; ++i) {
    SCOPED_TRACE(i + 1);
    // Only the start and the end of each line are compared, as the date and time between them
    // differ from run to run.
    EXPECT_EQ(history[i + 1].rfind(kTurns[i], 0), 0u) << history[i + 1];
    EXPECT_EQ(history[i + 1].substr(history[i + 1].size() - std::string(kWhat[i]).size()),
              kWhat[i]);
  }

  // Read before mvkill runs, because that run deletes the game file; the board is needed again for
  // the replay.
  Result<GameRecord> last = UnpackGameRecord(dir.Read(GameFileName(1)));
  ASSERT_TRUE(last.ok());
  EXPECT_EQ(last->MoveCount, 5);
  EXPECT_EQ(last->Turn, 4);

  // mvkill --pdn shows the game as the archive will keep it, and changes nothing.
  testing::Finished shown = testing::RunToEnd(dir.path(), {testing::kMvkillProgram, "--pdn", "1"});
  EXPECT_EQ(shown.status, 0);
  EXPECT_TRUE(dir.Exists(GameFileName(1)));

  testing::Finished run = testing::RunToEnd(dir.path(), {testing::kMvkillProgram});
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_FALSE(dir.Exists(GameFileName(1)));
  EXPECT_FALSE(dir.Exists("MARVOLEN.001.HIS"));
  const std::string archive = dir.Read("MARVOLEN.PDN");
  // The whole files can be equal because no archive existed before this run, so it holds just this
  // one game.
  EXPECT_EQ(archive, shown.output);
  EXPECT_THAT(archive, HasSubstr("[Event \"The History BBS\"]\r\n")) << archive;
  EXPECT_THAT(archive, HasSubstr("[White \"JOHN DOE\"]\r\n[Black \"JANE ROE\"]\r\n"));
  // F2 is square 22 and E3 is 18, so F2-E3 becomes 22-18, and the jump E3-C5 becomes 18x11. Five
  // moves leave the third pair with White's half only, and 2-0 follows because Blue gave up.
  EXPECT_THAT(archive, HasSubstr("1. 22-18 11-15 2. 18x11 8x15 3. 25-22 2-0\r\n"));
  testing::PdnReplay replay = testing::ReplayPdn(archive);
  // Must stop the test on failure, as the next line dereferences the board.
  ASSERT_TRUE(replay.board) << replay.problem;
  EXPECT_EQ(*replay.board, last->board);
  EXPECT_EQ(replay.moves, 5);
  EXPECT_EQ(replay.result, "2-0");
}

// Without MARVOLEN.INI the same calls and run leave no history and no archive.
TEST(HistoryAndPdn, WithoutTheExtensionsFileNoHistoryOrArchiveAppears) {
  TempDir dir;
  dir.Write("MARVOLEN.CFG",
            testing::ConfigText{
                .bbs_name = "The History BBS", .sysop_first = "His", .sysop_last = "Sysop"}
                .Text());
  testing::WriteGame(dir, 1, testing::GameInPlay("JOHN DOE", "JANE ROE"));
  testing::WriteIndex(dir, {testing::Entry("JOHN DOE", "JANE ROE", "PL1", "0", 2)});
  CallAtPrompt(dir, "JOHN DOE", 1, "M\r1\rF2-E3\r\r");
  // One move has been made by now, so a kept history would have something to show.
  const std::string view = CallAtPrompt(dir, "JANE ROE", 2, "V\r1\r\r");
  EXPECT_THAT(view, Not(HasSubstr("Moves so far:")));
  CallAtPrompt(dir, "JANE ROE", 2, "M\r1\rG\rY\r");
  EXPECT_EQ(testing::RunToEnd(dir.path(), {testing::kMvkillProgram}).status, 0);
  EXPECT_FALSE(dir.Exists("MARVOLEN.001.HIS"));
  EXPECT_FALSE(dir.Exists("MARVOLEN.PDN"));
  // The finished game is still deleted, which shows that mvkill did its work and the absent
  // archive is not the result of an idle run.
  EXPECT_FALSE(dir.Exists(GameFileName(1)));
}

}  // namespace
}  // namespace marvolen
