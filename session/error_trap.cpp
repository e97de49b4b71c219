/*
 * Runs steps that may fail and decides from the error number whether to return, wait and repeat,
 * or end the call. Run, RunGameOpen and RunWithProgress differ only in the arguments they give
 * RunSteps. An error that RunSteps neither returns nor retries goes to Report, which logs it,
 * shows three lines and leaves by throwing DoorExit.
 */
#include "session/error_trap.h"

#include <string>

#include "common/error_numbers.h"
#include "common/fields.h"

namespace marvolen {

std::string_view SectionName(int section) {
  switch (section) {
    case kSectionStartup: return "start-up";
    case kSectionMenu: return "menu";
    case kSectionHelp: return "help";
    case kSectionMakeMove: return "make a move";
    case kSectionBegin: return "begin a game";
    case kSectionView: return "view a game";
    case kSectionJoin: return "join a game";
    case kSectionList: return "list the games";
    case kSectionQuit: return "quit";
    case kSectionStatus: return "game status";
    case kSectionGoodbye: return "goodbye";
    case kSectionPage: return "page the sysop";
    case kSectionLiveGame: return "live game";
    default: return "door";
  }
}

Status ErrorTrap::Run(int section, const std::function<Status()>& step) {
  return RunSteps(section, step, false, {});
}

Status ErrorTrap::RunGameOpen(int section, const std::function<Status()>& step) {
  return RunSteps(section, step, true, {});
}

Status ErrorTrap::RunWithProgress(int section, const std::function<Status()>& step,
                                  bool busy_returns, const std::function<void()>& before_retry) {
  return RunSteps(section, step, busy_returns, before_retry);
}

// Only a lock wait goes round the loop, so a step must be repeatable from its start. RetryCount
// carries over between calls: if it already stands at 20 of the 50 retries, 30 are left here.
Status ErrorTrap::RunSteps(int section, const std::function<Status()>& step, bool busy_returns,
                           const std::function<void()>& before_retry) {
  for (;;) {
    Status status = step();
    if (status.ok()) return status;
    int number = status.number();
    if (number == kFileNotFound) {
      NotFoundFlag = 1;
      return status;
    }
    if (number == kDamagedFile) return status;
    if (number == kDeviceIoError && state_.RetryError == kDeviceIoError && state_.RetryCount < 10) {
      ++state_.RetryCount;
      // This disarms both retry cases: a second 57, or a held lock, goes to Report until
      // RetryError is set again.
      state_.RetryError = 1;
      return status;
    }
    if ((number == kPermissionDenied || number == kBadRecordNumber) &&
        state_.RetryError == kPermissionDenied) {
      if (state_.RetryCount < kLockRetryLimit && door_ != nullptr) {
        ++state_.RetryCount;
        if (before_retry) before_retry();
        door_->Pause(kLockRetryPause);
        continue;
      }
      // Reached when the retries are used up or no library is attached to pause with. A 63 goes on
      // to Report even when `busy_returns` is set.
      if (busy_returns && number == kPermissionDenied) return status;
    }
    Report(number, section, status.error().detail);
  }
}

void ErrorTrap::ShowReportLine(std::string_view text) {
  if (state_.LibraryActive == 1 && door_ != nullptr) {
    door_->ShowLine(text);
  } else {
    console_ << text << "\n";
    console_.flush();
    state_.OutText.clear();
  }
}

void ErrorTrap::Report(int number, int section, std::string_view detail) {
  if (log_) {
    std::string line = "Error # " + std::to_string(number) + " in line " + std::to_string(section) +
                       " (" + std::string(SectionName(section)) +
                       "): " + std::string(ErrorMessage(number));
    if (!detail.empty()) line += " " + PrintableText(detail);
    log_(line);
  }
  ShowReportLine(ErrorMessage(number));
  ShowReportLine("Please notify SysOp: Program failure in Main Module of " + state_.ProductName +
                 ".");
  ShowReportLine("Error # " + std::to_string(number) + " in line " + std::to_string(section) + ".");
  state_.RetryError = number;
  state_.RetryCount = -1;
  // A start-up error's detail for the sysop, on the console after the three lines: ExitDoor
  // delivers them first, where the caller's line is this same terminal.
  auto detail_line = [&] {
    if (section != kSectionStartup || detail.empty()) return;
    console_ << "marvo34: " << PrintableText(detail) << "\n";
    console_.flush();
  };
  if (state_.LibraryActive == 1 && door_ != nullptr) {
    try {
      door_->ExitDoor();
    } catch (const DoorExit&) {
      // ExitDoor can leave by exception, so the detail has to be printed here, before the same
      // exit is passed on.
      detail_line();
      throw;
    }
  }
  detail_line();
  throw DoorExit{kExitFatal};
}

}  // namespace marvolen
