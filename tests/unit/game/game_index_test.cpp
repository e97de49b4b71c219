/*
 * Checks the game index, a file of 59-byte entries stored back to back, and the 1-based GameTable
 * that holds it in memory. The first two tests pack and unpack single entries without a file; the
 * others work on a file in a temporary directory, mostly comparing its bytes with PackIndexEntry
 * output. LoadGameIndex takes its count from the file's length, WriteIndexEntry rewrites one entry
 * or appends the next, and ReplaceGameIndex makes the file match the table's count. The lock test
 * sets a second file system on the same directory against the first.
 */
#include "game/game_index.h"

#include <gtest/gtest.h>

#include "common/error_numbers.h"
#include "tests/support/temp_dir.h"

namespace marvolen {
namespace {

using testing::TempDir;

// The arguments fill IndexEntry by position, so their order has to follow the order of its fields.
IndexEntry Entry(std::string one, std::string two, std::string next, std::string moves,
                 int16_t drawn) {
  return IndexEntry{std::move(one), std::move(two), std::move(next), std::move(moves), drawn};
}

class GameIndexTest : public ::testing::Test {
 protected:
  // Declared before files because files is built from its path; members are destroyed in reverse
  // order, so files also goes first.
  TempDir dir;
  std::unique_ptr<FileSystem> files = MakePosixFileSystem(dir.path());
};

// Two names padded to 25 bytes, a 3-byte code, 4 bytes of move text and a little-endian 16-bit
// integer: 25 + 25 + 3 + 4 + 2 = 59.
TEST(IndexEntryTest, PacksTheFixedLayout) {
  std::string bytes = PackIndexEntry(Entry("ALPHA", "**", "---", "0", 2));
  ASSERT_EQ(bytes.size(), kIndexEntrySize);
  // The explicit length 2 keeps the zero high byte, at which a plain C string would end.
  EXPECT_EQ(bytes, std::string("ALPHA") + std::string(20, ' ') + "**" + std::string(23, ' ') +
                       "---" + "0   " + std::string("\x02\x00", 2));
  // Offset 53 is 25 + 25 + 3, where the move text starts. The signed -2 is stored as FE FF.
  EXPECT_EQ(PackIndexEntry(Entry("A", "B", "PL2", " 123", -2)).substr(53),
            std::string(" 123\xFE\xFF", 6));
}

TEST(IndexEntryTest, RoundTripsAndCutsLongNames) {
  struct Row {
    IndexEntry written;
    IndexEntry read;
  } rows[] = {
      {Entry("ALPHA", "BRAVO", "PL1", " 12", 1), Entry("ALPHA", "BRAVO", "PL1", " 12", 1)},
      {Entry("ABCDEFGHIJKLMNOPQRSTUVWXYZ", "**", "---", "0", 2),
       Entry("ABCDEFGHIJKLMNOPQRSTUVWXY", "**", "---", "0", 2)},
      {Entry("X", std::string(30, 'Q'), "W-1", " 999", 1),
       Entry("X", std::string(25, 'Q'), "W-1", " 999", 1)},
      {Entry("", "", "", "", 0), Entry("", "", "", "", 0)},
  };
  // Unpacking strips padding on the right only: "0" is stored as "0" and three spaces and returns
  // as "0", while " 12" keeps its leading space.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.written.PlayerOne);
    EXPECT_EQ(UnpackIndexEntry(PackIndexEntry(row.written)), row.read);
  }
}

TEST_F(GameIndexTest, MissingAndEmptyFilesHoldNoGamesAndClearTheTable) {
  // The missing file has to come first, since both rounds share one directory and the second
  // creates the file.
  for (bool create : {false, true}) {
    SCOPED_TRACE(create ? "0-byte file" : "missing file");
    if (create) dir.Write(kIndexFileName, "");
    GameTable table;
    // Stale data at both ends of the table shows that a load clears it all, not just the entries
    // it fills.
    table.count = 3;
    table.entry(1) = Entry("OLD", "GAME", "PL1", " 4", 1);
    table.entry(100) = Entry("OLD", "GAME", "PL1", " 4", 1);
    auto load = LoadGameIndex(*files, table);
    ASSERT_TRUE(load.ok()) << load.error().detail;
    EXPECT_FALSE(load->damaged);
    EXPECT_EQ(table.count, 0);
    EXPECT_EQ(table.entry(1), IndexEntry{});
    EXPECT_EQ(table.entry(100), IndexEntry{});
  }
}

TEST_F(GameIndexTest, WritesEntriesAndReadsThemBackTrimmed) {
  GameTable table;
  table.entry(1) = Entry("ALPHA", "**", "---", "0", 2);
  table.entry(2) = Entry("CHARLIE DELTA", "ECHO", "PL2", " 7", 1);
  ASSERT_TRUE(WriteIndexEntry(*files, table, 1).ok());
  ASSERT_TRUE(WriteIndexEntry(*files, table, 2).ok());
  EXPECT_EQ(dir.Read(kIndexFileName),
            PackIndexEntry(table.entry(1)) + PackIndexEntry(table.entry(2)));

  table.entry(1).PlayerTwo = "FOXTROT";
  table.entry(1).NextCode = "PL1";
  // Entry 1 is already in the file, so it is replaced in place and the length stays 2 * 59 = 118.
  ASSERT_TRUE(WriteIndexEntry(*files, table, 1).ok());
  EXPECT_EQ(dir.Read(kIndexFileName).size(), 2 * kIndexEntrySize);

  GameTable loaded;
  loaded.entry(3) = Entry("STALE", "ENTRY", "PL1", " 1", 1);
  ASSERT_TRUE(LoadGameIndex(*files, loaded).ok());
  EXPECT_EQ(loaded.count, 2);
  EXPECT_EQ(loaded.entry(1), Entry("ALPHA", "FOXTROT", "PL1", "0", 2));
  EXPECT_EQ(loaded.entry(2), table.entry(2));
  EXPECT_EQ(loaded.entry(3), IndexEntry{});
}

TEST_F(GameIndexTest, DamagedLengthIsReadToTheLastWholeEntryAndNeverGrown) {
  std::string whole = PackIndexEntry(Entry("ALPHA", "BRAVO", "PL1", " 3", 2));
  // 59 + 7 = 66 bytes: one whole entry and a remainder of 7, which sets damaged but does not fail
  // the load.
  dir.Write(kIndexFileName, whole + "GARBAGE");
  GameTable table;
  auto load = LoadGameIndex(*files, table);
  ASSERT_TRUE(load.ok());
  EXPECT_TRUE(load->damaged);
  EXPECT_EQ(table.count, 1);
  EXPECT_EQ(table.entry(1).PlayerTwo, "BRAVO");

  // Rewriting entry 1 leaves the length as it was; the next new game overwrites the garbage.
  ASSERT_TRUE(WriteIndexEntry(*files, table, 1).ok());
  EXPECT_EQ(dir.Read(kIndexFileName).size(), kIndexEntrySize + 7);
  // Entry 2 starts at byte 59, so its 59 bytes cover the 7 stray ones. The file is then 118 bytes,
  // a whole number of entries, and no longer damaged.
  table.entry(2) = Entry("CHARLIE", "**", "---", "0", 1);
  ASSERT_TRUE(WriteIndexEntry(*files, table, 2).ok());
  EXPECT_EQ(dir.Read(kIndexFileName), whole + PackIndexEntry(table.entry(2)));
  load = LoadGameIndex(*files, table);
  ASSERT_TRUE(load.ok());
  EXPECT_FALSE(load->damaged);
  EXPECT_EQ(table.count, 2);
}

TEST_F(GameIndexTest, RefusesEntriesOutOfRangeOrPastTheEnd) {
  GameTable table;
  table.entry(1) = Entry("ALPHA", "**", "---", "0", 2);
  // 0, -1 and 101 are no table positions; 2 and 3 would leave a gap before them in an empty file.
  for (int game : {0, -1, 101, 2, 3}) {
    SCOPED_TRACE(game);
    EXPECT_EQ(WriteIndexEntry(*files, table, game).number(), kBadRecordNumber);
  }
  EXPECT_EQ(dir.Read(kIndexFileName), "");
  ASSERT_TRUE(WriteIndexEntry(*files, table, 1).ok());
  // With one entry in the file only game 2 could be appended, so 3 is still refused.
  EXPECT_EQ(WriteIndexEntry(*files, table, 3).number(), kBadRecordNumber);
  EXPECT_EQ(dir.Read(kIndexFileName).size(), kIndexEntrySize);
}

TEST_F(GameIndexTest, ReadsAtMostTheTableCapacity) {
  std::string bytes;
  for (int game = 1; game <= 102; ++game) {
    bytes += PackIndexEntry(Entry("P" + std::to_string(game), "**", "---", "0", 1));
  }
  dir.Write(kIndexFileName, bytes);
  GameTable table;
  ASSERT_TRUE(LoadGameIndex(*files, table).ok());
  EXPECT_EQ(table.count, kMaxTableEntries);
  EXPECT_EQ(table.entry(100).PlayerOne, "P100");
}

TEST_F(GameIndexTest, AnotherProcessHoldingTheIndexLockIsError70) {
  GameTable table;
  table.entry(1) = Entry("ALPHA", "**", "---", "0", 2);
  ASSERT_TRUE(WriteIndexEntry(*files, table, 1).ok());

  // A second file system object has its own open file description: another process's lock.
  auto other = MakePosixFileSystem(dir.path());
  for (LockKind kind : {LockKind::kShared, LockKind::kExclusive}) {
    SCOPED_TRACE(kind == LockKind::kShared ? "shared" : "exclusive");
    // The lock lasts as long as held, so it is gone before the next kind is tried and before the
    // checks after the loop.
    auto held = other->TryLock(kIndexLockByte, 1, kind);
    ASSERT_TRUE(held.ok());
    EXPECT_EQ(WriteIndexEntry(*files, table, 1).number(), kPermissionDenied);
    EXPECT_EQ(ReplaceGameIndex(*files, table).number(), kPermissionDenied);
    if (kind == LockKind::kExclusive) {
      // Loading can share the index with a shared lock but not with an exclusive one, while both
      // ways of writing are refused under either.
      EXPECT_EQ(LoadGameIndex(*files, table).number(), kPermissionDenied);
    } else {
      EXPECT_TRUE(LoadGameIndex(*files, table).ok());
    }
  }
  // Released again: both work.
  EXPECT_TRUE(LoadGameIndex(*files, table).ok());
  EXPECT_TRUE(WriteIndexEntry(*files, table, 1).ok());
}

TEST_F(GameIndexTest, ReplaceWritesExactlyTheCountedEntries) {
  // 5 * 59 + 3 = 298 bytes of old content, longer than the 118 to be written, so a replace that
  // did not shorten the file would show.
  dir.Write(kIndexFileName, std::string(5 * kIndexEntrySize + 3, 'x'));
  GameTable table;
  table.count = 2;
  table.entry(1) = Entry("ALPHA", "BRAVO", "PL1", " 1", 1);
  table.entry(2) = Entry("CHARLIE", "**", "---", " 0", 2);
  table.entry(3) = Entry("NOT", "COUNTED", "PL2", " 5", 1);
  ASSERT_TRUE(ReplaceGameIndex(*files, table).ok());
  EXPECT_EQ(dir.Read(kIndexFileName),
            PackIndexEntry(table.entry(1)) + PackIndexEntry(table.entry(2)));

  // A count of zero empties the file but does not delete it.
  table.count = 0;
  ASSERT_TRUE(ReplaceGameIndex(*files, table).ok());
  EXPECT_TRUE(dir.Exists(kIndexFileName));
  EXPECT_EQ(dir.Read(kIndexFileName), "");
}

}  // namespace
}  // namespace marvolen
