// Every file operation of the door's save, begin, join and bulletin paths fails in turn, with a
// device error, a full disk and a short write, once and from then on. The call ends with the
// error report for that number (or goes on where the door's handling absorbs the error), and no
// game file, index entry or bulletin is left half-written.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "common/error_numbers.h"
#include "tests/stress/door_paths.h"
#include "tests/stress/faults_files.h"
#include "tests/support/faulty_files.h"
#include "tests/support/session_fixture.h"

using ::testing::HasSubstr;

namespace marvolen::testing {
namespace {

// The real file system of a temporary directory behind the fault-injecting one.
struct FaultyFiles {
  TempDir dir;
  FaultyFileSystem* faulty = new FaultyFileSystem(MakePosixFileSystem(dir.path()));
  std::unique_ptr<FileSystem> files{faulty};
};

// A session as SessionFixture sets one up, over the fault-injecting file system, with both
// bulletins written.
struct FaultySession : FaultyFiles, DoorSession {
  FaultySession() : DoorSession(*files) { UseBulletins(*this); }
};

const std::vector<std::string> kWholeFiles = {"MVBULL.ASC", "MVBULL.ANS", "MARVOLEN.SCR"};

struct Outcome {
  int status;
  std::string screen;
  std::vector<FileCall> calls;
  int failures;
};

Outcome RunPath(const DoorPath& path, const Fault* fault, Snapshot* before, Snapshot* after,
                std::string* directory = nullptr, std::unique_ptr<FaultySession>* keep = nullptr) {
  auto session = std::make_unique<FaultySession>();
  path.setup(session->dir);
  WriteOldBulletins(session->dir);
  if (before) *before = TakeSnapshot(session->dir.path());
  if (fault) session->faulty->Inject(*fault);
  session->context.section = path.section;  // as the menu's dispatch sets it
  int status = -1;
  try {
    path.run(*session);
  } catch (const DoorExit& exit) {
    status = exit.status;
  }
  if (after) *after = TakeSnapshot(session->dir.path());
  Outcome outcome{status, session->door.Screen(), session->faulty->calls(),
                  session->faulty->failures()};
  if (directory) *directory = session->dir.path();
  if (keep) *keep = std::move(session);
  return outcome;
}

std::string Report(int number, int section) {
  std::string message = number == kDeviceIoError ? "Comm Port I/O Error." : "Disk is full!";
  return message + "\nPlease notify SysOp: Program failure in Main Module of Marvolen.\nError # " +
         std::to_string(number) + " in line " + std::to_string(section) + ".\n";
}

TEST(DoorFileFaults, EveryOperationOfEachPathFailsInTurnAndNothingIsHalfWritten) {
  int runs = 0, reports = 0;
  for (const DoorPath& path : DoorPaths()) {
    const std::string name = path.name;
    if (name != "save" && name != "begin" && name != "join" && name != "bulletins") continue;
    SCOPED_TRACE(path.name);
    Snapshot before, after;
    Outcome clean = RunPath(path, nullptr, &before, &after);
    ASSERT_EQ(clean.status, -1) << clean.screen;
    ASSERT_FALSE(clean.calls.empty());
    ForEachFault(clean.calls, [&](const Fault& fault, const FileCall& call) {
      std::unique_ptr<FaultySession> kept;
      std::string directory;
      Outcome outcome = RunPath(path, &fault, nullptr, nullptr, &directory, &kept);
      ++runs;
      ASSERT_GT(outcome.failures, 0);
      int number = FaultError(fault.kind, call.op, call.name).number;
      // A refused write is reported with its number in the command's section; the call ends.
      ASSERT_EQ(outcome.status, kExitFatal) << outcome.screen;
      ++reports;
      EXPECT_EQ(outcome.screen.substr(
                    outcome.screen.size() -
                    std::min(outcome.screen.size(), Report(number, path.section).size())),
                Report(number, path.section))
          << outcome.screen;
      ExpectNothingHalfWritten(directory, before, after, kWholeFiles);
    });
  }
  std::printf("door paths: %d faulted runs, %d ended with the error report, 0 files half-written\n",
              runs, reports);
}

// The web page: a fault while its games are read only costs that game its board (the page is
// still written, whole); a fault in writing the page keeps the old one, logged, and the call goes
// on; a fault in the bulletins before it ends the call with the report and keeps the old page.
// Either way nothing is half-written.
TEST(DoorFileFaults, TheWebPageIsOldOrWholeWhateverFails) {
  const DoorPath* web = nullptr;
  const std::vector<DoorPath> paths = DoorPaths();
  for (const DoorPath& path : paths) {
    if (std::string(path.name) == "web page") web = &path;
  }
  ASSERT_NE(web, nullptr);
  Snapshot before, after;
  Outcome clean = RunPath(*web, nullptr, &before, &after);
  ASSERT_EQ(clean.status, -1) << clean.screen;
  ASSERT_THAT(Lookup(after, kWebPageName), HasSubstr("data-mark=\"C1\""));
  int runs = 0, absorbed = 0, skipped = 0;
  ForEachFault(clean.calls, [&](const Fault& fault, const FileCall& call) {
    std::unique_ptr<FaultySession> kept;
    std::string directory;
    Outcome outcome = RunPath(*web, &fault, nullptr, nullptr, &directory, &kept);
    ++runs;
    ASSERT_GT(outcome.failures, 0);
    ExpectNothingHalfWritten(directory, before, after, kWholeFiles);
    const std::string page = kept->dir.Read(kWebPageName);
    const bool game_read = call.name.rfind("MARVOLEN.00", 0) == 0;  // a game file or its history
    if (game_read) {
      EXPECT_EQ(outcome.status, -1) << outcome.screen;
    }
    if (outcome.status == -1 && page == "the old page\n") {
      // The page could not be written: logged and skipped, and the call went on.
      ++skipped;
      EXPECT_FALSE(game_read);
      EXPECT_THAT(kept->dir.Read("MARVOLEN.LOG"),
                  HasSubstr(std::string(kWebPageName) + " could not be written"));
    } else if (outcome.status == -1) {
      ++absorbed;
      EXPECT_EQ(page.rfind("<!DOCTYPE html>", 0), 0u);
      EXPECT_EQ(page.substr(page.size() - 8), "</html>\n");
    } else {
      EXPECT_EQ(outcome.status, kExitFatal);
      const int number = FaultError(fault.kind, call.op, call.name).number;
      EXPECT_THAT(outcome.screen, HasSubstr(Report(number, web->section))) << outcome.screen;
      EXPECT_EQ(page, "the old page\n");
    }
  });
  std::printf(
      "web page: %d faulted runs, %d went on and wrote a whole page, %d went on without it (the "
      "old "
      "page kept), the rest ended with the report\n",
      runs, absorbed, skipped);
}

}  // namespace
}  // namespace marvolen::testing
