// kill -9 of the door at every moment it writes a league game's move: the caller's visit runs in
// a forked child whose file systems (the game folder, interbbs/sent/, the filebox) count every
// step that changes a file and SIGKILL the child just before step N. The next toss of the board
// heals what the kill left (the kept packet written into the box again when the record has the
// move, dropped when the save never happened), and the other board then ends with the move
// exactly once: applied once, and the board's next packet on the game not taken for a duplicate.
// The healer takes turns: the toss, the real daily mvkill, and the door when ALICE next opens the
// game.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>

#include "maint/toss.h"
#include "platform/extensions_file.h"
#include "play/make_move.h"
#include "tests/stress/counted_files.h"
#include "tests/support/door_process.h"
#include "tests/support/league_boards.h"
#include "tests/support/session_fixture.h"

namespace marvolen {
namespace {

using testing::Carry;
using testing::CountedFileSystem;
using testing::LeagueBoardDir;
using testing::StepCounter;

constexpr FtnAddress kNear{21, 1, 101};
constexpr FtnAddress kFar{21, 1, 102};

void Toss(const LeagueBoardDir& board) {
  std::unique_ptr<FileSystem> files = board.Files();
  VirtualClock clock(DateTime{{12, 21, 2026}, {9, 30, 0}});
  std::ostringstream out;
  EXPECT_EQ(RunToss(*files, board.Opener(), clock, out), kTossDone) << out.str();
}

// ALICE's visit of game 1 at Near's door: she plays F2-E3 and leaves a message. In a child
// process, killed before step `kill_at` (0: not killed); true when the child was killed.
bool MoveInChild(const LeagueBoardDir& board, int kill_at, bool only_open = false) {
  std::cout.flush();
  const pid_t child = ::fork();
  if (child == 0) {
    StepCounter counter{0, kill_at};
    CountedFileSystem files(MakePosixFileSystem(board.dir.path()), counter);
    std::vector<std::string> problems;
    testing::DoorSession visit(files);
    visit.context.CallerName = "ALICE";
    visit.context.extensions = LoadExtensionSettings(files, problems);
    visit.context.open_directory = [&counter](const std::string& path) {
      return std::unique_ptr<FileSystem>(
          std::make_unique<CountedFileSystem>(MakePosixFileSystem(path), counter));
    };
    if (only_open) {
      visit.door.Type({"1", "", ""});  // opens the game and leaves it (a key wait if not her turn)
    } else {
      visit.door.Type({"1", "L", "Your move, BOB", "<key>", "F2-E3", "", ""});
    }
    visit.Run([&] { MakeMoveCommand(visit.context); });
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

void Restore(const std::string& from, const std::string& to) {
  for (const auto& entry : std::filesystem::directory_iterator(to)) {
    std::filesystem::remove_all(entry.path());
  }
  std::filesystem::copy(from, to, std::filesystem::copy_options::recursive);
}

TEST(DoorLeagueKill, EveryKillOfAMoveIsHealedAndTheMoveArrivesOnce) {
  LeagueBoardDir near(kNear, "Near BBS", {kFar});
  LeagueBoardDir far(kFar, "Far BBS", {kNear});
  ASSERT_EQ(testing::DoorBegin(near, "ALICE"), 1);
  Carry(near, far);
  Toss(far);
  testing::DoorJoin(far, 1, "BOB");
  Carry(far, near);
  Toss(near);
  Carry(near, far);
  Toss(far);
  ASSERT_EQ(near.Record(1).Turn, kTurnPlayer1);
  ASSERT_EQ(far.Record(1).Turn, kTurnPlayer1);
  testing::TempDir near_saved;
  testing::TempDir far_saved;
  std::filesystem::copy(near.dir.path(), near_saved.path(),
                        std::filesystem::copy_options::recursive);
  std::filesystem::copy(far.dir.path(), far_saved.path(), std::filesystem::copy_options::recursive);

  int kills = 0;
  int saved_kills = 0;
  for (int kill_at = 1; kill_at < 1000; ++kill_at) {
    Restore(near_saved.path(), near.dir.path());
    Restore(far_saved.path(), far.dir.path());
    if (!MoveInChild(near, kill_at)) break;
    ++kills;
    SCOPED_TRACE("killed before step " + std::to_string(kill_at));
    switch (kill_at % 3) {  // the heal
      case 0: Toss(near); break;
      case 1:
        EXPECT_EQ(testing::RunToEnd(near.dir.path(), {testing::kMvkillProgram}).status, 0);
        break;
      default: EXPECT_FALSE(MoveInChild(near, 0, true)); break;
    }
    Carry(near, far);
    Toss(far);
    if (near.Record(1).MoveCount == 0) {
      // The save never happened: nothing reached Far, and ALICE plays the move again.
      EXPECT_EQ(far.Record(1).MoveCount, 0);
      EXPECT_FALSE(MoveInChild(near, 0));
      Carry(near, far);
      Toss(far);
    } else {
      ++saved_kills;
    }
    ASSERT_EQ(near.Record(1).MoveCount, 1);
    EXPECT_EQ(far.Record(1).MoveCount, 1);
    EXPECT_EQ(PlayStateDigest(far.Record(1)), PlayStateDigest(near.Record(1)));
    EXPECT_EQ(far.Record(1).Player1Message, "Your move, BOB");
    EXPECT_EQ(far.League(1).LastApplied(kNear), near.League(1).next_seq - 1);
    // BOB answers on Far and ALICE moves again: her next packet takes a seq of its own.
    testing::DoorMove(far, 1, 2, testing::AnyMove(far.Record(1), 2));
    Carry(far, near);
    Toss(near);
    ASSERT_EQ(near.Record(1).MoveCount, 2);
    testing::DoorMove(near, 1, 1, testing::AnyMove(near.Record(1), 1));
    Carry(near, far);
    Toss(far);
    EXPECT_EQ(far.Record(1).MoveCount, 3);
    EXPECT_EQ(PlayStateDigest(far.Record(1)), PlayStateDigest(near.Record(1)));
    if (::testing::Test::HasFailure()) break;
  }
  EXPECT_GT(kills, 10);
  EXPECT_GT(saved_kills, 3);
  std::cout << "door league move kill -9: " << kills << " kills (" << saved_kills
            << " after the save), each healed by the next toss, daily run or visit\n";
}

}  // namespace
}  // namespace marvolen
