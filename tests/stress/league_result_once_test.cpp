// A league game's result recorded exactly once on both boards, whatever kill -9 cuts off: ALICE's
// win, give-up, accepted draw and blocked loss at Near's door, and the loss on time of Near's
// daily run, each killed before every step that changes a file (the door's and mvkill's file
// systems count them, as in the door's and the toss's kill tests), then healed by the next toss,
// the next daily run or ALICE's next visit; and Far's mvkill --toss applying the ending packet,
// killed so too, healed by the next toss, BOB's next visit or Far's daily run. Each board's
// scoreboard then holds exactly the line an uncut run leaves (its players, kind, date and moves),
// once for a finished game and never for one in play, and Near's packet is in its filebox only
// once its save is on the disk.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>

#include "maint/maintenance_run.h"
#include "maint/toss.h"
#include "platform/extensions_file.h"
#include "play/make_move.h"
#include "tests/stress/counted_files.h"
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
// The toss's and the daily run's day: the deadline of three days has passed since the last move
// of the loss on time's game, on 12-21.
constexpr DateTime kRunTime{{12, 26, 2026}, {9, 30, 0}};

OpenDirectory CountedOpener(StepCounter& counter) {
  return [&counter](const std::string& path) -> std::unique_ptr<FileSystem> {
    return std::make_unique<CountedFileSystem>(MakePosixFileSystem(path), counter);
  };
}

void RunTossOn(FileSystem& files, const OpenDirectory& opener) {
  VirtualClock clock(kRunTime);
  std::ostringstream out;
  (void)RunToss(files, opener, clock, out);
}

void RunDailyOn(FileSystem& files, const OpenDirectory& opener) {
  VirtualClock clock(kRunTime);
  SeededRandom random(7);
  std::ostringstream output;
  StreamConsole console(output, false);
  (void)RunMaintenance(MaintenanceContext{files, clock, random, console, nullptr, "", opener}, "");
}

// `caller`'s visit of game 1 typing `keys`.
void VisitOn(FileSystem& files, const OpenDirectory& opener, const char* caller,
             const std::vector<std::string>& keys) {
  std::vector<std::string> problems;
  testing::DoorSession visit(files);
  visit.context.CallerName = caller;
  visit.context.extensions = LoadExtensionSettings(files, problems);
  visit.context.open_directory = opener;
  (void)LoadGameIndex(files, visit.context.table);
  for (const std::string& key : keys) visit.door.Type(key);
  visit.Run([&] { MakeMoveCommand(visit.context); });
}

enum class Program { kVisit, kToss, kDaily };

struct Step {
  Program program;
  const char* caller = "";  // kVisit
  std::vector<std::string> keys = {};
};

// `step` on `board`, in a child process killed before its step `kill_at` (0: never). True when
// the child was killed.
bool RunInChild(const LeagueBoardDir& board, const Step& step, int kill_at) {
  std::cout.flush();
  const pid_t child = ::fork();
  if (child == 0) {
    StepCounter counter{0, kill_at};
    CountedFileSystem files(MakePosixFileSystem(board.dir.path()), counter);
    const OpenDirectory opener = CountedOpener(counter);
    switch (step.program) {
      case Program::kVisit: VisitOn(files, opener, step.caller, step.keys); break;
      case Program::kToss: RunTossOn(files, opener); break;
      case Program::kDaily: RunDailyOn(files, opener); break;
    }
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

void RunStep(const LeagueBoardDir& board, const Step& step) {
  ASSERT_FALSE(RunInChild(board, step, 0));
}

// The whole result lines of a board's scoreboard.
std::vector<std::string> Results(const LeagueBoardDir& board) {
  std::vector<std::string> lines;
  std::istringstream text(
      board.dir.Exists(kScoreboardFileName) ? board.dir.Read(kScoreboardFileName) : "");
  for (std::string line; std::getline(text, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (ParseResultLine(line)) lines.push_back(line);
  }
  return lines;
}

// Game 1 is finished on `board` (or gone: the daily run deletes a game given up).
bool Finished(const LeagueBoardDir& board) {
  return !board.dir.Exists(GameFileName(1)) || board.Record(1).GameOver == 1;
}

// Packets of Near's for Far published in Near's filebox.
int Published(const LeagueBoardDir& near, const LeagueBoardDir& far) {
  int count = 0;
  for (const std::string& name : testing::NamesIn(near.Box(far.self()))) {
    if (name[0] != '.') ++count;
  }
  return count;
}

void Restore(const std::string& from, const std::string& to) {
  for (const auto& entry : std::filesystem::directory_iterator(to)) {
    std::filesystem::remove_all(entry.path());
  }
  std::filesystem::copy(from, to, std::filesystem::copy_options::recursive);
}

void Keep(const std::string& from, testing::TempDir& to) {
  std::filesystem::copy(from, to.path(), std::filesystem::copy_options::recursive);
}

// Both boards' record of game 1 put into the same position, and its league rules.
void Position(const LeagueBoardDir& board, const std::function<void(GameRecord&)>& position,
              const std::function<void(LeagueGame&)>& rules) {
  GameRecord record = board.Record(1);
  position(record);
  board.dir.Write(GameFileName(1), PackGameRecord(record));
  LeagueGame league = board.League(1);
  rules(league);
  std::unique_ptr<FileSystem> files = board.Files();
  ASSERT_TRUE(WriteLeagueGame(*files, 1, league));
}

struct Case {
  const char* name;
  std::function<void(GameRecord&)> position;
  std::function<void(LeagueGame&)> rules;
  // An offer of BOB's waiting for ALICE's answer on both boards.
  bool offer = false;
  Step ending;  // what ends the game at Near
  // What ALICE types when she next opens the game after a kill: the offer is put to her again
  // while her acceptance was not decided.
  std::vector<std::string> reopen = {"1", "", "", ""};
};

// ALICE (Near, player one) and BOB (Far) in league game 1, through the real packets, then put
// into the case's position.
void StartGame(const LeagueBoardDir& near, const LeagueBoardDir& far, const Case& c) {
  ASSERT_EQ(testing::DoorBegin(near, "ALICE"), 1);
  Carry(near, far);
  RunStep(far, {Program::kToss});
  testing::DoorJoin(far, 1, "BOB");
  Carry(far, near);
  RunStep(near, {Program::kToss});
  Carry(near, far);
  RunStep(far, {Program::kToss});
  for (const LeagueBoardDir* board : {&near, &far}) {
    Position(*board, c.position, c.rules);
    if (c.offer) {
      const GameRecord record = board->Record(1);
      board->dir.Write(GameSideFileName(1, kEndingSuffix), EndingHeader(record) + "\r\nOFFER 2 " +
                                                               std::to_string(record.MoveCount) +
                                                               " 12-21-2026 09:00:00\r\n");
    }
  }
  ASSERT_EQ(near.Record(1).Turn, kTurnPlayer1);
  ASSERT_EQ(far.Record(1).Turn, kTurnPlayer1);
}

std::vector<Case> Cases() {
  const auto no_rules = [](LeagueGame&) {};
  const auto last_capture = [](GameRecord& game) {
    game.board = Board{};
    game.board.at(2, 2) = kWhiteMan;  // F2
    game.board.at(0, 0) = kWhiteMan;  // H0
    game.board.at(3, 3) = kBlueMan;   // E3
    game.MoveCount = 40;
    game.Player1Pieces = 2;
    game.Player2Pieces = 1;
  };
  const auto as_begun = [](GameRecord&) {};
  return {
      {"win",
       last_capture,
       no_rules,
       false,
       {Program::kVisit, "ALICE", {"1", "L", "Good game, BOB", "<key>", "F2-D4", "<key>", "", ""}}},
      {"give-up",
       as_begun,
       no_rules,
       false,
       {Program::kVisit, "ALICE", {"1", "L", "I must go, BOB", "<key>", "G", "y", "", ""}}},
      {"draw",
       as_begun,
       [](LeagueGame& league) { league.draw_offers = true; },
       true,
       {Program::kVisit, "ALICE", {"1", "y", "<key>", "", ""}},
       {"1", "y", "<key>", "", ""}},
      {"blocked",
       [](GameRecord& game) {
         game.board = Board{};
         game.board.at(0, 6) = kWhiteMan;  // B0: nowhere to go
         game.board.at(1, 7) = kBlueMan;   // A1
         game.board.at(5, 5) = kBlueMan;   // C5
         game.MoveCount = 30;
         game.Player1Pieces = 1;
         game.Player2Pieces = 2;
       },
       [](LeagueGame& league) { league.no_move_loses = true; },
       false,
       {Program::kVisit, "ALICE", {"1", "<key>", "<key>", ""}}},
      {"time-lost",
       [](GameRecord& game) { game.LastMoveTime = "12-21-26 09:30:00"; },
       [](LeagueGame& league) { league.days_per_move = 3; },
       false,
       {Program::kDaily}},
  };
}

// The heal after a kill, taking turns: the board's next toss, its next daily run, or the visit of
// `caller`, who only opens the game.
void Heal(const LeagueBoardDir& board, const char* caller, int turn,
          const std::vector<std::string>& reopen) {
  switch (turn % 3) {
    case 0: RunStep(board, {Program::kToss}); break;
    case 1: RunStep(board, {Program::kDaily}); break;
    default: RunStep(board, {Program::kVisit, caller, reopen}); break;
  }
}

// A result of an earlier game between the same two players, the same day, in the same words: a
// genuine result of its own, never taken for this game's.
std::vector<std::string> AfterEarlierGame(const LeagueBoardDir& board,
                                          const std::vector<std::string>& lines) {
  board.dir.Write(kScoreboardFileName, lines.front() + "\r\n-----\r\n");
  return {lines.front(), lines.front()};
}

// The lines an uncut run of the case leaves on both boards.
struct Expected {
  std::vector<std::string> near;
  std::vector<std::string> far;
  std::string digest;  // RecordDigest of Far's finished record
};

Expected Uncut(const Case& c) {
  LeagueBoardDir near(kNear, "Near BBS", {kFar});
  LeagueBoardDir far(kFar, "Far BBS", {kNear});
  StartGame(near, far, c);
  RunStep(near, c.ending);
  Carry(near, far);
  RunStep(far, {Program::kToss});
  return {Results(near), Results(far), RecordDigest(far.Record(1))};
}

TEST(LeagueResultOnce, EveryKillOfAnEndingAtTheHomeBoardLeavesOneLineOnEachBoard) {
  int kills = 0;
  int decided_kills = 0;
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    const Expected expected = Uncut(c);
    ASSERT_EQ(expected.near.size(), 1u);
    ASSERT_EQ(expected.far.size(), 1u);
    LeagueBoardDir near(kNear, "Near BBS", {kFar});
    LeagueBoardDir far(kFar, "Far BBS", {kNear});
    StartGame(near, far, c);
    const std::vector<std::string> near_lines = AfterEarlierGame(near, expected.near);
    const std::vector<std::string> far_lines = AfterEarlierGame(far, expected.far);
    testing::TempDir near_saved;
    testing::TempDir far_saved;
    Keep(near.dir.path(), near_saved);
    Keep(far.dir.path(), far_saved);
    for (int kill_at = 1; kill_at < 1000; ++kill_at) {
      Restore(near_saved.path(), near.dir.path());
      Restore(far_saved.path(), far.dir.path());
      if (!RunInChild(near, c.ending, kill_at)) break;
      ++kills;
      SCOPED_TRACE("killed before step " + std::to_string(kill_at));
      // Cut off: a line only for a result decided, a packet only for a result saved.
      if (Published(near, far) > 0) {
        EXPECT_TRUE(Finished(near)) << "a packet before its save";
      }
      if (Finished(near)) {
        EXPECT_EQ(Results(near), near_lines);
      }
      if (Results(near).size() > 1) ++decided_kills;
      Heal(near, "ALICE", kill_at, c.reopen);
      EXPECT_EQ(Results(near), Finished(near) ? near_lines : expected.near)
          << "every finished game has its one line, and every line its finished game";
      EXPECT_EQ(Published(near, far) > 0, Finished(near)) << "published exactly when saved";
      if (!Finished(near)) RunStep(near, c.ending);  // nothing was decided: it happens again
      EXPECT_EQ(Results(near), near_lines);
      Carry(near, far);
      RunStep(far, {Program::kToss});
      EXPECT_EQ(Results(far), far_lines);
      ASSERT_TRUE(far.dir.Exists(GameFileName(1)));
      EXPECT_EQ(RecordDigest(far.Record(1)), expected.digest) << "the save ALICE's visit meant";
      if (::testing::Test::HasFailure()) return;
    }
  }
  EXPECT_GT(decided_kills, 5);
  std::cout << "league endings at the home board, kill -9: " << kills << " kills (" << decided_kills
            << " after the result's line), each healed to one line a board\n";
}

TEST(LeagueResultOnce, EveryKillOfTheTossApplyingAnEndingLeavesOneLine) {
  int kills = 0;
  int decided_kills = 0;
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    const Expected expected = Uncut(c);
    LeagueBoardDir near(kNear, "Near BBS", {kFar});
    LeagueBoardDir far(kFar, "Far BBS", {kNear});
    StartGame(near, far, c);
    RunStep(near, c.ending);
    Carry(near, far);
    const std::vector<std::string> far_lines = AfterEarlierGame(far, expected.far);
    testing::TempDir far_saved;
    Keep(far.dir.path(), far_saved);
    for (int kill_at = 1; kill_at < 1000; ++kill_at) {
      Restore(far_saved.path(), far.dir.path());
      if (!RunInChild(far, {Program::kToss}, kill_at)) break;
      ++kills;
      SCOPED_TRACE("killed before step " + std::to_string(kill_at));
      if (Results(far).size() > 1) ++decided_kills;
      if (Finished(far)) {
        EXPECT_EQ(Results(far), far_lines);
      }
      Heal(far, "BOB", kill_at, {"1", "", "", ""});
      EXPECT_EQ(Results(far), Finished(far) ? far_lines : expected.far);
      RunStep(far, {Program::kToss});  // the packet, if it still waits
      EXPECT_EQ(Results(far), far_lines) << "one line, never a second, the earlier game's kept";
      EXPECT_TRUE(Finished(far));
      if (far.dir.Exists(GameFileName(1))) {  // the daily run deletes a game given up
        EXPECT_EQ(RecordDigest(far.Record(1)), expected.digest) << "the sender's save";
        EXPECT_EQ(far.League(1).LastApplied(kNear), near.League(1).next_seq - 1)
            << "the packet applied once";
      }
      if (::testing::Test::HasFailure()) return;
    }
  }
  EXPECT_GT(decided_kills, 5);
  std::cout << "league endings applied by the toss, kill -9: " << kills << " kills ("
            << decided_kills << " after the result's line), each healed to one line\n";
}

}  // namespace
}  // namespace marvolen
