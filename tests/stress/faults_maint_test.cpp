// Every file operation of a maintenance run (scan, deletion, renumbering, index, bulletins, log)
// fails in turn, with a device error, a full disk and a short write, once and from then on. The
// run stops with its error report and the completion line, and no game is lost, duplicated or
// half-written; the index and the bulletins are the old ones or the new ones, whole.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "maint/error_report.h"
#include "tests/stress/faults_files.h"
#include "tests/support/faulty_files.h"
#include "tests/unit/maint/maintenance_fixture.h"

using ::testing::HasSubstr;
using ::testing::Not;

namespace marvolen::testing {
namespace {

void Setup(MaintenanceFixture& run) {
  run.WriteConfig(10);
  run.WriteGame(1, MaintenanceFixture::Game("GAVE", "UP", 4, "12-19-26 09:00:00"));
  run.WriteGame(2, MaintenanceFixture::Game("ALPHA", "BRAVO", 1, "12-19-26 09:00:00"));
  run.WriteGame(4, MaintenanceFixture::Game("CHARLIE", "DELTA", 2, "12-18-26 09:00:00"));
  run.dir.Write("MARVOLEN.NDX", "");
  run.dir.Write("MVBULL.ASC", "the old plain bulletin\r\n");
  run.dir.Write("MVBULL.ANS", "\x1b[0mthe old colour bulletin\r\n");
}

struct RunResult {
  int status;
  std::string console;
  std::vector<FileCall> calls;
  Snapshot files;
};

// The same directory with the web page turned on.
void SetupWithWebPage(MaintenanceFixture& run) {
  Setup(run);
  run.dir.Write("MARVOLEN.INI", "[web]\r\nhtml_bulletin = MVWEB.HTM\r\n");
  run.dir.Write("MVWEB.HTM", "the old page\n");
}

RunResult RunWith(const Fault* fault, Snapshot* before = nullptr,
                  void (*setup)(MaintenanceFixture&) = Setup) {
  MaintenanceFixture run;
  setup(run);
  if (before) *before = TakeSnapshot(run.dir.path());
  FaultyFileSystem faulty(MakePosixFileSystem(run.dir.path()));
  if (fault) faulty.Inject(*fault);
  MaintenanceContext context{faulty, run.clock, run.random, run.console};
  int status = RunMaintenance(context, "");
  return {status, run.Console(), faulty.calls(), TakeSnapshot(run.dir.path())};
}

// The game records on disk, by their bytes, with how often each is there.
std::map<std::string, int> Records(const Snapshot& files) {
  std::map<std::string, int> records;
  for (const auto& [name, bytes] : files) {
    if (!IsGameFileName(name)) continue;
    EXPECT_EQ(bytes.size(), kGameRecordSize) << name;
    EXPECT_TRUE(UnpackGameRecord(bytes).ok()) << name;
    ++records[bytes];
  }
  return records;
}

TEST(MaintenanceFileFaults, EveryOperationOfARunFailsInTurnAndNoGameIsLost) {
  Snapshot before;
  RunResult clean = RunWith(nullptr, &before);
  ASSERT_EQ(clean.status, kRunCompleted) << clean.console;
  const std::map<std::string, int> kept = Records(clean.files);  // the two games in play
  const std::map<std::string, int> all = Records(before);
  ASSERT_EQ(kept.size(), 2u);

  int runs = 0;
  ForEachFault(clean.calls, [&](const Fault& fault, const FileCall& call) {
    RunResult faulted = RunWith(&fault);
    ++runs;
    int number = FaultError(fault.kind, call.op, call.name).number;
    // The run stops with the report of that error and still ends with the completion line;
    // only the log line of the completion, the run's very last write, has no one to report to.
    if (&call == &clean.calls.back()) {
      EXPECT_EQ(call.op, FileOp::kAppend);
      EXPECT_EQ(faulted.status, kRunCompleted) << faulted.console;
    } else {
      EXPECT_EQ(faulted.status, kRunStopped) << faulted.console;
      EXPECT_THAT(faulted.console, HasSubstr(ErrorReportHeading(number, 0).substr(0, 17)))
          << faulted.console;
    }
    EXPECT_THAT(faulted.console, HasSubstr(kCompletionLine)) << faulted.console;

    // Every kept game is there exactly once; nothing that was not a game before is one now.
    std::map<std::string, int> records = Records(faulted.files);
    for (const auto& [bytes, count] : kept) EXPECT_EQ(records[bytes], 1) << "game lost";
    for (const auto& [bytes, count] : records) {
      EXPECT_TRUE(all.count(bytes)) << "a record that was never a game";
      EXPECT_EQ(count, 1) << "a game twice";
    }
    // The index is whole entries, and the entries it has follow the files as they are.
    std::string index = Lookup(faulted.files, kIndexFileName);
    EXPECT_EQ(index.size() % kIndexEntrySize, 0u);
    if (index != Lookup(before, kIndexFileName)) {
      for (std::size_t k = 1; k * kIndexEntrySize <= index.size(); ++k) {
        IndexEntry entry = UnpackIndexEntry(EntryBytes(index, k));
        Result<GameRecord> game =
            UnpackGameRecord(Lookup(faulted.files, GameFileName(static_cast<int>(k))));
        if (!game.ok()) {  // a gap between files keeps an empty entry
          EXPECT_EQ(entry.PlayerOne, "**") << "index entry " << k << " names no game file";
          continue;
        }
        EXPECT_EQ(entry.PlayerOne, game->Player1Name) << "index entry " << k;
        EXPECT_EQ(entry.PlayerTwo, game->Player2Name) << "index entry " << k;
      }
    }
    for (const char* name : {"MVBULL.ASC", "MVBULL.ANS"}) {
      std::string bytes = Lookup(faulted.files, name);
      EXPECT_TRUE(bytes == Lookup(before, name) || bytes == Lookup(clean.files, name))
          << name << " neither old nor new";
    }
    for (const auto& [name, bytes] : faulted.files) {
      EXPECT_THAT(name, Not(HasSubstr(".tmp"))) << name << ": a temporary file is left";
    }
  });
  std::printf("maintenance: %d faulted runs over %zu file operations, 0 games lost\n", runs,
              clean.calls.size());
}

// With the web page: every fault after start-up stops the run with its report, but for a fault
// in writing the page, which is logged and skipped; the page is the old one or the new one,
// whole. (A MARVOLEN.INI that cannot be read is logged and leaves every extension off, so that
// run completes without touching the page.)
TEST(MaintenanceFileFaults, TheWebPageIsOldOrNewWhateverFails) {
  Snapshot before;
  RunResult clean = RunWith(nullptr, &before, SetupWithWebPage);
  ASSERT_EQ(clean.status, kRunCompleted) << clean.console;
  const std::string new_page = Lookup(clean.files, "MVWEB.HTM");
  ASSERT_THAT(new_page, HasSubstr("<svg class=\"board\" data-game=\"2\""));
  int runs = 0, skipped = 0;
  ForEachFault(clean.calls, [&](const Fault& fault, const FileCall& call) {
    RunResult faulted = RunWith(&fault, nullptr, SetupWithWebPage);
    ++runs;
    const std::string page = Lookup(faulted.files, "MVWEB.HTM");
    EXPECT_TRUE(page == "the old page\n" || page == new_page) << "the page is neither old nor new";
    if (call.name == "MARVOLEN.INI") {
      EXPECT_EQ(faulted.status, kRunCompleted);
      EXPECT_EQ(page, "the old page\n");
    } else if (faulted.status == kRunCompleted && &call != &clean.calls.back()) {
      // A fault in writing the page: the page is an extension, so it is logged and skipped, and
      // the run goes on to its end.
      ++skipped;
      EXPECT_EQ(page, "the old page\n");
      EXPECT_THAT(Lookup(faulted.files, "MARVOLEN.LOG"),
                  HasSubstr("MVWEB.HTM could not be written"));
    } else if (&call != &clean.calls.back()) {
      EXPECT_EQ(faulted.status, kRunStopped) << faulted.console;
    }
    if (faulted.status == kRunStopped && page == new_page) {
      // Only a step after the page (the index, the log) can have stopped this run.
      EXPECT_THAT(faulted.console, HasSubstr("Updated the HTML Bulletin"));
    }
    for (const auto& [name, bytes] : faulted.files) {
      EXPECT_THAT(name, Not(HasSubstr(".tmp"))) << name << ": a temporary file is left";
    }
  });
  std::printf(
      "maintenance with the web page: %d faulted runs, the page always old or new; %d went on "
      "without the page\n",
      runs, skipped);
}

}  // namespace
}  // namespace marvolen::testing
