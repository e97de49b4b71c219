// kill -9 of the door at every moment it writes a league game's move: the caller's visit runs in
// a forked child whose file systems (the game folder, interbbs/sent/, the filebox) count every
// step that changes a file and SIGKILL the child just before step N. The next toss of the board
// heals what the kill left (the kept packet written into the box again when the record has the
// move, dropped when the save never happened), and the other board then ends with the move
// exactly once: applied once, and the board's next packet on the game not taken for a duplicate.
// The healer takes turns: the toss, the real daily mvkill, and the door when ALICE next opens the
// game. B's offer and J's join are killed so too: the offer reaches the other board once and the
// join the home board once, and the next packet of each board on the game has a seq of its own.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>

#include "lobby/begin_game.h"
#include "lobby/join_game.h"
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

// `caller`'s visit at the board's door, typing `keys` into `command`, in a child process killed
// before step `kill_at` (0: not killed); true when the child was killed.
bool VisitInChild(const LeagueBoardDir& board, int kill_at, const char* caller,
                  const std::vector<std::string>& keys, Next (*command)(DoorContext&)) {
  std::cout.flush();
  const pid_t child = ::fork();
  if (child == 0) {
    StepCounter counter{0, kill_at};
    CountedFileSystem files(MakePosixFileSystem(board.dir.path()), counter);
    std::vector<std::string> problems;
    testing::DoorSession visit(files);
    visit.context.CallerName = caller;
    visit.context.extensions = LoadExtensionSettings(files, problems);
    visit.context.open_directory = [&counter](const std::string& path) {
      return std::unique_ptr<FileSystem>(
          std::make_unique<CountedFileSystem>(MakePosixFileSystem(path), counter));
    };
    (void)LoadGameIndex(files, visit.context.table);
    for (const std::string& key : keys) visit.door.Type(key);
    visit.Run([&] { command(visit.context); });
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

// ALICE's visit of game 1 at Near's door: she plays F2-E3 and leaves a message (or only opens the
// game and leaves it: a key wait if not her turn).
bool MoveInChild(const LeagueBoardDir& board, int kill_at, bool only_open = false) {
  const std::vector<std::string> keys =
      only_open ? std::vector<std::string>{"1", "", ""}
                : std::vector<std::string>{"1", "L", "Your move, BOB", "<key>", "F2-E3", "", ""};
  return VisitInChild(board, kill_at, "ALICE", keys, MakeMoveCommand);
}

// ALICE begins a game at Near's door and offers it to the league.
bool BeginInChild(const LeagueBoardDir& board, int kill_at) {
  return VisitInChild(board, kill_at, "ALICE", {"", "", ""}, BeginGameCommand);
}

// BOB joins game 1, another board's offer, at Far's door.
bool JoinInChild(const LeagueBoardDir& board, int kill_at) {
  return VisitInChild(board, kill_at, "BOB", {"y", ""}, JoinGameCommand);
}

// The heal after a kill, taking turns: the toss or the real daily mvkill.
void HealAfterKill(const LeagueBoardDir& board, int kill_at) {
  if (kill_at % 2 == 0) {
    Toss(board);
  } else {
    EXPECT_EQ(testing::RunToEnd(board.dir.path(), {testing::kMvkillProgram}).status, 0);
  }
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
    testing::DoorMove(far, 1, kPlayer2Side, testing::AnyMove(far.Record(1), kPlayer2Side));
    Carry(far, near);
    Toss(near);
    ASSERT_EQ(near.Record(1).MoveCount, 2);
    testing::DoorMove(near, 1, kPlayer1Side, testing::AnyMove(near.Record(1), kPlayer1Side));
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

TEST(DoorLeagueKill, EveryKillOfAnOfferIsHealedAndTheOfferArrivesOnce) {
  LeagueBoardDir near(kNear, "Near BBS", {kFar});
  LeagueBoardDir far(kFar, "Far BBS", {kNear});
  testing::TempDir near_saved;
  testing::TempDir far_saved;
  std::filesystem::copy(near.dir.path(), near_saved.path(),
                        std::filesystem::copy_options::recursive);
  std::filesystem::copy(far.dir.path(), far_saved.path(), std::filesystem::copy_options::recursive);
  int kills = 0;
  int offered_kills = 0;
  for (int kill_at = 1; kill_at < 1000; ++kill_at) {
    Restore(near_saved.path(), near.dir.path());
    Restore(far_saved.path(), far.dir.path());
    if (!BeginInChild(near, kill_at)) break;
    ++kills;
    SCOPED_TRACE("killed before step " + std::to_string(kill_at));
    HealAfterKill(near, kill_at);
    Carry(near, far);
    Toss(far);
    if (!near.dir.Exists(LeagueFileName(1))) {
      // Killed before the game was offered: it stays Near's alone, and nothing reached Far.
      EXPECT_FALSE(far.dir.Exists(GameFileName(1)));
      continue;
    }
    ++offered_kills;
    ASSERT_EQ(near.League(1).state, LeagueState::kOffered);
    ASSERT_EQ(far.League(1).state, LeagueState::kWaiting);
    EXPECT_EQ(far.League(1).LastApplied(kNear), near.League(1).next_seq - 1);
    // BOB joins on Far; Near's `joined` takes a seq of its own, and Far takes it.
    testing::DoorJoin(far, 1, "BOB");
    Carry(far, near);
    Toss(near);
    Carry(near, far);
    Toss(far);
    EXPECT_EQ(near.League(1).state, LeagueState::kPlaying);
    EXPECT_EQ(far.League(1).state, LeagueState::kPlaying);
    EXPECT_EQ(far.Record(1).Turn, kTurnPlayer1);
    if (::testing::Test::HasFailure()) break;
  }
  EXPECT_GT(kills, 10);
  EXPECT_GT(offered_kills, 3);
  std::cout << "door league offer kill -9: " << kills << " kills (" << offered_kills
            << " with the game offered), each healed by the next toss or daily run\n";
}

TEST(DoorLeagueKill, EveryKillOfAJoinIsHealedAndTheJoinArrivesOnce) {
  LeagueBoardDir near(kNear, "Near BBS", {kFar});
  LeagueBoardDir far(kFar, "Far BBS", {kNear});
  ASSERT_EQ(testing::DoorBegin(near, "ALICE"), 1);
  Carry(near, far);
  Toss(far);
  ASSERT_EQ(far.League(1).state, LeagueState::kWaiting);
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
    if (!JoinInChild(far, kill_at)) break;
    ++kills;
    SCOPED_TRACE("killed before step " + std::to_string(kill_at));
    HealAfterKill(far, kill_at);
    Carry(far, near);
    Toss(near);
    Carry(near, far);
    Toss(far);
    if (far.Record(1).Player2Name != "BOB") {
      // The save never happened: nothing reached Near, and BOB joins again.
      EXPECT_EQ(near.Record(1).Player2Name, kEmptySeat);
      EXPECT_FALSE(JoinInChild(far, 0));
      Carry(far, near);
      Toss(near);
      Carry(near, far);
      Toss(far);
    } else {
      ++saved_kills;
    }
    ASSERT_EQ(near.Record(1).Player2Name, "BOB");
    EXPECT_EQ(near.League(1).state, LeagueState::kPlaying);
    EXPECT_EQ(far.League(1).state, LeagueState::kPlaying);
    EXPECT_EQ(near.League(1).LastApplied(kFar), far.League(1).next_seq - 1);
    // ALICE moves on Near and BOB answers on Far: Far's next packet takes a seq of its own.
    testing::DoorMove(near, 1, kPlayer1Side, testing::AnyMove(near.Record(1), kPlayer1Side));
    Carry(near, far);
    Toss(far);
    ASSERT_EQ(far.Record(1).MoveCount, 1);
    testing::DoorMove(far, 1, kPlayer2Side, testing::AnyMove(far.Record(1), kPlayer2Side));
    Carry(far, near);
    Toss(near);
    EXPECT_EQ(near.Record(1).MoveCount, 2);
    EXPECT_EQ(PlayStateDigest(far.Record(1)), PlayStateDigest(near.Record(1)));
    if (::testing::Test::HasFailure()) break;
  }
  EXPECT_GT(kills, 10);
  EXPECT_GT(saved_kills, 3);
  std::cout << "door league join kill -9: " << kills << " kills (" << saved_kills
            << " after the save), each healed by the next toss or daily run\n";
}

}  // namespace
}  // namespace marvolen
