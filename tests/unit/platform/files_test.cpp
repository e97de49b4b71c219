/*
 * Exercises the POSIX file system and its lock file on real temporary directories, checking error
 * numbers as well as results. Replacements go through a temporary file named after the target, the
 * writer's process id and a serial number, as in BULL.tmp123.1, and several tests concern who may
 * remove such a file. Locks are byte ranges of one lock file. A competing process is played either
 * by a second file system on the same directory or by a forked child, with pipes keeping the two
 * sides in step.
 */
#include "platform/files.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>

#include "common/error_numbers.h"
#include "tests/support/temp_dir.h"

namespace marvolen {
namespace {

using ::testing::HasSubstr;
using testing::TempDir;

// Owns a file descriptor and closes it when destroyed; -1 stands for none. Declaring the move
// assignment removes the implicit copies, so two objects cannot close the same descriptor.
class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  Descriptor& operator=(Descriptor&& other) noexcept {
    // Swapping hands the old descriptor to the right-hand side. When that is a temporary, it
    // closes the descriptor at the end of the statement.
    std::swap(fd_, other.fd_);
    return *this;
  }
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }

 private:
  int fd_;
};

TEST(Files, MissingFilesAreErrorFiftyThree) {
  TempDir dir;
  auto files = MakePosixFileSystem(dir.path());
  EXPECT_EQ(files->ReadFile("NOPE").number(), kFileNotFound);
  EXPECT_EQ(files->Open("NOPE", OpenMode::kRead).number(), kFileNotFound);
  // Opening for reading and writing does not create the file, as the check after the next line
  // confirms.
  EXPECT_EQ(files->Open("NOPE", OpenMode::kReadWrite).number(), kFileNotFound);
  EXPECT_EQ(files->Remove("NOPE").number(), kFileNotFound);
  EXPECT_FALSE(dir.Exists("NOPE"));
  // For reading, a missing folder counts as a missing file, 53. Only a path that leads through a
  // plain file, as with PLAIN/FILE below, gives 76.
  EXPECT_EQ(files->ReadFile("NODIR/FILE").number(), kFileNotFound);
  dir.Write("PLAIN", "x");
  EXPECT_EQ(files->ReadFile("PLAIN/FILE").number(), kPathNotFound);
}

// Making a file in a folder that does not exist is a path not found, whatever makes it.
TEST(Files, CreatingInAMissingFolderIsErrorSeventySix) {
  TempDir dir;
  auto files = MakePosixFileSystem(dir.path());
  EXPECT_EQ(files->ReplaceFile("NODIR/BULL.ASC", "x").number(), kPathNotFound);
  // The same fault by absolute path, which must give the same number as the relative one.
  EXPECT_EQ(files->ReplaceFile(dir.path() + "/NODIR/BULL.ASC", "x").number(), kPathNotFound);
  EXPECT_EQ(files->Open("NODIR/GAME", OpenMode::kCreate).number(), kPathNotFound);
  // This mode expects an existing file, so the missing folder is reported as a missing file here,
  // as it is for reading.
  EXPECT_EQ(files->Open("NODIR/GAME", OpenMode::kReadWrite).number(), kFileNotFound);
  EXPECT_FALSE(dir.Exists("NODIR"));
}

TEST(Files, ARefusedPermissionIsAnAccessErrorAndOnlyAHeldLockIsSeventy) {
  struct Case {
    int errno_value;
    // EACCES, EPERM and EROFS share 75, while EAGAIN, the answer to a lock held elsewhere, is
    // alone with 70. A caller that takes 70 to mean "in use" relies on the two staying apart.
    int number;
  } cases[] = {{EACCES, kPathFileAccess},   {EPERM, kPathFileAccess}, {EROFS, kPathFileAccess},
               {EAGAIN, kPermissionDenied}, {ENOENT, kFileNotFound},  {ENOSPC, kDiskFull}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.errno_value);
    Error error = ErrorFromErrno(c.errno_value, "open", "MARVOLEN.003");
    EXPECT_EQ(error.number, c.number);
    // The detail is made of the operation, the name and the system's own text.
    EXPECT_EQ(error.detail, "open MARVOLEN.003: " + std::string(std::strerror(c.errno_value)));
  }
}

// Whatever is no plain file in a file's place is refused as 75 by every open, at once: a FIFO
// (which an open or a read would wait on for ever), a directory, a device through a link. The
// detail names the file and what it is. Only ReadPlacedFile follows a link, and only to a plain
// file; KindOf tells them apart without opening anything.
TEST(Files, EveryOpenRefusesWhatIsNoPlainFileWithoutWaiting) {
  TempDir dir;
  TempDir elsewhere;
  auto files = MakePosixFileSystem(dir.path());
  // Lies outside the directory under test, so reading or changing it takes a followed link.
  elsewhere.Write("outside", "the sysop's own file");
  ASSERT_EQ(::mkfifo(dir.File("FIFO").c_str(), 0666), 0);
  ASSERT_EQ(::mkdir(dir.File("DIR").c_str(), 0777), 0);
  // Following this link would lead to a device whose data never ends, so a read to the end would
  // not return.
  ASSERT_EQ(::symlink("/dev/zero", dir.File("ZERO").c_str()), 0);
  ASSERT_EQ(::symlink(elsewhere.File("outside").c_str(), dir.File("LINK").c_str()), 0);
  const struct {
    const char* name;
    FileKind kind;
    const char* detail;  // of every open but ReadPlacedFile's
    const char* placed;  // of ReadPlacedFile's; "": read
  } cases[] = {
      {"FIFO", FileKind::kFifo, "FIFO: a FIFO", "FIFO: a FIFO, refused"},
      {"DIR", FileKind::kDirectory, "DIR: a directory, refused", "DIR: a directory, refused"},
      {"ZERO", FileKind::kLink, "ZERO: a symbolic link, refused", "ZERO: a device, refused"},
      {"LINK", FileKind::kLink, "LINK: a symbolic link, refused", ""},
  };
  using Attempt = std::function<Status(const std::string&)>;
  // Reduces each way of opening a file to a Status, so that one loop can demand the same refusal
  // from all of them.
  const std::pair<const char*, Attempt> attempts[] = {
      {"ReadFile", [&](const std::string& n) { return files->ReadFile(n).status(); }},
      {"Open read", [&](const std::string& n) { return files->Open(n, OpenMode::kRead).status(); }},
      {"Open write",
       [&](const std::string& n) { return files->Open(n, OpenMode::kReadWrite).status(); }},
      {"Open create",
       [&](const std::string& n) { return files->Open(n, OpenMode::kCreate).status(); }},
      {"Append", [&](const std::string& n) { return files->Append(n, "line\r\n"); }},
      {"AppendDurably", [&](const std::string& n) { return files->AppendDurably(n, "line\r\n"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A link is reported as a link whatever it points to, so ZERO is not called a device here.
    // ReadPlacedFile follows the link and does call it one.
    EXPECT_EQ(files->KindOf(c.name), c.kind);
    for (const auto& [what, attempt] : attempts) {
      SCOPED_TRACE(what);
      const Status status = attempt(c.name);
      ASSERT_FALSE(status.ok());
      EXPECT_EQ(status.number(), kPathFileAccess);
      EXPECT_THAT(status.error().detail, HasSubstr(c.detail));
    }
    Result<std::string> placed = files->ReadPlacedFile(c.name);
    // An empty placed text marks the one case where the read must succeed: the link to a plain
    // file.
    if (c.placed[0] == '\0') {
      EXPECT_EQ(placed.value(), "the sysop's own file");
    } else {
      EXPECT_EQ(placed.number(), kPathFileAccess);
      EXPECT_THAT(placed.error().detail, HasSubstr(c.placed));
    }
  }
  // The appends above were also tried through LINK, so this shows that none of them reached the
  // file behind it.
  EXPECT_EQ(elsewhere.Read("outside"), "the sysop's own file");
  EXPECT_EQ(files->KindOf("NONE"), FileKind::kMissing);
  dir.Write("PLAIN", "x");
  EXPECT_EQ(files->KindOf("PLAIN"), FileKind::kPlain);

  // The lock file too: a FIFO there is no lock file.
  ASSERT_EQ(::mkfifo(dir.File(kLockFileName).c_str(), 0666), 0);
  Result<std::unique_ptr<FileLock>> lock = files->TryLock(1, 1, LockKind::kExclusive);
  EXPECT_EQ(lock.number(), kPathFileAccess);
}

TEST(Files, CanonicalPathNamesTheFolderAbsolutely) {
  TempDir dir;
  auto files = MakePosixFileSystem(dir.path());
  std::filesystem::create_directory(dir.File("sub"));
  // The temporary directory's own path may contain links, so the expected value is resolved as
  // well.
  const std::string folder = std::filesystem::canonical(dir.path()).string();
  EXPECT_EQ(files->CanonicalPath("."), folder);
  EXPECT_EQ(files->CanonicalPath("sub/.."), folder);
  EXPECT_EQ(files->CanonicalPath(folder + "/sub"), folder + "/sub");
  // A folder that does not exist gives an empty string, not an error.
  EXPECT_EQ(files->CanonicalPath("missing"), "");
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
  // Overwrites the first three bytes in place; the check of the whole file below shows that the
  // rest is untouched.
  ASSERT_TRUE((*file)->WriteAt(0, "ONE").ok());
  EXPECT_TRUE((*file)->Sync().ok());
  EXPECT_TRUE(files->SyncDirectory().ok());
  EXPECT_EQ(dir.Read("SCR"), "ONE\r\ntwo\r\n");
  EXPECT_EQ(files->AppendDurably("NODIR/SCR", "x").number(), kPathNotFound);

  // Making a file system on a missing directory succeeds. The absence shows only when the
  // directory is used.
  auto gone = MakePosixFileSystem(dir.path() + "/GONE");
  EXPECT_EQ(gone->SyncDirectory().number(), kFileNotFound);
}

TEST(Files, ReplaceLeavesOnlyTheNewFile) {
  TempDir dir;
  auto files = MakePosixFileSystem(dir.path());
  // Longer than the new contents, so writing over it in place would leave a visible tail.
  dir.Write("BULL", "old contents that are longer");
  ASSERT_TRUE(files->ReplaceFile("BULL", "new").ok());
  EXPECT_EQ(dir.Read("BULL"), "new");
  int entries = 0;
  for (auto& entry : std::filesystem::directory_iterator(dir.path())) {
    (void)entry;
    ++entries;
  }
  // Exactly one entry means that the temporary file has gone too.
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
                                      // Each write depends on the one before it. The status
                                      // returned at the end decides whether the new file takes the
                                      // old one's place.
                                      if (written) written = out.Write(big);
                                      if (written) written = out.Write(" tail");
                                      return written;
                                    })
                  .ok());
  EXPECT_EQ(dir.Read("BULL"), "head " + big + " tail");

  // Fails only after 100 KiB, when part of the new contents has already been handed over. The old
  // file must still be whole, and the callback's own error must come back to the caller.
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
  // The abandoned temporary file has been removed as well.
  EXPECT_EQ(entries, 1);
}

// The id of a process that has ended (and been reaped).
pid_t EndedProcess() {
  // The child is waited for because an ended process keeps its id until it is reaped, and would
  // still look alive to a check for that id.
  pid_t child = ::fork();
  // Uses _exit so that the child runs no exit handlers and does not flush output buffers copied
  // from the test.
  if (child == 0) ::_exit(0);
  ::waitpid(child, nullptr, 0);
  return child;
}

TEST(Files, AReplacementRemovesOnlyTheLeftoversOfEndedWriters) {
  TempDir dir;
  auto files = MakePosixFileSystem(dir.path());
  const std::string dead = std::to_string(EndedProcess());
  const std::string live = std::to_string(::getppid());  // the test runner's parent lives on
  // A leftover whose writer looks ended but still holds it: a writer in another process
  // namespace, where this process cannot see it.
  const std::string held = "BULL.tmp" + std::to_string(EndedProcess()) + ".7";
  dir.Write(held, "unseen writer");
  Descriptor hold(::open(dir.File(held).c_str(), O_RDWR | O_CLOEXEC));
  // Zero-initialised, so start and length are both 0, which means the whole file. The process id
  // field must also be 0 for this kind of lock.
  struct flock whole {};
  whole.l_type = F_WRLCK;
  // An OFD lock belongs to the open file and not to the process, so the clean-up meets it although
  // both run in this process. An ordinary POSIX lock would not conflict here.
  ASSERT_EQ(::fcntl(hold.get(), F_OFD_SETLK, &whole), 0);
  // The names of this directory and of the link below fit the pattern of a dead writer's leftover,
  // but neither is a plain file, so both must stay.
  ASSERT_EQ(::mkdir(dir.File("BULL.tmp" + dead + ".9").c_str(), 0777), 0);
  ASSERT_EQ(::symlink("OUTSIDE", dir.File("BULL.tmp" + dead + ".8").c_str()), 0);
  // A leftover goes only if its name is exactly the target's, then .tmp, a process id, a dot and a
  // serial number, and if its writer has ended. The other rows break one of these conditions each,
  // apart from BULL, which is the target itself.
  struct {
    std::string name;
    bool removed;
  } cases[] = {
      {"BULL.tmp" + dead + ".1", true},
      {"BULL.tmp" + dead + ".12", true},
      {"BULL.tmp" + live + ".1", false},  // its writer is alive
      {"BULL.tmp" + dead, false},         // not a temporary file's name
      {"BULL.tmp" + dead + ".1.bak", false},
      {"BULL.tmpx.1", false},
      {"BULLETIN.tmp" + dead + ".1", false},  // another file's
      {"XBULL.tmp" + dead + ".1", false},
      {"BULL", false},
  };
  // Runs after the directory and the link were made, whose serials .9 and .8 no row uses.
  for (const auto& row : cases) dir.Write(row.name, "partial");
  ASSERT_TRUE(files->ReplaceFile("BULL", "new").ok());
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    // A row must exist afterwards exactly when it is not marked as removed.
    EXPECT_EQ(dir.Exists(row.name), !row.removed);
  }
  EXPECT_EQ(dir.Read("BULL"), "new");
  EXPECT_EQ(dir.Read(held), "unseen writer");
  EXPECT_TRUE(std::filesystem::is_directory(dir.File("BULL.tmp" + dead + ".9")));
  EXPECT_TRUE(std::filesystem::is_symlink(dir.File("BULL.tmp" + dead + ".8")));
  // Once the hidden writer has gone, its leftover goes with the next clean-up.
  hold = Descriptor();
  // Counts one file: the leftovers .1 and .12 went with the replacement above, and the directory
  // and the link are neither removed nor counted.
  EXPECT_EQ(files->RemoveLeftoverTemporaries("BULL"), 1);
  EXPECT_FALSE(dir.Exists(held));
}

// The sweep of a whole folder takes the leftovers of every name (a league file of a game gone
// since, the board's serial, a kept packet written once), with the same care for live writers.
TEST(Files, AFolderSweepRemovesTheLeftoversOfEveryNameOfEndedWriters) {
  TempDir dir;
  auto files = MakePosixFileSystem(dir.path());
  const std::string dead = std::to_string(EndedProcess());
  const std::string live = std::to_string(::getppid());
  ASSERT_EQ(::mkdir(dir.File("MARVOLEN.LGX.tmp" + dead + ".3").c_str(), 0777), 0);
  ASSERT_EQ(::symlink("OUTSIDE", dir.File("MARVOLEN.LGX.tmp" + dead + ".4").c_str()), 0);
  // Any non-empty name may stand before the suffix here, even one that itself ends in .tmp, as
  // "A.tmp" does.
  struct {
    std::string name;
    bool removed;
  } cases[] = {
      {"MARVOLEN.001.LGE.tmp" + dead + ".1", true},
      {"MARVOLEN.LGS.tmp" + dead + ".1", true},
      {"MARVOLEN.LGX.tmp" + dead + ".2", true},
      {"mv21-1-101_21-1-101-17_000000004.mvp.tmp" + dead + ".12", true},
      {"A.tmp.tmp" + dead + ".1", true},
      {"MARVOLEN.LGS.tmp" + live + ".1", false},  // its writer is alive
      {".tmp" + dead + ".1", false},              // no name before it
      {"MARVOLEN.LGS.tmp" + dead, false},
      {"MARVOLEN.LGS.tmp" + dead + ".1.bak", false},
      {"MARVOLEN.LGS.tmpx.1", false},
      {"MARVOLEN.LGS", false},
  };
  for (const auto& row : cases) dir.Write(row.name, "partial");
  // Five for the five rows marked true; the directory and the link with fitting names are not in
  // the count.
  EXPECT_EQ(files->RemoveAllLeftoverTemporaries(), 5);
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(dir.Exists(row.name), !row.removed);
  }
  EXPECT_TRUE(std::filesystem::is_directory(dir.File("MARVOLEN.LGX.tmp" + dead + ".3")));
  EXPECT_TRUE(std::filesystem::is_symlink(dir.File("MARVOLEN.LGX.tmp" + dead + ".4")));
}

// Two writers of one file at once: the second's clean-up never takes the first's temporary file,
// and both replacements go through.
TEST(Files, AWriterAtWorkKeepsItsTemporaryFile) {
  TempDir dir;
  // The child reports on "started" that its temporary file is on disk, then waits on "go" until
  // the parent has done its own replacement. This fixes the order without sleeping.
  int go[2], started[2];
  ASSERT_EQ(::pipe(go), 0);
  ASSERT_EQ(::pipe(started), 0);
  pid_t first = ::fork();
  ASSERT_GE(first, 0);
  if (first == 0) {
    // The child leaves through _exit on every path. Returning from the test would run the
    // destructor of dir and remove the directory while the parent is using it.
    auto files = MakePosixFileSystem(dir.path());
    Status written = files->ReplaceFileFrom("BULL", [&](ByteSink& out) {
      Status head = out.Write(std::string(100 * 1024, 'a'));  // past the buffer: on disk
      char byte = 's';
      if (::write(started[1], &byte, 1) != 1 || ::read(go[0], &byte, 1) != 1) ::_exit(2);
      return head ? out.Write("first") : head;
    });
    ::_exit(written ? 0 : 1);
  }
  char byte = 0;
  // Blocks until the child has written its first part, so the temporary file can be looked for
  // without a race.
  ASSERT_EQ(::read(started[0], &byte, 1), 1);
  // Serial 1, as this is the first temporary file of the child's process.
  const std::string temp = "BULL.tmp" + std::to_string(first) + ".1";
  ASSERT_TRUE(dir.Exists(temp));
  auto files = MakePosixFileSystem(dir.path());
  // This replacement cleans up leftovers of BULL while the child's file is in use, which is the
  // moment under test.
  EXPECT_TRUE(files->ReplaceFile("BULL", "second").ok());
  EXPECT_TRUE(dir.Exists(temp));
  ASSERT_EQ(::write(go[1], "g", 1), 1);
  int status = -1;
  ::waitpid(first, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  // The child finishes last, so its contents are the ones that remain. Both parts are there, so
  // its temporary file was intact.
  EXPECT_EQ(dir.Read("BULL"), std::string(100 * 1024, 'a') + "first");
  EXPECT_FALSE(dir.Exists(temp));
  for (int fd : {go[0], go[1], started[0], started[1]}) ::close(fd);
}

TEST(Files, CreateNeverTruncatesAndWritesAtOffsets) {
  TempDir dir;
  auto files = MakePosixFileSystem(dir.path());
  dir.Write("REC", "abcdef");
  auto file = files->Open("REC", OpenMode::kCreate);
  ASSERT_TRUE(file.ok());
  ASSERT_TRUE((*file)->WriteAt(2, "XY").ok());
  // Asks for 100 bytes and gets the 6 there are: a read past the end comes back short and is not
  // an error.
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
  // A refused rename leaves both files as they were, so the source can still be found under its
  // old name.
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
  // A range is a first byte and a length, and length 0 reaches to the end of all bytes. So {0, 0}
  // covers game 7 and conflicts with it, while {0, 1} is byte 0 alone and leaves game 1 free.
  // Overlapping ranges are granted together only if both are shared.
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
    // Both locks live only for one round of the loop, so each case starts with nothing held.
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
  // Overlaps the range that node1 already holds exclusively. The same file system must be granted
  // it, or a run holding everything would lock itself out.
  auto index = node1->TryLock(0, 1, LockKind::kExclusive);
  ASSERT_TRUE(index.ok());
  // A shared request inside the exclusive range must not weaken it either, as the check of byte 9
  // shows.
  auto game = node1->TryLock(5, 1, LockKind::kShared);
  ASSERT_TRUE(game.ok());
  // The lock stays until its last holder lets go, in whatever order.
  all.value().reset();
  index.value().reset();
  // Only the shared lock on byte 5 is still in use, yet byte 9 is refused: the full range stays
  // locked until the last holder lets go, and is not cut down step by step.
  EXPECT_EQ(node2->TryLock(9, 1, LockKind::kExclusive).number(), kPermissionDenied);
  game.value().reset();
  // With the last one gone the whole range is free, so it can be taken at once.
  EXPECT_TRUE(node2->TryLock(0, 0, LockKind::kExclusive).ok());
}

TEST(Locks, AKilledHolderFreesItsLock) {
  TempDir dir;
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Made in the child after the fork. A file opened before it would be shared with the parent,
    // whose copy would keep the lock alive after the child's death.
    auto files = MakePosixFileSystem(dir.path());
    auto lock = files->TryLock(3, 1, LockKind::kExclusive);
    // Sends the result across, so the parent can tell a failed lock from a held one before it goes
    // on.
    char byte = lock.ok() ? 'y' : 'n';
    if (::write(ready[1], &byte, 1) != 1) ::_exit(1);
    ::pause();
    ::_exit(0);
  }
  char byte = 0;
  ASSERT_EQ(::read(ready[0], &byte, 1), 1);
  ASSERT_EQ(byte, 'y');
  auto files = MakePosixFileSystem(dir.path());
  // Even a shared request is refused, which proves that the child's exclusive lock is in force
  // before it is killed.
  EXPECT_EQ(files->TryLock(3, 1, LockKind::kShared).number(), kPermissionDenied);
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  // SIGKILL lets no destructor run, so it is the kernel that frees the lock by closing the child's
  // files. The wait comes first, so that the child has ended by the time the lock is tried.
  EXPECT_TRUE(files->TryLock(3, 1, LockKind::kExclusive).ok());
  ::close(ready[0]);
  ::close(ready[1]);
}

}  // namespace
}  // namespace marvolen
