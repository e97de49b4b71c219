/*
 * Runs BeginGameCommand on a scratch game directory and checks what the caller sees, which files
 * change and what the log says. Replies are queued on the door before the call, and results are
 * read back from disk, often as whole packed records, so that a change in a field nobody thought
 * of also fails. The cases follow the choice of a game number: after the last index entry, past
 * files the index does not list, refused when there is no room, and held up by another node's
 * lock.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "common/error_numbers.h"
#include "lobby/begin_game.h"
#include "tests/support/lobby_files.h"
#include "tests/support/session_fixture.h"

using ::testing::HasSubstr;

namespace marvolen {
namespace {

using testing::Entry;
using testing::GameOnDisk;
using testing::IndexBytes;
using testing::IndexEntryOnDisk;
using testing::NewGame;
using testing::SessionFixture;
using testing::Waiting;
using testing::WriteGame;
using testing::WriteIndex;

// Shown before a number has been secured, so the refusals below start with it too. It ends without
// a newline because retry dots or a refusal carry on from the progress line.
constexpr const char* kAddedScreen =
    "\n"
    "Your name has been added.  Now wait for another user to join your game.\n"
    "\n"
    "\n"
    "Saving your game information .";

// The leading newline ends the progress line that kAddedScreen leaves open.
constexpr const char* kNoRoomScreen =
    "\n"
    "Sorry...there is no more room for new games!  Please ask the Sysop to\n"
    "run the Maintenance program.  Thanks!\n";

// Fills an index with games that already have both players. The drawn side alternates, 2 for game
// 1, 1 for game 2 and so on, so neighbouring entries differ there too. No game files are written;
// a test that needs them adds its own.
std::vector<IndexEntry> Entries(int count) {
  std::vector<IndexEntry> entries;
  for (int i = 1; i <= count; ++i) {
    entries.push_back(Entry("PLAYER " + std::to_string(i), "OTHER " + std::to_string(i), "PL1",
                            " 3", static_cast<int16_t>(1 + i % 2)));
  }
  return entries;
}

// With no entries the new game is number 1 and its drawn side is exactly 2, which the test can
// compare outright; later games draw theirs.
TEST(BeginGame, AnEmptyIndexGivesGameOneWithDrawnSideTwo) {
  SessionFixture f;
  f.door.Type("");  // the key wait
  Next next = BeginGameCommand(f.context);

  EXPECT_EQ(next, Next::kMenu);
  EXPECT_EQ(f.door.Screen(), kAddedScreen);
  // Screen drops the colour and key markers that Transcript keeps. Only the transcript shows that
  // the key wait comes before the saving line.
  EXPECT_EQ(f.door.Transcript(),
            "\n{cyan}Your name has been added.  Now wait for another user to join your game.\n"
            "\n<key>\nSaving your game information .");
  EXPECT_EQ(f.dir.Read("MARVOLEN.001"), PackGameRecord(NewGame("JOHN DOE")));
  EXPECT_EQ(f.dir.Read(kIndexFileName), IndexBytes({Entry("JOHN DOE", "**", "---", "0", 2)}));
  EXPECT_EQ(f.dir.Read(kLogFileName), "Node 1: Caller just started a new Game\r\n");
  EXPECT_EQ(f.context.table.count, 1);
  EXPECT_EQ(f.context.GameNumber, 1);
}

// Four entries give game 5, although the file of game 2 is absent: the number comes from the
// length of the index, and a gap among the files is not filled.
TEST(BeginGame, TheNewNumberFollowsTheLastEntryEvenWhenAFileIsMissing) {
  SessionFixture f;
  f.config.MaxGames = 10;
  std::vector<IndexEntry> entries = Entries(4);
  WriteIndex(f.dir, entries);
  for (int game : {1, 3, 4}) WriteGame(f.dir, game, NewGame("PLAYER " + std::to_string(game)));
  f.door.Type("");
  BeginGameCommand(f.context);

  EXPECT_FALSE(f.dir.Exists("MARVOLEN.002"));
  GameRecord game = GameOnDisk(f.dir, 5);
  EXPECT_EQ(game, NewGame("JOHN DOE"));
  EXPECT_EQ(game.Turn, 0);
  EXPECT_EQ(game.Player2Name, "**");
  std::string index = f.dir.Read(kIndexFileName);
  ASSERT_EQ(index.size(), 5 * kIndexEntrySize);
  // The new entry is appended; the four before it must stay byte for byte as they were.
  EXPECT_EQ(index.substr(0, 4 * kIndexEntrySize), IndexBytes(entries));
  IndexEntry entry = IndexEntryOnDisk(f.dir, 5);
  EXPECT_EQ(entry.PlayerOne, "JOHN DOE");
  EXPECT_EQ(entry.PlayerTwo, "**");
  EXPECT_EQ(entry.NextCode, "---");
  EXPECT_EQ(entry.MoveText, "0");
  // The side is drawn for this game, so only its range can be checked.
  EXPECT_TRUE(entry.DrawnSide == 1 || entry.DrawnSide == 2) << entry.DrawnSide;
  EXPECT_EQ(f.context.GameNumber, 5);
}

// One listed game makes the new one game 2, past the fixed side of game 1. Twenty fixed seeds must
// give both sides at least once.
TEST(BeginGame, LaterGamesDrawTheirSideAtRandom) {
  int seen[3] = {0, 0, 0};
  for (uint64_t seed = 1; seed <= 20; ++seed) {
    SessionFixture f({}, seed);
    WriteIndex(f.dir, Entries(1));
    f.door.Type("");
    BeginGameCommand(f.context);
    int16_t side = IndexEntryOnDisk(f.dir, 2).DrawnSide;
    // Must be an ASSERT: the side is the index into seen on the next line, and a value outside 1
    // and 2 has to stop the test first. Slot 0 stays unused.
    ASSERT_TRUE(side == 1 || side == 2) << side;
    ++seen[side];
  }
  EXPECT_GT(seen[1], 0);
  EXPECT_GT(seen[2], 0);
}

// The room check comes after the greeting and the first log line, so a refused caller has already
// read that the name was added and the log already says a game was started.
TEST(BeginGame, AFullDoorIsRefusedAndNothingIsWritten) {
  struct Case {
    int max_games;
    int entries;
    std::string next_file;
  };
  const Case cases[] = {
      {10, 10, "MARVOLEN.011"},
      {100, 100, "MARVOLEN.100"},  // game 100 exists already; no number above 100
      {10, 12, "MARVOLEN.011"},    // more entries than the maximum: the count comes down to it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("MaxGames " + std::to_string(c.max_games) + ", " + std::to_string(c.entries) +
                 " entries");
    SessionFixture f;
    f.config.MaxGames = c.max_games;
    std::vector<IndexEntry> entries = Entries(c.entries);
    WriteIndex(f.dir, entries);
    // Gives game 100 a real file, so the test can tell that a refused begin did not write over the
    // last slot.
    if (c.max_games == 100) WriteGame(f.dir, 100, NewGame("PLAYER 100"));
    // One reply for the wait after the greeting, one for the wait after the refusal.
    f.door.Type({"", ""});
    Next next = BeginGameCommand(f.context);

    EXPECT_EQ(next, Next::kMenu);
    EXPECT_EQ(f.door.Screen(), std::string(kAddedScreen) + kNoRoomScreen);
    EXPECT_EQ(f.door.Count(EventKind::kWaitKey), 2u);
    EXPECT_EQ(f.dir.Read(kLogFileName),
              "Node 1: Caller just started a new Game\r\n"
              "Node 1: No room left for a new Game - Run MVKILL!\r\n");
    EXPECT_EQ(f.dir.Read(kIndexFileName), IndexBytes(entries));
    // MARVOLEN.100 is there from the start in this case, so a check that it is absent would fail;
    // its contents and the absence of number 101 are checked instead.
    if (c.max_games == 100) {
      EXPECT_EQ(f.dir.Read("MARVOLEN.100"), PackGameRecord(NewGame("PLAYER 100")));
      EXPECT_FALSE(f.dir.Exists("MARVOLEN.101"));
    } else {
      EXPECT_FALSE(f.dir.Exists(c.next_file));
    }
    // With 12 entries and a maximum of 10 the table in memory counts 10, while the index on disk,
    // compared above, keeps all 12.
    EXPECT_EQ(f.context.table.count, c.max_games);
  }
}

// A game file after the last entry that the index does not list (a begin cut off before its
// entry) is never written over: the begin writes its entry from the file, logs it, and takes the
// next number; "no more room" only when every slot is really taken.
TEST(BeginGame, AGameFileTheIndexDoesNotListIsAdoptedAndTheBeginTakesTheNextNumber) {
  // Turn 2 and MoveCount 5 are what the adopted entry must show as "PL2" and " 5", so the entry
  // can only have come from the file.
  GameRecord in_play = testing::GameInPlay("ALPHA", "BRAVO");
  in_play.Turn = 2;
  in_play.MoveCount = 5;
  struct Case {
    const char* name;
    int max_games;
    std::vector<std::string> orphans;  // the files of games 3, 4, ...
    std::vector<IndexEntry> adopted;   // their entries, drawn side left out
    int new_game;                      // 0: no room
  };
  // A file too short to be a record still keeps its number: its entry gets "**" for both players.
  // In the last case the maximum is 3, so adopting game 3 uses the final slot and the caller gets
  // none.
  const Case cases[] = {
      {"one waiting game", 100, {PackGameRecord(NewGame("ALPHA"))}, {Waiting("ALPHA")}, 4},
      {"a game in play and a cut-short file",
       10,
       {PackGameRecord(in_play), "too short"},
       {Entry("ALPHA", "BRAVO", "PL2", " 5"), Entry("**", "**", "---")},
       5},
      {"the last slot", 3, {PackGameRecord(NewGame("ALPHA"))}, {Waiting("ALPHA")}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SessionFixture f;
    f.config.MaxGames = c.max_games;
    WriteIndex(f.dir, Entries(2));
    // Entries(2) lists games 1 and 2, so the first unlisted file is game 3.
    for (std::size_t i = 0; i < c.orphans.size(); ++i) {
      f.dir.Write(GameFileName(3 + static_cast<int>(i)), c.orphans[i]);
    }
    // The second reply is for the refusal; a begin that finds a number waits for a key only once.
    f.door.Type({"", ""});
    Next next = BeginGameCommand(f.context);

    EXPECT_EQ(next, Next::kMenu);
    std::string log = "Node 1: Caller just started a new Game\r\n";
    for (std::size_t i = 0; i < c.orphans.size(); ++i) {
      const int number = 3 + static_cast<int>(i);
      EXPECT_EQ(f.dir.Read(GameFileName(number)), c.orphans[i]);
      IndexEntry entry = IndexEntryOnDisk(f.dir, number);
      // The side of an adopted game is not fixed by the test, so it is set to the value the
      // expected entries carry before the whole entries are compared.
      entry.DrawnSide = 1;
      EXPECT_EQ(entry, c.adopted[i]);
      log += "Node 1: Game file " + GameFileName(number) +
             " was missing from the index - its entry was written from the file\r\n";
    }
    // Two listed games and two adopted files make 4, so the caller's game is 5.
    const int listed = 2 + static_cast<int>(c.orphans.size());
    if (c.new_game == 0) {
      EXPECT_EQ(f.door.Screen(), std::string(kAddedScreen) + kNoRoomScreen);
      log += "Node 1: No room left for a new Game - Run MVKILL!\r\n";
      EXPECT_EQ(f.dir.Read(kIndexFileName).size(), listed * kIndexEntrySize);
      EXPECT_FALSE(f.dir.Exists(GameFileName(listed + 1)));
    } else {
      EXPECT_EQ(f.door.Screen(), kAddedScreen);
      EXPECT_EQ(f.dir.Read(GameFileName(c.new_game)), PackGameRecord(NewGame("JOHN DOE")));
      EXPECT_EQ(IndexEntryOnDisk(f.dir, c.new_game).PlayerOne, "JOHN DOE");
      EXPECT_EQ(f.context.table.count, c.new_game);
      EXPECT_EQ(f.context.GameNumber, c.new_game);
    }
    EXPECT_EQ(f.dir.Read(kLogFileName), log);
  }
}

// Size zero is what sets this file apart from the "too short" one above: an empty file holds no
// game and its number is taken, while a file with any contents is adopted and left alone.
TEST(BeginGame, AnEmptyFileLeftByAnUnfinishedCreateIsUsed) {
  SessionFixture f;
  WriteIndex(f.dir, Entries(2));
  f.dir.Write("MARVOLEN.003", "");
  f.door.Type("");
  BeginGameCommand(f.context);

  EXPECT_EQ(f.dir.Read("MARVOLEN.003"), PackGameRecord(NewGame("JOHN DOE")));
  EXPECT_EQ(IndexEntryOnDisk(f.dir, 3).PlayerOne, "JOHN DOE");
}

TEST(BeginGame, WaitsWhileAnotherNodeHoldsTheIndex) {
  SessionFixture f;
  // A second file system on the same directory stands for the other node. The lock belongs to
  // held, which therefore has to live until the command has run.
  std::unique_ptr<FileSystem> other = MakePosixFileSystem(f.dir.path());
  auto held = other->TryLock(kIndexLockByte, 1, LockKind::kExclusive);
  ASSERT_TRUE(held.ok());
  f.state.RetryCount = 48;  // two retries left in this call
  f.door.Type("");
  // Giving up on the index ends the session, so the call goes through Run, which hands the exit
  // status back to the test.
  int status = f.Run([&] { BeginGameCommand(f.context); });

  EXPECT_EQ(status, kExitFatal);
  // Two retries at three seconds each.
  EXPECT_EQ(f.door.PausedSeconds(), 6);
  EXPECT_THAT(f.door.Screen(), HasSubstr("Error # 70 in line 5."));
  EXPECT_FALSE(f.dir.Exists("MARVOLEN.001"));
  EXPECT_FALSE(f.dir.Exists(kIndexFileName));
}

// The lock byte of a game is its number, so byte 1 is game 1. Unlike a held index, a held game is
// not fatal: the caller gets a message and returns to the menu with nothing written.
TEST(BeginGame, AGameNumberHeldByAnotherNodeIsReportedBusy) {
  SessionFixture f;
  std::unique_ptr<FileSystem> other = MakePosixFileSystem(f.dir.path());
  auto held = other->TryLock(1, 1, LockKind::kExclusive);
  ASSERT_TRUE(held.ok());
  // Leaves one retry, hence the single extra dot expected below.
  f.state.RetryCount = 49;
  f.door.Type({"", ""});
  Next next = BeginGameCommand(f.context);

  EXPECT_EQ(next, Next::kMenu);
  // The one retry added its dot to the progress line.
  EXPECT_EQ(f.door.Screen(), std::string(kAddedScreen) +
                                 ".\nSorry, somebody is already in that game.  Try again later!\n");
  EXPECT_FALSE(f.dir.Exists("MARVOLEN.001"));
  EXPECT_FALSE(f.dir.Exists(kIndexFileName));
  // The index lock was given back: another node can write the index now.
  EXPECT_TRUE(other->TryLock(kIndexLockByte, 1, LockKind::kExclusive).ok());
}

}  // namespace
}  // namespace marvolen
