/*
 * Repeats a step until its status can be handed back or the call has to end. The retry state is
 * shared through SessionState: a lock error is retried only when RetryError already holds
 * kPermissionDenied, and RetryCount carries over between calls.
 */
#include "doorlib/error_trap.h"

#include <string>

#include "common/error_numbers.h"

namespace marvolen {

Status ErrorTrap::Run(int section, const std::function<Status()>& step) {
  return RunSteps(section, step, false);
}

Status ErrorTrap::RunGameOpen(int section, const std::function<Status()>& step) {
  return RunSteps(section, step, true);
}

Status ErrorTrap::RunSteps(int section, const std::function<Status()>& step, bool busy_returns) {
  for (;;) {
    Status status = step();
    if (status.ok()) return status;
    int number = status.number();
    if (number == kFileNotFound) {
      NotFoundFlag = 1;
      return status;
    }
    if (number == kDamagedFile) return status;
    // Handed back rather than repeated here, though it uses the same RetryCount as the lock
    // retries.
    if (number == kDeviceIoError && state_.RetryError == kDeviceIoError && state_.RetryCount < 10) {
      ++state_.RetryCount;
      state_.RetryError = 1;
      return status;
    }
    if ((number == kPermissionDenied || number == kBadRecordNumber) &&
        state_.RetryError == kPermissionDenied) {
      if (state_.RetryCount < kLockRetryLimit && door_ != nullptr) {
        ++state_.RetryCount;
        door_->Pause(kLockRetryPause);
        continue;
      }
      // Retries are used up or there is no door to pause on; a bad record number is reported even
      // for a game open.
      if (busy_returns && number == kPermissionDenied) return status;
    }
    // Report leaves by throwing, so only the continue above goes round again.
    Report(number, section);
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

void ErrorTrap::Report(int number, int section) {
  ShowReportLine(ErrorMessage(number));
  ShowReportLine("Please notify SysOp: Program failure in Main Module of " + state_.ProductName +
                 ".");
  ShowReportLine("Error # " + std::to_string(number) + " in line " + std::to_string(section) + ".");
  state_.RetryError = number;
  // Must be set before ExitDoor, which takes its exit status from it.
  state_.RetryCount = -1;
  if (state_.LibraryActive == 1 && door_ != nullptr) door_->ExitDoor();
  throw DoorExit{kExitFatal};
}

}  // namespace marvolen
