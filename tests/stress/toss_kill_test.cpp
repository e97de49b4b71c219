// kill -9 of mvkill --toss at every moment it writes: the toss runs in a forked child whose file
// systems (the game folder, the inbound, the fileboxes) count every step that changes a file
// (a write, a sync, a create, a rename, a removal) and SIGKILL the child just before step N; the
// next toss, unkilled, must then leave every file as one toss that was never killed leaves it:
// the records, league files, index, history, scoreboard (no result twice, none missing),
// bulletins, the replies in the fileboxes and what is left of the inbound. N goes from 1 until a
// toss ends before its N-th step.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>

#include "maint/toss.h"
#include "tests/stress/counted_files.h"
#include "tests/support/league_boards.h"

namespace marvolen {
namespace {

using testing::Carry;
using testing::CountedFileSystem;
using testing::LeagueBoardDir;
using testing::StepCounter;

constexpr FtnAddress kNear{21, 1, 101};
constexpr FtnAddress kFar{21, 1, 102};

// One toss in a child process, killed before step `kill_at` (0: not killed). True when the child
// was killed.
bool TossInChild(const LeagueBoardDir& board, int kill_at) {
  std::cout.flush();
  const pid_t child = ::fork();
  if (child == 0) {
    StepCounter counter{0, kill_at};
    CountedFileSystem game(MakePosixFileSystem(board.dir.path()), counter);
    VirtualClock clock(DateTime{{12, 21, 2026}, {9, 30, 0}});
    std::ostringstream out;
    RunToss(
        game,
        [&counter](const std::string& path) -> std::unique_ptr<FileSystem> {
          return std::make_unique<CountedFileSystem>(MakePosixFileSystem(path), counter);
        },
        clock, out);
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

// Every file under `root` (relative name -> bytes), without the log, the toss's own notes of
// what it logged, the leftovers of killed replacements and the dot-files binkd never sends.
std::map<std::string, std::string> Image(const std::string& root) {
  std::map<std::string, std::string> image;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file()) continue;
    const std::string name = std::filesystem::relative(entry.path(), root).string();
    const std::string base = entry.path().filename().string();
    if (base == "MARVOLEN.LOG" || base == kLeagueWaitingFileName || base[0] == '.' ||
        base.find(".tmp") != std::string::npos) {
      continue;
    }
    std::ifstream in(entry.path(), std::ios::binary);
    image[name] = std::string(std::istreambuf_iterator<char>(in), {});
  }
  return image;
}

void Restore(const std::string& from, const std::string& to) {
  for (const auto& entry : std::filesystem::directory_iterator(to)) {
    std::filesystem::remove_all(entry.path());
  }
  std::filesystem::copy(from, to, std::filesystem::copy_options::recursive);
}

// Kills the toss of `board` before each of its steps in turn, from the folder as it is now; after
// each kill the next toss must leave what an unkilled toss leaves. Returns the kills made, and
// leaves the board as the unkilled toss leaves it.
int SweepKills(const LeagueBoardDir& board) {
  testing::TempDir saved;
  std::filesystem::copy(board.dir.path(), saved.path(), std::filesystem::copy_options::recursive);
  EXPECT_FALSE(TossInChild(board, 0));
  const std::map<std::string, std::string> expected = Image(board.dir.path());
  int kills = 0;
  for (int kill_at = 1; kill_at < 1000; ++kill_at) {
    Restore(saved.path(), board.dir.path());
    if (!TossInChild(board, kill_at)) break;
    ++kills;
    SCOPED_TRACE("killed before step " + std::to_string(kill_at));
    EXPECT_FALSE(TossInChild(board, 0));
    const std::map<std::string, std::string> healed = Image(board.dir.path());
    EXPECT_EQ(healed.size(), expected.size());
    for (const auto& [name, bytes] : expected) {
      SCOPED_TRACE(name);
      if (healed.count(name) == 0) {
        ADD_FAILURE() << "missing";
        continue;
      }
      EXPECT_EQ(healed.at(name), bytes);
    }
    if (::testing::Test::HasFailure()) break;
  }
  return kills;
}

TEST(TossKill, EveryKillIsHealedByTheNextToss) {
  LeagueBoardDir near(kNear, "Near BBS", {kFar});
  LeagueBoardDir far(kFar, "Far BBS", {kNear});
  // ALICE's game on Near, offered to Far, where BOB joins.
  ASSERT_EQ(testing::DoorBegin(near, "ALICE"), 1);
  Carry(near, far);
  const int offer_kills = SweepKills(far);
  ASSERT_EQ(far.League(1).state, LeagueState::kWaiting);
  testing::DoorJoin(far, 1, "BOB");
  Carry(far, near);
  // Near gives BOB the seat and answers `joined`.
  const int join_kills = SweepKills(near);
  ASSERT_EQ(near.Record(1).Player2Name, "BOB");
  ASSERT_EQ(testing::NamesIn(near.Box(kFar)).size(), 1u);
  // ALICE moves and gives up; Far gets the three packets at once, and one cut off.
  testing::DoorMove(near, 1, kPlayer1Side, testing::AnyMove(near.Record(1), kPlayer1Side),
                    "Good luck");
  testing::DoorGiveUp(near, 1, kPlayer1Side);
  ASSERT_EQ(Carry(near, far).size(), 3u);  // joined, turn, giveup
  far.dir.Write("in/mvcut.mvp", "MARVOLEN-INTERBBS 1\nleague: DRAUGHTNET\n");
  const int play_kills = SweepKills(far);
  EXPECT_EQ(far.League(1).state, LeagueState::kEnded);
  EXPECT_EQ(far.Record(1).Turn, kTurnGivenUp);
  EXPECT_EQ(PlayStateDigest(far.Record(1)), PlayStateDigest(near.Record(1)));
  EXPECT_GT(offer_kills, 5);
  EXPECT_GT(join_kills, 5);
  EXPECT_GT(play_kills, 20);
  std::cout << "toss kill -9: " << offer_kills << " + " << join_kills << " + " << play_kills
            << " kills, each healed by the next toss\n";
}

// A refused packet's log line is written before the packet goes to bad/: a kill at any moment
// of the toss leaves each one in the inbound or its line in the log, never in bad/ unlogged, and
// the next toss leaves it in bad/ with its line.
TEST(TossKill, ARefusedPacketIsLoggedBeforeItMovesToBad) {
  LeagueBoardDir board(kNear, "Near BBS", {kFar});
  const std::map<std::string, std::string> refused = {
      {"mvcut.mvp", "MARVOLEN-INTERBBS 1\nleague: DRAUGHTNET\n"},
      {"mvhuge.mvp", std::string(kMaxPacketSize + 1, 'x')},
      {"mvjunk.mvp",
       "\x7f"
       "ELF\x02\x01"},
  };
  const auto reset = [&] {
    std::filesystem::remove_all(board.Inbound());
    std::filesystem::create_directories(board.Inbound());
    std::filesystem::remove(board.dir.File("MARVOLEN.LOG"));
    for (const auto& [name, bytes] : refused) board.dir.Write("in/" + name, bytes);
  };
  int kills = 0;
  for (int kill_at = 1; kill_at < 100; ++kill_at) {
    SCOPED_TRACE("killed before step " + std::to_string(kill_at));
    reset();
    const bool killed = TossInChild(board, kill_at);
    const std::string log = board.dir.Read("MARVOLEN.LOG");
    for (const auto& [name, bytes] : refused) {
      SCOPED_TRACE(name);
      const bool logged = log.find("League packet " + name + " refused: ") != std::string::npos;
      const bool in_bad = std::filesystem::exists(board.Inbound("bad/" + name));
      EXPECT_TRUE(std::filesystem::exists(board.Inbound(name)) || (logged && in_bad)) << log;
      EXPECT_TRUE(!in_bad || logged) << log;
    }
    if (!killed) break;
    ++kills;
    EXPECT_FALSE(TossInChild(board, 0));
    for (const auto& [name, bytes] : refused) {
      EXPECT_TRUE(std::filesystem::exists(board.Inbound("bad/" + name))) << name;
      EXPECT_FALSE(std::filesystem::exists(board.Inbound(name))) << name;
    }
    EXPECT_THAT(board.dir.Read("MARVOLEN.LOG"), ::testing::HasSubstr(" refused: "));
    if (::testing::Test::HasFailure()) break;
  }
  // Three packets, each a log line, a rename and a sync of the inbound.
  EXPECT_GE(kills, 9);
  std::cout << "toss kill -9 among refused packets: " << kills
            << " kills, each packet in the inbound or logged, never in bad/ unlogged\n";
}

}  // namespace
}  // namespace marvolen
