// kill -9: the real marvo34 and mvkill are killed with SIGKILL at chosen moments of their saves,
// begins, joins, bulletin writes (the quit command) and maintenance runs. After every kill each
// game file is a whole 362-byte record (the old one or the new one), each bulletin is whole and
// the index is complete. "Complete" after a killed door means: one entry per game file, each
// naming its file's players (a move killed between its record and its entry leaves the entry a
// move behind until the game's next save or mvkill run, and a join killed between its record and
// its entry leaves the entry still waiting for the second player until player one's first move or
// the next mvkill run), except that a begin killed between saving
// its new game and writing the game's entry leaves that one game (the last number) without an
// entry; the next begin finds the file, does not write over it and asks for a maintenance run, and
// the next mvkill run lists it. A begin killed between making the file and writing the record
// leaves it empty: the next begin writes over it and the next mvkill run deletes it. After a killed
// mvkill run the files may be partly renumbered under the old index; the next run puts them in
// order. After a last, unkilled mvkill run everything agrees.
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>

#include <iostream>
#include <string>

#include "tests/session/lobby_files.h"
#include "tests/support/door_process.h"
#include "tests/support/stress_node.h"
#include "tests/support/temp_dir.h"

namespace marvolen {
namespace {

using testing::TempDir;

constexpr const char* kConfig =
    "DEFAULT\r\nThe Kill BBS\r\nKill\r\nSysop\r\nDEFAULT\r\n100\r\nMVBULL.ASC\r\nMVBULL.ANS\r\n";
constexpr const char* kNames[] = {"ALICE ONE", "BOB TWO", "CAROL THREE", "DAVE FOUR"};

// A plain step for the side to move in `game`, as typed; empty when none.
std::string AnyStep(const GameRecord& game) {
  const int sign = game.Turn == 1 ? 1 : -1;
  for (int column = 0; column < 8; ++column) {
    for (int row = 0; row < 8; ++row) {
      int16_t piece = game.board.at(column, row);
      if (piece * sign <= 0) continue;
      const bool king = piece == 2 || piece == -2;
      for (int dc : {-1, 1}) {
        for (int dr : {-1, 1}) {
          if (!king && dr != sign) continue;
          if (!Board::OnBoard(column + dc, row + dr)) continue;
          if (game.board.at(column + dc, row + dr) != kEmpty) continue;
          return std::string{RowLetter(row), static_cast<char>('0' + column), '-',
                             RowLetter(row + dr), static_cast<char>('0' + column + dc)};
        }
      }
    }
  }
  return "";
}

// The keys of one call that does `action`: begin, join, move or quit (the bulletins).
std::string CallKeys(FileSystem& files, int action, std::string& name, SeededRandom& pick) {
  if (action == 2) {
    for (int number = 1; number <= 100; ++number) {
      Result<std::string> bytes = files.ReadFile(GameFileName(number));
      if (!bytes) break;
      Result<GameRecord> game = UnpackGameRecord(*bytes);
      if (!game || game->GameOver != 0 || game->Turn == 0 || pick.NextBelow(3) == 0) continue;
      std::string step = AnyStep(*game);
      if (step.empty()) continue;
      name = game->Turn == 1 ? game->Player1Name : game->Player2Name;
      return "\r\rM\r" + std::to_string(number) + "\r" + step + "\r\r\rQ\r";
    }
  }
  if (action == 0) return "\r\rB\r\r\rQ\r";
  if (action == 1) return "\r\rJ\rY\r\r\rQ\r";
  return "\r\rQ\r";
}

const char* kDoorMoments[] = {"Command? ", "Saving", "information .", "Thanks", "Goobye"};
const char* kMvkillMoments[] = {"Searching", "Time to Delete", "Renaming", "Bulletin", "Index"};

bool BulletinWhole(const TempDir& dir, const std::string& name) {
  std::unique_ptr<FileSystem> files = MakePosixFileSystem(dir.path());
  Result<std::string> bytes = files->ReadFile(name);
  if (!bytes) return true;  // not written yet
  return bytes->size() > 2 && bytes->substr(bytes->size() - 2) == "\r\n" &&
         bytes->find("Fame") != std::string::npos;
}

struct Tally {
  int kills = 0;
  int faults = 0;
  int orphans = 0;  // kills that left a begun game without its entry
  int mvkill_kills = 0;
  int games = 0;         // after the last run
  int unwritten = 0;     // kills that left a begun game's file empty
  int behind = 0;        // checks that found an entry a move behind its record
  int joins_behind = 0;  // checks that found an entry still waiting for a player who has joined
};

void Spin(SeededRandom& pick) {
  int spins = pick.NextBelow(3000);
  for (int i = 0; i < spins; ++i) sched_yield();
}

Tally KillAgainAndAgain(int kills) {
  TempDir dir;
  dir.Write("MARVOLEN.CFG", kConfig);
  dir.Write("MARVOLEN.SCR", "ALICE ONE beat BOB TWO on 12-01-2026 in 9 moves!\r\n-----\r\n");
  std::unique_ptr<FileSystem> files = MakePosixFileSystem(dir.path());
  SeededRandom pick(2026);
  Tally tally;
  bool renumbering_pending = false;
  for (int round = 0; round < kills; ++round) {
    const bool maintenance = pick.NextBelow(5) == 0;
    if (maintenance) {
      testing::ChildProcess run(dir.path(), {testing::kMvkillProgram});
      run.WaitFor(kMvkillMoments[pick.NextBelow(5)], 1, std::chrono::seconds(5));
      Spin(pick);
      run.Kill(SIGKILL);
      ++tally.mvkill_kills;
      renumbering_pending = true;
    } else {
      std::string name = kNames[pick.NextBelow(4)];
      std::string keys = CallKeys(*files, pick.NextBelow(4), name, pick);
      testing::DoorProcess door(dir.path(), name, 1 + round % 4);
      door.Type(keys);
      door.WaitFor(kDoorMoments[pick.NextBelow(5)], 1 + pick.NextBelow(2), std::chrono::seconds(5));
      Spin(pick);
      door.Kill(SIGKILL);
    }
    ++tally.kills;

    testing::Audit audit = testing::AuditDirectory(*files);
    // A begin killed between making its file and writing the record leaves that file empty; the
    // next begin writes over it and the next mvkill run deletes it.
    const std::string unwritten = GameFileName(audit.index_count + 1) + " (0 bytes)";
    if (audit.damaged.size() == 1 && audit.damaged.front() == unwritten) {
      audit.damaged.clear();
      audit.highest = audit.index_count;
      ++tally.unwritten;
    }
    int faults = static_cast<int>(audit.damaged.size());
    for (const std::string& damaged : audit.damaged) {
      ADD_FAILURE() << "round " << round << ": " << damaged;
    }
    for (const char* bulletin : {"MVBULL.ASC", "MVBULL.ANS"}) {
      if (!BulletinWhole(dir, bulletin)) {
        ++faults;
        ADD_FAILURE() << "round " << round << ": " << bulletin << " is not whole";
      }
    }
    if (!renumbering_pending) {
      const int games = static_cast<int>(audit.games.size());
      const bool orphan = audit.index_count + 1 == games && audit.highest == games;
      if (orphan) ++tally.orphans;
      // A move killed between saving its record and writing its entry leaves that entry one
      // move behind (its next code and move count); the next save of the game, or the next
      // mvkill run, brings it up to date. The entry still names the game's players.
      // A join killed the same way leaves its entry still waiting for the player who joined.
      const int joins_behind = audit.joins_behind;
      if (joins_behind != 0) ++tally.joins_behind;
      if (audit.mismatches.size() >
          static_cast<std::size_t>(audit.misnamed) + static_cast<std::size_t>(joins_behind)) {
        ++tally.behind;
      }
      if (audit.misnamed != 0 || !audit.index_whole || (audit.index_count != games && !orphan) ||
          audit.highest != games) {
        ++faults;
        ADD_FAILURE() << "round " << round << ": index of " << audit.index_count << " for " << games
                      << " games"
                      << (audit.mismatches.empty() ? "" : "; " + audit.mismatches.front());
      }
    }
    // A run that is not killed puts everything in order again.
    if (renumbering_pending && pick.NextBelow(3) == 0) {
      testing::RunToEnd(dir.path(), {testing::kMvkillProgram});
      renumbering_pending = false;
    }
    tally.faults += faults;
  }
  testing::Finished last = testing::RunToEnd(dir.path(), {testing::kMvkillProgram});
  testing::Audit audit = testing::AuditDirectory(*files);
  const int games = static_cast<int>(audit.games.size());
  tally.games = games;
  if (last.status != 0 || !audit.damaged.empty() || !audit.mismatches.empty() ||
      audit.index_count != games || audit.highest != games) {
    ++tally.faults;
    ADD_FAILURE() << "after the last run: index of " << audit.index_count << " for " << games
                  << " games, status " << last.status << "\n"
                  << last.output;
  }
  return tally;
}

TEST(KillNine, EveryFileIsWholeAfterEachKill) {
  Tally tally = KillAgainAndAgain(testing::LongRun() ? 2000 : 50);
  std::cout << "kill -9: " << tally.faults << " damaged or incomplete files after " << tally.kills
            << " kills (" << tally.mvkill_kills << " of mvkill; " << tally.orphans
            << " times a begun game awaited its entry, " << tally.unwritten
            << " times its file was still empty, " << tally.behind
            << " checks found an entry a move behind, " << tally.joins_behind
            << " an entry a join behind; " << tally.games << " games kept)\n";
  EXPECT_EQ(tally.faults, 0);
}

TEST(KillNine, AnEmptyFileOfAKilledBeginIsDeletedByTheNextRun) {
  TempDir dir;
  dir.Write("MARVOLEN.CFG", kConfig);
  testing::WriteGame(dir, 1, testing::NewGame("ALICE ONE"));
  dir.Write(GameFileName(2), "");
  testing::WriteGame(dir, 3, testing::NewGame("BOB TWO"));
  testing::Finished run = testing::RunToEnd(dir.path(), {testing::kMvkillProgram});
  EXPECT_EQ(run.status, 0) << run.output;
  std::unique_ptr<FileSystem> files = MakePosixFileSystem(dir.path());
  testing::Audit audit = testing::AuditDirectory(*files);
  EXPECT_TRUE(audit.damaged.empty());
  ASSERT_EQ(audit.games.size(), 2u);
  EXPECT_EQ(audit.games[2].Player1Name, "BOB TWO");
  EXPECT_EQ(audit.index_count, 2);
  EXPECT_TRUE(audit.mismatches.empty());
  EXPECT_NE(dir.Read("MARVOLEN.LOG").find("MARVOLEN.002 toggled for deletion: EMPTY FILE"),
            std::string::npos);
}

// A join killed between saving its record and writing its entry leaves the entry still waiting
// for the second player; player one's first move writes the entry from the record again. An
// entry naming another player altogether is still seen as misnamed.
TEST(KillNine, AJoinLeftAStepBehindIsCaughtUpByTheFirstMove) {
  TempDir dir;
  dir.Write("MARVOLEN.CFG", kConfig);
  const GameRecord game = testing::GameInPlay("ALICE ONE", "CAROL THREE");
  testing::WriteGame(dir, 1, game);
  testing::WriteGame(dir, 2, game);
  dir.Write(kIndexFileName, PackIndexEntry(IndexEntry{"ALICE ONE", "**", "---", "0", 2}) +
                                PackIndexEntry(IndexEntry{"ALICE ONE", "BOB TWO", "PL1", "0", 2}));
  std::unique_ptr<FileSystem> files = MakePosixFileSystem(dir.path());
  testing::Audit before = testing::AuditDirectory(*files);
  EXPECT_EQ(before.joins_behind, 1);
  EXPECT_EQ(before.misnamed, 1);
  EXPECT_EQ(before.mismatched, (std::set<int>{1, 2}));

  testing::DoorProcess door(dir.path(), "ALICE ONE", 1);
  door.Type("\r\rM\r1\r" + AnyStep(game) + "\r\r\rQ\r");
  EXPECT_EQ(door.Finish(), 0) << door.output();
  testing::Audit after = testing::AuditDirectory(*files);
  EXPECT_EQ(after.joins_behind, 0);
  EXPECT_EQ(after.mismatched, (std::set<int>{2}));
  EXPECT_EQ(after.games[1].MoveCount, 1);
}

// Negative control: the audit does see a record torn the way a write without one pwrite, or a
// bulletin written in place, would leave them.
TEST(KillNine, NegativeControlTornFilesAreSeen) {
  TempDir dir;
  dir.Write(GameFileName(1), PackGameRecord(testing::NewGame("**")).substr(0, 200));
  dir.Write(kIndexFileName, PackIndexEntry(IndexEntry{"**", "**", "---", "0", 2}));
  dir.Write("MVBULL.ASC", "Games in progress\r\n  1 ALICE ONE");
  std::unique_ptr<FileSystem> files = MakePosixFileSystem(dir.path());
  testing::Audit audit = testing::AuditDirectory(*files);
  EXPECT_EQ(audit.damaged.size(), 1u);
  EXPECT_FALSE(BulletinWhole(dir, "MVBULL.ASC"));
}

}  // namespace
}  // namespace marvolen
