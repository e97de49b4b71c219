#include "platform/files.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "common/error_numbers.h"
#include "tests/support/temp_dir.h"

namespace marvolen {
namespace {

using testing::TempDir;

TEST(Files, MissingFilesAreErrorFiftyThree) {
  TempDir dir;
  auto files = MakePosixFileSystem(dir.path());
  EXPECT_EQ(files->ReadFile("NOPE").number(), kFileNotFound);
  EXPECT_EQ(files->Open("NOPE", OpenMode::kRead).number(), kFileNotFound);
  EXPECT_EQ(files->Open("NOPE", OpenMode::kReadWrite).number(), kFileNotFound);
  EXPECT_EQ(files->Remove("NOPE").number(), kFileNotFound);
  EXPECT_FALSE(dir.Exists("NOPE"));
  EXPECT_EQ(files->ReadFile("NODIR/FILE").number(), kFileNotFound);
  dir.Write("PLAIN", "x");
  EXPECT_EQ(files->ReadFile("PLAIN/FILE").number(), kPathNotFound);
}

// Making a file in a folder that does not exist is a path not found, whatever makes it.
TEST(Files, CreatingInAMissingFolderIsErrorSeventySix) {
  TempDir dir;
  auto files = MakePosixFileSystem(dir.path());
  EXPECT_EQ(files->ReplaceFile("NODIR/BULL.ASC", "x").number(), kPathNotFound);
  EXPECT_EQ(files->ReplaceFile(dir.path() + "/NODIR/BULL.ASC", "x").number(), kPathNotFound);
  EXPECT_EQ(files->Open("NODIR/GAME", OpenMode::kCreate).number(), kPathNotFound);
  EXPECT_EQ(files->Open("NODIR/GAME", OpenMode::kReadWrite).number(), kFileNotFound);
  EXPECT_FALSE(dir.Exists("NODIR"));
}

TEST(Files, AppendCreatesAndAddsWholeLines) {
  TempDir dir;
  auto files = MakePosixFileSystem(dir.path());
  ASSERT_TRUE(files->Append("LOG", "one\r\n").ok());
  ASSERT_TRUE(files->Append("LOG", "two\r\n").ok());
  EXPECT_EQ(dir.Read("LOG"), "one\r\ntwo\r\n");
}

// The durable calls do what the plain ones do, and report a directory that has gone.
TEST(Files, DurableAppendsAndSyncsWorkAndReportAMissingDirectory) {
  TempDir dir;
  auto files = MakePosixFileSystem(dir.path());
  ASSERT_TRUE(files->AppendDurably("SCR", "one\r\n").ok());  // creates the file
  ASSERT_TRUE(files->AppendDurably("SCR", "two\r\n").ok());
  EXPECT_EQ(dir.Read("SCR"), "one\r\ntwo\r\n");
  auto file = files->Open("SCR", OpenMode::kReadWrite);
  ASSERT_TRUE(file.ok());
  ASSERT_TRUE((*file)->WriteAt(0, "ONE").ok());
  EXPECT_TRUE((*file)->Sync().ok());
  EXPECT_TRUE(files->SyncDirectory().ok());
  EXPECT_EQ(dir.Read("SCR"), "ONE\r\ntwo\r\n");
  EXPECT_EQ(files->AppendDurably("NODIR/SCR", "x").number(), kPathNotFound);

  auto gone = MakePosixFileSystem(dir.path() + "/GONE");
  EXPECT_EQ(gone->SyncDirectory().number(), kFileNotFound);
}

TEST(Files, ReplaceLeavesOnlyTheNewFile) {
  TempDir dir;
  auto files = MakePosixFileSystem(dir.path());
  dir.Write("BULL", "old contents that are longer");
  ASSERT_TRUE(files->ReplaceFile("BULL", "new").ok());
  EXPECT_EQ(dir.Read("BULL"), "new");
  int entries = 0;
  for (auto& entry : std::filesystem::directory_iterator(dir.path())) {
    (void)entry;
    ++entries;
  }
  EXPECT_EQ(entries, 1);
}

TEST(Files, ReplaceFromPiecesWritesThemAllOrKeepsTheOldFile) {
  TempDir dir;
  auto files = MakePosixFileSystem(dir.path());
  dir.Write("BULL", "old");
  // Pieces smaller and larger than the writer's buffer, in one file.
  std::string big(200 * 1024, 'b');
  ASSERT_TRUE(files
                  ->ReplaceFileFrom("BULL",
                                    [&](ByteSink& out) {
                                      Status written = out.Write("head ");
                                      if (written) written = out.Write(big);
                                      if (written) written = out.Write(" tail");
                                      return written;
                                    })
                  .ok());
  EXPECT_EQ(dir.Read("BULL"), "head " + big + " tail");

  Status failed = files->ReplaceFileFrom("BULL", [](ByteSink& out) -> Status {
    (void)out.Write(std::string(100 * 1024, 'x'));
    return Error{kDiskFull, "made up"};
  });
  EXPECT_EQ(failed.number(), kDiskFull);
  EXPECT_EQ(dir.Read("BULL"), "head " + big + " tail");
  int entries = 0;
  for (auto& entry : std::filesystem::directory_iterator(dir.path())) {
    (void)entry;
    ++entries;
  }
  EXPECT_EQ(entries, 1);
}

TEST(Files, CreateNeverTruncatesAndWritesAtOffsets) {
  TempDir dir;
  auto files = MakePosixFileSystem(dir.path());
  dir.Write("REC", "abcdef");
  auto file = files->Open("REC", OpenMode::kCreate);
  ASSERT_TRUE(file.ok());
  ASSERT_TRUE((*file)->WriteAt(2, "XY").ok());
  EXPECT_EQ((*file)->ReadAt(0, 100).value(), "abXYef");
  EXPECT_EQ((*file)->Size().value(), 6);
}

TEST(Files, RenameNeverOverwrites) {
  TempDir dir;
  auto files = MakePosixFileSystem(dir.path());
  dir.Write("A", "a");
  dir.Write("B", "b");
  EXPECT_EQ(files->RenameNoReplace("A", "B").number(), kFileAlreadyExists);
  EXPECT_EQ(dir.Read("B"), "b");
  EXPECT_EQ(dir.Read("A"), "a");
  ASSERT_TRUE(files->RenameNoReplace("A", "C").ok());
  EXPECT_FALSE(dir.Exists("A"));
  EXPECT_EQ(dir.Read("C"), "a");
}

// Two file systems on one directory stand for two processes: OFD locks belong to open file
// descriptions, not to processes.
TEST(Locks, ShareModesBetweenHolders) {
  TempDir dir;
  auto node1 = MakePosixFileSystem(dir.path());
  auto node2 = MakePosixFileSystem(dir.path());
  struct Case {
    const char* name;
    int first1, length1;
    LockKind kind1;
    int first2, length2;
    LockKind kind2;
    bool granted;
  } cases[] = {
      {"play vs play", 3, 1, LockKind::kExclusive, 3, 1, LockKind::kExclusive, false},
      {"play vs view", 3, 1, LockKind::kExclusive, 3, 1, LockKind::kShared, false},
      {"view vs view", 3, 1, LockKind::kShared, 3, 1, LockKind::kShared, true},
      {"view vs play", 3, 1, LockKind::kShared, 3, 1, LockKind::kExclusive, false},
      {"other game", 3, 1, LockKind::kExclusive, 4, 1, LockKind::kExclusive, true},
      {"maintenance vs game", 0, 0, LockKind::kExclusive, 7, 1, LockKind::kShared, false},
      {"game vs maintenance", 7, 1, LockKind::kShared, 0, 0, LockKind::kExclusive, false},
      {"index vs game", 0, 1, LockKind::kExclusive, 1, 1, LockKind::kExclusive, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto held = node1->TryLock(c.first1, c.length1, c.kind1);
    ASSERT_TRUE(held.ok());
    auto contender = node2->TryLock(c.first2, c.length2, c.kind2);
    EXPECT_EQ(contender.ok(), c.granted);
    if (!c.granted) {
      EXPECT_EQ(contender.number(), kPermissionDenied);
    }
  }
}

TEST(Locks, HeldLocksAreGrantedAgainToTheirHolderAndReleasedLast) {
  TempDir dir;
  auto node1 = MakePosixFileSystem(dir.path());
  auto node2 = MakePosixFileSystem(dir.path());
  auto all = node1->TryLock(0, 0, LockKind::kExclusive);
  ASSERT_TRUE(all.ok());
  auto index = node1->TryLock(0, 1, LockKind::kExclusive);
  ASSERT_TRUE(index.ok());
  auto game = node1->TryLock(5, 1, LockKind::kShared);
  ASSERT_TRUE(game.ok());
  // The lock stays until its last holder lets go, in whatever order.
  all.value().reset();
  index.value().reset();
  EXPECT_EQ(node2->TryLock(9, 1, LockKind::kExclusive).number(), kPermissionDenied);
  game.value().reset();
  EXPECT_TRUE(node2->TryLock(0, 0, LockKind::kExclusive).ok());
}

TEST(Locks, AKilledHolderFreesItsLock) {
  TempDir dir;
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    auto files = MakePosixFileSystem(dir.path());
    auto lock = files->TryLock(3, 1, LockKind::kExclusive);
    char byte = lock.ok() ? 'y' : 'n';
    if (::write(ready[1], &byte, 1) != 1) ::_exit(1);
    ::pause();
    ::_exit(0);
  }
  char byte = 0;
  ASSERT_EQ(::read(ready[0], &byte, 1), 1);
  ASSERT_EQ(byte, 'y');
  auto files = MakePosixFileSystem(dir.path());
  EXPECT_EQ(files->TryLock(3, 1, LockKind::kShared).number(), kPermissionDenied);
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  EXPECT_TRUE(files->TryLock(3, 1, LockKind::kExclusive).ok());
  ::close(ready[0]);
  ::close(ready[1]);
}

}  // namespace
}  // namespace marvolen
