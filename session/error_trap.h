#pragma once
// The door's error trap: one object owned by the top level, armed before DoorInit.
//
// Operations that may fail run through it as a step returning a Status:
//   53 (file not found)          NotFoundFlag = 1; the step's Status is returned; nothing shown
//   57 with RetryError 57 and RetryCount below 10
//                                RetryCount + 1, RetryError = 1; returned to go on
//   63, 70 with RetryError 70 and RetryCount below 50
//                                RetryCount + 1, Pause 3 seconds, the step runs again
//   kDamagedFile                 returned: the command says so itself
//   anything else                the three-line report and one line in the activity log, then
//                                ExitDoor (does not return)
// The door sets RetryError to 70 before every open of a game file and before the index is taken,
// and never resets it; RetryCount is never reset, so all retries of one call share the limit.
#include <functional>
#include <ostream>
#include <string>
#include <string_view>

#include "common/lock_retries.h"
#include "common/result.h"
#include "doorlib/door_library.h"

namespace marvolen {

// Program sections for the "Error #" line of the report, one per command.
enum Section : int {
  kSectionStartup = 1,
  kSectionMenu = 2,
  kSectionHelp = 3,
  kSectionMakeMove = 4,
  kSectionBegin = 5,
  kSectionView = 6,
  kSectionJoin = 7,
  kSectionList = 8,
  kSectionQuit = 9,
  kSectionStatus = 10,
  kSectionGoodbye = 11,
  kSectionPage = 12,
  kSectionLiveGame = 13,
};

// The name of a section for the log ("start-up", "make a move", ...).
std::string_view SectionName(int section);

class ErrorTrap {
 public:
  // `console` is the local console (standard error) used before the library is active.
  ErrorTrap(SessionState& state, std::ostream& console) : state_(state), console_(console) {}

  // The library that reports once LibraryActive is 1 and that ExitDoor goes through.
  void Attach(DoorLibrary& door) { door_ = &door; }
  // Where the report's log line goes: `append` adds one whole line (without its end) to the
  // activity log. It must not run through the trap (the log may be what failed); a line it
  // cannot write is lost.
  void AttachLog(std::function<void(const std::string&)> append) { log_ = std::move(append); }

  int NotFoundFlag = 0;

  // Runs `step` under the trap; see the table above.
  Status Run(int section, const std::function<Status()>& step);
  // As Run, for opening a game: when the retries for a held game are used up, the 70 is returned
  // (the command tells the caller the game is busy) instead of ending the call.
  Status RunGameOpen(int section, const std::function<Status()>& step);
  // As Run or RunGameOpen, with `before_retry` called before each pause of a retry (the
  // commands show one more progress dot, so a caller sees that the door waits).
  Status RunWithProgress(int section, const std::function<Status()>& step, bool busy_returns,
                         const std::function<void()>& before_retry);

  // The three-line report for error `number` in `section`, then ExitDoor. The log gets one line
  // with the number, its message, the section and `detail` (what failed and why, e.g. "open
  // MARVOLEN.003: Permission denied"); a report during start-up also puts `detail` on the local
  // console, for the sysop who tries the door by hand.
  [[noreturn]] void Report(int number, int section, std::string_view detail = {});

 private:
  Status RunSteps(int section, const std::function<Status()>& step, bool busy_returns,
                  const std::function<void()>& before_retry);
  void ShowReportLine(std::string_view text);

  SessionState& state_;
  std::ostream& console_;
  DoorLibrary* door_ = nullptr;
  std::function<void(const std::string&)> log_;
};

}  // namespace marvolen
