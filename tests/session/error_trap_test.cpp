/*
 * Drives the error trap with bodies that return a chosen Status, and with real door commands, to
 * pin down when a conflict is retried, handed back or reported. The fixture's state holds the
 * retry fields: RetryError names the number worth retrying and RetryCount carries on from one wait
 * to the next within a call. A retry pauses the door, which moves the test clock on, so no test
 * really waits. When the trap gives up it ends the call, and f.Run hands the exit status back to
 * the test.
 */
#include "session/error_trap.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>

#include "common/error_numbers.h"
#include "door/leaving.h"
#include "lobby/begin_game.h"
#include "lobby/join_game.h"
#include "lobby/view_game.h"
#include "platform/files.h"
#include "play/make_move.h"
#include "tests/support/lobby_files.h"
#include "tests/support/session_fixture.h"

using ::testing::HasSubstr;

namespace marvolen {
namespace {

using testing::SessionFixture;

// The conflict the bodies below return. Its number is the one the tests put into RetryError, so
// whether it is retried depends on the state and not on this value.
Status Held() { return Error{kPermissionDenied, "lock MARVOLEN.LCK byte 3"}; }

// Each pause lasts 3 seconds, so the tries fall at 0, 3, 6, 9 and 12 seconds. The one at 9 is
// still refused and the one at 12 passes: five tries, four pauses, 12 seconds waited for a lock
// held for 10. The screen stays empty, since a wait that ends well is not reported.
TEST(ErrorTrap, AGameHeldForTenSecondsOpensOnTheFifthTry) {
  SessionFixture f;
  f.state.RetryError = kPermissionDenied;
  int tries = 0;
  Status status = f.trap.Run(kSectionMakeMove, [&]() -> Status {
    ++tries;
    return f.clock.elapsed() >= 10 ? Status::Ok() : Held();
  });
  EXPECT_TRUE(status.ok());
  EXPECT_EQ(tries, 5);
  EXPECT_EQ(f.door.Count(EventKind::kPause), 4u);
  EXPECT_EQ(f.door.PausedSeconds(), 12);
  EXPECT_EQ(f.state.RetryCount, 4);
  EXPECT_EQ(f.door.Screen(), "");
}

// The limit is 50 retries. Starting from 45, five more pauses bring the count to 50, and the
// conflict after them is the 51st. Run then reports it and ends the call, leaving RetryError armed
// but RetryCount at -1.
TEST(ErrorTrap, TheFiftyFirstConflictOfACallEndsIt) {
  SessionFixture f;
  f.state.RetryError = kPermissionDenied;
  f.state.RetryCount = 45;  // retries earlier in the call count too
  int status = f.Run([&] { f.trap.Run(kSectionJoin, Held); });
  EXPECT_EQ(status, kExitFatal);
  EXPECT_EQ(f.door.Count(EventKind::kPause), 5u);
  EXPECT_EQ(f.door.Screen(),
            "Permission denied.\n"
            "Please notify SysOp: Program failure in Main Module of Marvolen.\n"
            "Error # 70 in line 7.\n");
  EXPECT_EQ(f.state.RetryError, kPermissionDenied);
  EXPECT_EQ(f.state.RetryCount, -1);
}

// RunGameOpen differs from Run once the retries are used up: it returns the conflict, so the
// command can tell the caller that the game is taken. From 49 there is room for one pause.
TEST(ErrorTrap, AGameOpenGetsTheConflictBackWhenRetriesRunOut) {
  SessionFixture f;
  f.state.RetryError = kPermissionDenied;
  f.state.RetryCount = 49;
  Status status = f.trap.RunGameOpen(kSectionMakeMove, Held);
  EXPECT_EQ(status.number(), kPermissionDenied);
  EXPECT_EQ(f.door.Count(EventKind::kPause), 1u);
  EXPECT_EQ(f.door.Screen(), "");
}

// RetryError is left as the fixture made it. Without it being set to the conflict's number, Run
// does not wait even once.
TEST(ErrorTrap, AConflictBeforeAnyGameOpenIsReportedAtOnce) {
  SessionFixture f;
  int status = f.Run([&] { f.trap.Run(kSectionBegin, Held); });
  EXPECT_EQ(status, kExitFatal);
  EXPECT_EQ(f.door.Count(EventKind::kPause), 0u);
  EXPECT_THAT(f.door.Screen(), HasSubstr("Error # 70 in line 5."));
}

TEST(ErrorTrap, APermissionTheSystemRefusesIsNotRetriedAndIsLogged) {
  // A folder first used as root: the door's user may not open the game for writing. Waiting
  // for another node could not help, so the report comes at once, and the log says why.
  for (int refusal : {EACCES, EPERM, EROFS}) {
    SCOPED_TRACE(refusal);
    SessionFixture f;
    f.state.RetryError = kPermissionDenied;  // armed, as before every game open
    // These errno values become number 75, which does not match the armed 70. That mismatch is
    // what keeps RunGameOpen from waiting or handing the error back.
    Status refused = ErrorFromErrno(refusal, "open", "MARVOLEN.003");
    int status = f.Run([&] { f.trap.RunGameOpen(kSectionMakeMove, [&] { return refused; }); });
    EXPECT_EQ(status, kExitFatal);
    EXPECT_EQ(f.door.Count(EventKind::kPause), 0u);
    EXPECT_EQ(f.door.Screen(),
              "Path/File access error.\n"
              "Please notify SysOp: Program failure in Main Module of Marvolen.\n"
              "Error # 75 in line 4.\n");
    EXPECT_EQ(f.dir.Read("MARVOLEN.LOG"),
              "Node 1: Error # 75 in line 4 (make a move): Path/File access error. open "
              "MARVOLEN.003: " +
                  std::string(std::strerror(refusal)) + "\r\n");
  }
}

// While another node holds what a command waits for, each retry adds one dot to the command's
// progress line, so the caller sees that the door is waiting, not stuck.
TEST(ErrorTrap, EachRetryAddsADotToTheProgressLine) {
  struct Row {
    const char* command;
    int held_byte;  // of MARVOLEN.LCK: game N, or 0 for the index
    std::vector<std::string> script;
    std::function<void(DoorContext&)> run;
    const char* shown;  // the progress line after three retries, and what follows it
  };
  // M shows three dots for three retries. The other lines show four, because they already end in
  // one dot before the first wait. A held game ends in a polite refusal, a held index in the fatal
  // report.
  const Row rows[] = {
      {"M",
       1,
       {"1", ""},
       [](DoorContext& c) { MakeMoveCommand(c); },
       "Loading Game information ...\nSorry, somebody is already in that game."},
      {"V",
       1,
       {"1", ""},
       [](DoorContext& c) { ViewGameCommand(c); },
       "Loading Game information ....\nSorry, somebody is already in that game."},
      {"J",
       2,
       {"y", ""},
       [](DoorContext& c) { JoinGameCommand(c); },
       "Loading Game information ....\nSorry, somebody is already in that game."},
      {"B",
       0,
       {""},
       [](DoorContext& c) { BeginGameCommand(c); },
       "Saving your game information ....Permission denied.\n"},
      {"Q",
       0,
       {},
       [](DoorContext& c) { QuitCommand(c); },
       "Please wait while I update the scoreboard ....Permission denied.\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.command);
    SessionFixture f;
    testing::WriteIndex(f.dir,
                        {testing::Entry("JOHN DOE", "JANE ROE", "PL1"), testing::Waiting("ALPHA")});
    testing::WriteGame(f.dir, 1, testing::GameInPlay("JOHN DOE", "JANE ROE"));
    testing::WriteGame(f.dir, 2, testing::NewGame("ALPHA"));
    ASSERT_TRUE(LoadGameIndex(*f.files, f.context.table).ok());  // as the menu left it
    // A second file system on the same folder plays the other node. Its lock result stays in scope
    // until the end of the iteration, past the command under test.
    std::unique_ptr<FileSystem> other = MakePosixFileSystem(f.dir.path());
    auto held = other->TryLock(row.held_byte, 1, LockKind::kExclusive);
    ASSERT_TRUE(held.ok());
    // 47 + 3 = 50, the limit, so each row pauses three times before its command gives up.
    f.state.RetryCount = 47;  // three retries left in this call
    for (const std::string& entry : row.script) f.door.Type(entry);
    f.Run([&] { row.run(f.context); });
    EXPECT_EQ(f.door.Count(EventKind::kPause), 3u);
    EXPECT_THAT(f.door.Screen(), HasSubstr(row.shown)) << f.door.Screen();
  }
}

// A missing file is an ordinary answer for a section to handle: Run returns the status and raises
// NotFoundFlag instead of ending the call.
TEST(ErrorTrap, MissingFilesSetTheFlagAndGoOn) {
  SessionFixture f;
  Status status = f.trap.Run(kSectionHelp, [] { return Status(Error{kFileNotFound, "x"}); });
  EXPECT_EQ(status.number(), kFileNotFound);
  EXPECT_EQ(f.trap.NotFoundFlag, 1);
  EXPECT_EQ(f.door.Screen(), "");
}

TEST(ErrorTrap, ReportTexts) {
  struct Case {
    int number;
    const char* first_line;
  } cases[] = {
      {kDiskFull, "Disk is full!"},
      {kInputPastEnd, "Input past end of file."},
      {kBadFileName, "Bad file name specified."},
      {kPathFileAccess, "Path/File access error."},
      {kPathNotFound, "Path not found."},
      {kBadRecordNumber, "Bad record number."},
      {kDeviceIoError, "Comm Port I/O Error."},
      {kBadFileMode, "Bad file mode or file not open."},
      {99, "Unknown error."},
  };
  // The section picks the line number in the report, here 9 for kSectionQuit, while the error
  // number picks the first line. A number without a text of its own, such as 99, gets the general
  // one.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    SessionFixture f;
    int status = f.Run([&] {
      f.trap.Run(kSectionQuit, [&] { return Status(Error{c.number, ""}); });
    });
    EXPECT_EQ(status, kExitFatal);
    EXPECT_EQ(f.door.Screen(), std::string(c.first_line) +
                                   "\nPlease notify SysOp: Program failure in Main Module of "
                                   "Marvolen.\nError # " +
                                   std::to_string(c.number) + " in line 9.\n");
  }
}

// With LibraryActive at 0 the same three lines go to the console stream, and the door's screen
// must stay untouched.
TEST(ErrorTrap, BeforeTheLibraryIsActiveTheReportGoesToTheConsole) {
  SessionFixture f;
  f.state.LibraryActive = 0;
  int status = f.Run([&] { f.trap.Report(kInputPastEnd, kSectionStartup); });
  EXPECT_EQ(status, kExitFatal);
  EXPECT_EQ(f.console.str(),
            "Input past end of file.\n"
            "Please notify SysOp: Program failure in Main Module of Marvolen.\n"
            "Error # 62 in line 1.\n");
  EXPECT_EQ(f.door.Screen(), "");
}

}  // namespace
}  // namespace marvolen
