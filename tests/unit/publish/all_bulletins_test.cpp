#include "publish/all_bulletins.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/error_numbers.h"
#include "publish/ratings_table.h"
#include "tests/support/temp_dir.h"
#include "tests/unit/publish/publish_fixture.h"

namespace marvolen {
namespace {

using testing::TempDir;

class NoDots final : public ProgressSink {
 public:
  void Dot() override {}
};

// Records each call as "<call> <file>"; Write fails for `failing`.
class RecordingWriter final : public BulletinWriter {
 public:
  explicit RecordingWriter(std::string failing = "") : failing_(std::move(failing)) {}
  void Enter(BulletinFile file) override { calls.push_back("enter " + Name(file)); }
  Status Announce(BulletinFile file) override {
    calls.push_back("announce " + Name(file));
    return Status::Ok();
  }
  BulletinHeading Heading() override {
    calls.push_back("heading");
    return BulletinHeading{"The Night Owl BBS", Date{12, 20, 2026}, "10:00:00", false};
  }
  ProgressSink& Dots() override { return dots_; }
  Status Write(BulletinFile file, const std::string& /*path*/,
               const std::function<Status()>& write) override {
    calls.push_back("write " + Name(file));
    if (Name(file) == failing_) return Error{kPermissionDenied, "refused"};
    return write();
  }
  void Leave(BulletinFile file) override { calls.push_back("leave " + Name(file)); }
  void PageSkipped(const std::string& line) override { calls.push_back("skipped: " + line); }

  std::vector<std::string> calls;

 private:
  static std::string Name(BulletinFile file) {
    return file == BulletinFile::kAscii ? "ascii" : file == BulletinFile::kAnsi ? "ansi" : "page";
  }
  std::string failing_;
  NoDots dots_;
};

// The writer is told of every file in order, a "NULL" bulletin and a missing page only as far as
// the program needs (the daily run ends a line for a "NULL" bulletin too), and the first failure
// ends the sequence.
TEST(WriteAllBulletinsTest, TellsTheWriterOfEachFileInOrder) {
  struct Row {
    const char* name;
    std::string ascii, ansi, page, failing;
    std::vector<std::string> calls;
    std::vector<std::string> files;
  } rows[] = {
      {"all three",
       "A.BLT",
       "B.BLT",
       "games.html",
       "",
       {"enter ascii", "announce ascii", "heading", "write ascii", "leave ascii", "enter ansi",
        "announce ansi", "heading", "write ansi", "leave ansi", "enter page", "announce page",
        "heading", "write page", "leave page"},
       {"A.BLT", "B.BLT", "games.html"}},
      {"NULL and no page",
       "NULL",
       "B.BLT",
       "",
       "",
       {"enter ascii", "leave ascii", "enter ansi", "announce ansi", "heading", "write ansi",
        "leave ansi"},
       {"B.BLT"}},
      {"a page that cannot be written is skipped",
       "A.BLT",
       "B.BLT",
       "nowhere/games.html",
       "",
       {"enter ascii", "announce ascii", "heading", "write ascii", "leave ascii", "enter ansi",
        "announce ansi", "heading", "write ansi", "leave ansi", "enter page", "announce page",
        "heading", "write page",
        std::string("skipped: nowhere/games.html could not be written (error 76: Path not "
                    "found.) - the web page was left as it was"),
        "leave page"},
       {"A.BLT", "B.BLT"}},
      {"a failure stops",
       "A.BLT",
       "B.BLT",
       "games.html",
       "ansi",
       {"enter ascii", "announce ascii", "heading", "write ascii", "leave ascii", "enter ansi",
        "announce ansi", "heading", "write ansi"},
       {"A.BLT"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TempDir dir;
    std::unique_ptr<FileSystem> files = MakePosixFileSystem(dir.path());
    ShownRows shown;
    shown.plain = {{1, "ALPHA", "**", "---", 0}, {2, "BRAVO", "DELTA", "PL2", 12}};
    shown.named = shown.plain;
    RecordingWriter writer(row.failing);
    const Status written = WriteAllBulletins(
        *files, shown, BulletinTargets{row.ascii, row.ansi, row.page, 0, false}, writer);
    EXPECT_EQ(written.ok(), row.failing.empty());
    EXPECT_EQ(writer.calls, row.calls);
    std::vector<std::string> present;
    for (const char* name : {"A.BLT", "B.BLT", "games.html"}) {
      if (dir.Exists(name)) present.push_back(name);
    }
    EXPECT_EQ(present, row.files);
  }
}

// [ratings] keep: each of the three files ends with the same table, replayed from the scoreboard;
// without it not one of them has it.
TEST(WriteAllBulletinsTest, RatingsEndEveryFileOnlyWhenKept) {
  for (bool kept : {false, true}) {
    SCOPED_TRACE(kept ? "kept" : "not kept");
    TempDir dir;
    dir.Write(kScoreboardFileName, testing::PublishFixture("ratings.scr"));
    std::unique_ptr<FileSystem> files = MakePosixFileSystem(dir.path());
    RecordingWriter writer;
    BulletinTargets targets{"A.BLT", "B.BLT", "games.html", 0, false};
    targets.ratings_kept = kept;
    ASSERT_TRUE(WriteAllBulletins(*files, ShownRows{}, targets, writer).ok());
    Result<RatingTable> table = ReadScoreboardRatings(*files);
    ASSERT_TRUE(table.ok());
    const std::string ascii = RatingsBulletinSection(*table, false);
    const std::string ansi = RatingsBulletinSection(*table, true);
    EXPECT_EQ(dir.Read("A.BLT").ends_with(ascii), kept);
    EXPECT_EQ(dir.Read("B.BLT").ends_with(ansi), kept);
    EXPECT_EQ(dir.Read("games.html").find(RatingsPageSection(*table)) != std::string::npos, kept);
  }
}

// The folder of the page is looked for at start-up: a page in the game folder, or in a folder
// that is there, is no problem; one in a folder that is not there is named with its folder.
TEST(WriteAllBulletinsTest, APageFolderThatDoesNotExistIsNamed) {
  TempDir dir;
  std::filesystem::create_directory(dir.File("web"));
  std::unique_ptr<FileSystem> files = MakePosixFileSystem(dir.path());
  EXPECT_EQ(PageFolderProblem(*files, ""), "");
  EXPECT_EQ(PageFolderProblem(*files, "games.html"), "");
  EXPECT_EQ(PageFolderProblem(*files, "web/games.html"), "");
  EXPECT_EQ(PageFolderProblem(*files, dir.File("web/games.html")), "");
  EXPECT_EQ(PageFolderProblem(*files, "nowhere/games.html"),
            "[web] html_bulletin nowhere/games.html: the folder nowhere does not exist - the web "
            "page is not written until it does");
  EXPECT_EQ(PageFolderProblem(*files, "/no/such/folder/games.html"),
            "[web] html_bulletin /no/such/folder/games.html: the folder /no/such/folder does not "
            "exist - the web page is not written until it does");
}

}  // namespace
}  // namespace marvolen
