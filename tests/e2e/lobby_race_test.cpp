// Real marvo34 processes racing on one directory: several callers beginning a game at the same
// moment, and two callers joining the same waiting game. Each door reads a DOOR32.SYS of its own
// and talks over a pipe pair (standard input and output).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <string>
#include <vector>

#include "common/game_file_name.h"
#include "game/game_index.h"
#include "game/game_record.h"
#include "tests/support/config_text.h"
#include "tests/support/door_process.h"
#include "tests/support/temp_dir.h"

using ::testing::HasSubstr;

namespace marvolen {
namespace {

using testing::DoorProcess;
using testing::kCommandPrompt;
using testing::TempDir;

constexpr int kDroppedLine = 2;  // the door's exit status when the caller's input ends
using Deadline = std::chrono::steady_clock::time_point;
// Generous: a door that meets a held lock waits 3 seconds a try.
constexpr auto kPatience = std::chrono::seconds(90);

// One deadline for a step of all the doors, so a failing run ends in bounded time.
Deadline StepDeadline() { return std::chrono::steady_clock::now() + kPatience; }

void WriteSetup(const TempDir& dir) {
  dir.Write(
      "MARVOLEN.CFG",
      testing::ConfigText{.bbs_name = "The Race BBS", .sysop_first = "Race", .sysop_last = "Sysop"}
          .Text());
}

GameRecord WaitingGame(const std::string& one) {
  GameRecord game;
  ResetGameRecord(game);
  SetInitialPosition(game);
  game.Player1Name = one;
  return game;
}

TEST(LobbyRace, EightNodesBeginningAtOnceGetEightGames) {
  TempDir dir;
  WriteSetup(dir);
  constexpr int kNodes = 8;
  std::vector<std::unique_ptr<DoorProcess>> doors;
  std::set<std::string> names;
  for (int node = 1; node <= kNodes; ++node) {
    std::string name = "CALLER NUMBER" + std::to_string(node);
    names.insert(name);
    doors.push_back(std::make_unique<DoorProcess>(dir.path(), name, node));
    ASSERT_TRUE(doors.back()->started());
  }
  // Banner and status report first, so that every door stands at the command prompt ...
  for (auto& door : doors) door->Type("\r\r");
  Deadline ready = StepDeadline();
  for (auto& door : doors) ASSERT_TRUE(door->WaitUntil(kCommandPrompt, 1, ready)) << door->output();
  // ... then all of them begin a game at the same moment.
  for (auto& door : doors) door->Type("B\r\r");
  Deadline all_begun = StepDeadline();
  for (auto& door : doors) {
    EXPECT_TRUE(door->WaitUntil(kCommandPrompt, 2, all_begun)) << door->output();
    EXPECT_EQ(door->Finish(), kDroppedLine);
  }

  std::string index = dir.Read(kIndexFileName);
  ASSERT_EQ(index.size(), kNodes * kIndexEntrySize);
  std::set<std::string> players;
  for (int game = 1; game <= kNodes; ++game) {
    SCOPED_TRACE("game " + std::to_string(game));
    IndexEntry entry = UnpackIndexEntry(
        std::string_view(index).substr((game - 1) * kIndexEntrySize, kIndexEntrySize));
    Result<GameRecord> record = UnpackGameRecord(dir.Read(GameFileName(game)));
    ASSERT_TRUE(record.ok());
    EXPECT_EQ(*record, WaitingGame(entry.PlayerOne));  // a fresh game, written once
    EXPECT_EQ(entry.PlayerTwo, "**");
    EXPECT_EQ(entry.NextCode, "---");
    EXPECT_EQ(entry.MoveText, "0");
    players.insert(entry.PlayerOne);
  }
  EXPECT_EQ(players, names);  // nobody's game was written over by another's
  EXPECT_FALSE(dir.Exists(GameFileName(kNodes + 1)));
  std::string log = dir.Read("MARVOLEN.LOG");
  std::size_t begun = 0;
  for (std::size_t at = log.find("Caller just started a new Game"); at != std::string::npos;
       at = log.find("Caller just started a new Game", at + 1)) {
    ++begun;
  }
  EXPECT_EQ(begun, static_cast<std::size_t>(kNodes));
}

TEST(LobbyRace, TwoCallersJoiningOneGameOneGetsTheSeat) {
  TempDir dir;
  WriteSetup(dir);
  dir.Write(GameFileName(1), PackGameRecord(WaitingGame("ALPHA")));
  dir.Write(kIndexFileName, PackIndexEntry(IndexEntry{"ALPHA", "**", "---", "0", 2}));
  DoorProcess bravo(dir.path(), "BRAVO CALLER", 1);
  DoorProcess charlie(dir.path(), "CHARLIE CALLER", 2);
  ASSERT_TRUE(bravo.started() && charlie.started());
  // Both load the index at start-up and see game 1 waiting ...
  for (DoorProcess* door : {&bravo, &charlie}) door->Type("\r\r");
  Deadline ready = StepDeadline();
  for (DoorProcess* door : {&bravo, &charlie}) {
    ASSERT_TRUE(door->WaitUntil(kCommandPrompt, 1, ready)) << door->output();
    EXPECT_THAT(door->output(), HasSubstr("need a Player to get going: 1, and that's it."));
  }
  // ... then both accept it at once.
  for (DoorProcess* door : {&bravo, &charlie}) door->Type("J\rY\r\r");
  Deadline joined_or_refused = StepDeadline();
  for (DoorProcess* door : {&bravo, &charlie}) {
    EXPECT_TRUE(door->WaitUntil(kCommandPrompt, 2, joined_or_refused)) << door->output();
    EXPECT_EQ(door->Finish(), kDroppedLine);
  }

  const std::string joined = "Your name has been added.  Now wait for ALPHA to make";
  const std::string refused = "Sorry, somebody is already in that game.  Try again later!";
  bool bravo_joined = bravo.output().find(joined) != std::string::npos;
  bool charlie_joined = charlie.output().find(joined) != std::string::npos;
  ASSERT_NE(bravo_joined, charlie_joined) << bravo.output() << charlie.output();
  const DoorProcess& loser = bravo_joined ? charlie : bravo;
  EXPECT_THAT(loser.output(), HasSubstr(refused)) << loser.output();

  std::string winner = bravo_joined ? "BRAVO CALLER" : "CHARLIE CALLER";
  Result<GameRecord> record = UnpackGameRecord(dir.Read(GameFileName(1)));
  ASSERT_TRUE(record.ok());
  EXPECT_EQ(record->Player2Name, winner);
  EXPECT_EQ(record->Turn, 1);
  EXPECT_EQ(UnpackIndexEntry(dir.Read(kIndexFileName)),
            (IndexEntry{"ALPHA", winner, "PL1", "0", 2}));
  std::string log = dir.Read("MARVOLEN.LOG");
  std::size_t first = log.find("User just (J)oined game 001");
  EXPECT_NE(first, std::string::npos);
  EXPECT_EQ(log.find("User just (J)oined game 001", first + 1), std::string::npos);
}

// Two doors started on one node (a BBS's node set-up gone wrong): the second logs that the node
// is already in use, where both used to write identical "Node 3" lines; a door on another node,
// and a later door on node 3 once the first has gone, log nothing of the kind.
TEST(LobbyRace, ASecondDoorOnOneNodeLogsThatTheNodeIsInUse) {
  TempDir dir;
  WriteSetup(dir);
  const std::string in_use = "Node 3: node 3 is already in use by another door";
  DoorProcess first(dir.path(), "ALPHA CALLER", 3);
  first.Type("\r\r");
  ASSERT_TRUE(first.WaitFor(kCommandPrompt)) << first.output();
  {
    DoorProcess other_node(dir.path(), "CHARLIE CALLER", 4);
    other_node.Type("\r\r");
    ASSERT_TRUE(other_node.WaitFor(kCommandPrompt)) << other_node.output();
    DoorProcess second(dir.path(), "BRAVO CALLER", 3);
    second.Type("\r\r");
    ASSERT_TRUE(second.WaitFor(kCommandPrompt)) << second.output();
    EXPECT_EQ(second.Finish(), kDroppedLine);
    EXPECT_EQ(other_node.Finish(), kDroppedLine);
  }
  EXPECT_EQ(first.Finish(), kDroppedLine);
  {
    DoorProcess later(dir.path(), "DELTA CALLER", 3);
    later.Type("\r\r");
    ASSERT_TRUE(later.WaitFor(kCommandPrompt)) << later.output();
    EXPECT_EQ(later.Finish(), kDroppedLine);
  }
  const std::string log = dir.Read("MARVOLEN.LOG");
  const std::size_t told = log.find(in_use);
  ASSERT_NE(told, std::string::npos) << log;
  EXPECT_EQ(log.find(in_use, told + 1), std::string::npos) << log;
  // Told right after the second door's entry line.
  const std::size_t entered = log.find("Node 3: BRAVO CALLER entered Marvolen Door");
  ASSERT_NE(entered, std::string::npos) << log;
  EXPECT_EQ(log.find("\r\n", entered) + 2, told) << log;
}

}  // namespace
}  // namespace marvolen
