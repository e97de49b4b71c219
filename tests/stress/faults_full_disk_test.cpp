// A real full disk: a 64 KiB tmpfs holds the game directory, a filler file takes nearly all of
// it, and real door processes begin games and quit (rewriting the bulletins) while mvkill runs,
// until the disk is full. Every game file stays a whole 362-byte record, the index whole entries
// that match the files, the bulletins whole; once room is made again, the door and mvkill work.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "common/game_file_name.h"
#include "maint/error_report.h"
#include "tests/stress/faults_files.h"
#include "tests/support/door_process.h"
#include "tests/support/temp_dir.h"

using ::testing::HasSubstr;
using ::testing::Not;

namespace marvolen::testing {
namespace {

// A small tmpfs mounted on a directory of a TempDir; unmounted when destroyed.
class SmallDisk {
 public:
  SmallDisk() : path_(dir_.File("disk")) {
    ::mkdir(path_.c_str(), 0777);
    mounted_ = ::mount("tmpfs", path_.c_str(), "tmpfs", 0, "size=64k") == 0;
  }
  ~SmallDisk() {
    if (mounted_) ::umount2(path_.c_str(), MNT_DETACH);
  }
  bool mounted() const { return mounted_; }
  const std::string& path() const { return path_; }

 private:
  TempDir dir_;
  std::string path_;
  bool mounted_ = false;
};

void WriteFile(const std::string& path, const std::string& bytes) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  ::close(fd);
}

// Fills the disk with FILLER, then gives back `room` bytes.
void FillDisk(const std::string& directory, off_t room) {
  std::string path = directory + "/FILLER";
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
  ASSERT_GE(fd, 0);
  std::string block(1024, 'x');
  off_t size = 0;
  for (;;) {
    ssize_t n = ::write(fd, block.data(), block.size());
    if (n <= 0) break;
    size += n;
  }
  ASSERT_EQ(::ftruncate(fd, size > room ? size - room : 0), 0);
  ::close(fd);
}

// Game files, index and bulletins as the checks of this suite want them.
int ExpectFilesSound(const std::string& directory) {
  Snapshot files = TakeSnapshot(directory);
  int games = 0;
  for (const auto& [name, bytes] : files) {
    SCOPED_TRACE(name);
    EXPECT_THAT(name, Not(HasSubstr(".tmp"))) << "a temporary file is left";
    if (!IsGameFileName(name)) continue;
    ++games;
    EXPECT_EQ(bytes.size(), kGameRecordSize);
    EXPECT_TRUE(UnpackGameRecord(bytes).ok());
  }
  std::string index = Lookup(files, kIndexFileName);
  if (index != "<missing>") {
    for (std::size_t k = 1; k * kIndexEntrySize <= index.size(); ++k) {
      IndexEntry entry = UnpackIndexEntry(EntryBytes(index, k));
      Result<GameRecord> game = UnpackGameRecord(Lookup(files, GameFileName(int(k))));
      if (game.ok()) {
        EXPECT_EQ(entry.PlayerOne, game->Player1Name) << "index entry " << k;
      }
    }
  }
  for (const char* name : {"MVBULL.ASC", "MVBULL.ANS"}) {
    std::string bytes = Lookup(files, name);
    if (bytes == "<missing>") continue;
    EXPECT_GE(bytes.size(), 2u) << name;
    EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n") << name << " is cut short";
  }
  return games;
}

TEST(FullDisk, DoorsAndMvkillOnAFullTmpfsLeaveEveryFileWhole) {
  SmallDisk disk;
  if (!disk.mounted()) GTEST_SKIP() << "cannot mount a tmpfs here (needs root)";
  const std::string& dir = disk.path();
  WriteFile(dir + "/MARVOLEN.CFG",
            "DEFAULT\r\nThe Full BBS\r\nFull\r\nSysop\r\nDEFAULT\r\n100\r\nMVBULL.ASC\r\n"
            "MVBULL.ANS\r\nHello!\r\n");
  // The drop files are written before the disk fills; each call writes its own again in place.
  for (int node = 1; node <= 4; ++node) {
    WriteFile(dir + "/door32." + std::to_string(node), Door32Sys("PLAYER 00", node));
  }
  FillDisk(dir, 28 * 1024);

  int begun = 0, refused = 0, mvkill_runs = 0;  // calls that ended normally, by the full disk
  for (int caller = 1; caller <= 12; ++caller) {
    {
      DoorProcess door(dir, "PLAYER " + std::to_string(10 + caller), 1 + caller % 4);
      ASSERT_TRUE(door.started());
      door.Type("\r\rB\r\rQ\r");
      int status = door.Finish();
      if (door.output().find("Disk is full!") != std::string::npos) {
        EXPECT_EQ(status, 1) << door.output();
        ++refused;
      } else {
        EXPECT_EQ(status, 0) << door.output();
        ++begun;
      }
    }
    if (caller % 3 == 0) {
      RunToEnd(dir, {kMvkillProgram});
      ++mvkill_runs;
    }
    ExpectFilesSound(dir);
  }
  EXPECT_GT(refused, 0) << "the disk never filled";
  const int games_on_full_disk = ExpectFilesSound(dir);

  // Room again: the door begins a game and mvkill completes.
  ASSERT_EQ(::unlink((dir + "/FILLER").c_str()), 0);
  {
    DoorProcess door(dir, "LATE CALLER", 1);
    door.Type("\r\rB\r\rQ\r");
    EXPECT_EQ(door.Finish(), 0) << door.output();
    EXPECT_THAT(door.output(), HasSubstr("Your name has been added."));
  }
  Finished last = RunToEnd(dir, {kMvkillProgram});
  EXPECT_EQ(last.status, 0) << last.output;
  EXPECT_EQ(ExpectFilesSound(dir), games_on_full_disk + 1);
  std::printf(
      "full disk: %d calls, %d ended by \"Disk is full!\", %d mvkill runs, %d games "
      "saved on the full disk, 0 damaged files; room again: begin and mvkill work\n",
      begun + refused, refused, mvkill_runs, games_on_full_disk);
}

}  // namespace
}  // namespace marvolen::testing
