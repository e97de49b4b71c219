// Which locks the begin and join commands hold at the moments that matter: a begin holds the
// index byte from reading the count to writing its entry (so two nodes never take one number and
// the maintenance run never renumbers between the file and its entry); a join writes its entry
// while it still holds the game (so player 1's first move, which waits for the game, is never
// overwritten by the join's older entry).
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <tuple>

#include "lobby/begin_game.h"
#include "lobby/join_game.h"
#include "tests/support/forwarding_files.h"
#include "tests/support/stress_node.h"
#include "tests/support/temp_dir.h"

namespace marvolen {
namespace {

using testing::NodeVisit;
using testing::TempDir;

// Passes everything on to the real file system and notes, at each open, which locks are held.
class LockWatch final : public testing::ForwardingFileSystem {
 public:
  using Range = std::tuple<int, int, LockKind>;
  using ForwardingFileSystem::ForwardingFileSystem;

  Result<std::unique_ptr<RandomFile>> Open(const std::string& path, OpenMode mode) override {
    if (mode != OpenMode::kRead) writes.push_back({path, held_});
    return ForwardingFileSystem::Open(path, mode);
  }
  Result<std::unique_ptr<FileLock>> TryLock(int first, int length, LockKind kind) override {
    Result<std::unique_ptr<FileLock>> lock = ForwardingFileSystem::TryLock(first, length, kind);
    if (!lock) return lock;
    return std::unique_ptr<FileLock>(
        new Watched(std::move(lock).value(), held_, Range{first, length, kind}));
  }

  struct Write {
    std::string path;
    std::multiset<Range> held;
  };
  std::vector<Write> writes;  // every open for writing, with the locks held then

 private:
  class Watched final : public FileLock {
   public:
    Watched(std::unique_ptr<FileLock> real, std::multiset<Range>& held, Range range)
        : real_(std::move(real)), held_(held), range_(range) {
      held_.insert(range_);
    }
    ~Watched() override { held_.erase(held_.find(range_)); }

   private:
    std::unique_ptr<FileLock> real_;
    std::multiset<Range>& held_;
    Range range_;
  };
  std::multiset<Range> held_;
};

const LockWatch::Write* FindWrite(const LockWatch& watch, const std::string& path) {
  for (const LockWatch::Write& write : watch.writes) {
    if (write.path == path) return &write;
  }
  return nullptr;
}

TEST(LockLobbyOrder, ABeginCreatesItsGameHoldingTheIndex) {
  TempDir dir;
  LockWatch watch(MakePosixFileSystem(dir.path()));
  NodeVisit call(watch, "JOHN", "DOE", {"", "", ""}, 1);
  ASSERT_TRUE(call.Run([](DoorContext& context) { BeginGameCommand(context); }));
  const LockWatch::Write* created = FindWrite(watch, GameFileName(1));
  ASSERT_NE(created, nullptr);
  EXPECT_EQ(created->held.count({kIndexLockByte, 1, LockKind::kExclusive}), 1u);
  EXPECT_EQ(created->held.count({1, 1, LockKind::kExclusive}), 1u);
  // Its index entry is written under the same hold.
  const LockWatch::Write* entry = FindWrite(watch, kIndexFileName);
  ASSERT_NE(entry, nullptr);
  EXPECT_GE(entry->held.count({kIndexLockByte, 1, LockKind::kExclusive}), 2u);
}

TEST(LockLobbyOrder, AJoinWritesItsEntryWhileHoldingTheGame) {
  TempDir dir;
  {
    LockWatch begin(MakePosixFileSystem(dir.path()));
    NodeVisit call(begin, "JOHN", "DOE", {"", "", ""}, 1);
    ASSERT_TRUE(call.Run([](DoorContext& context) { BeginGameCommand(context); }));
  }
  LockWatch watch(MakePosixFileSystem(dir.path()));
  NodeVisit call(watch, "JANE", "ROE", {"Y", ""}, 2);
  ASSERT_TRUE(call.Run([](DoorContext& context) {
    LoadGameIndex(context.files, context.table);
    JoinGameCommand(context);
  }));
  ASSERT_EQ(UnpackIndexEntry(dir.Read(kIndexFileName)).PlayerTwo, "JANE ROE");
  const LockWatch::Write* entry = FindWrite(watch, kIndexFileName);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->held.count({1, 1, LockKind::kExclusive}), 1u);
}

}  // namespace
}  // namespace marvolen
