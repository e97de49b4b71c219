/*
 * Repeats a step while its lock is held; the first run counts as a try, so pauses number one fewer
 * than tries.
 */
#include "maint/console_lock.h"

#include "common/error_numbers.h"
#include "common/lock_retries.h"

namespace marvolen {

Status RetryWhileHeld(Clock& clock, const std::function<Status()>& step) {
  Status status = step();
  for (int tries = 1; !status && status.number() == kPermissionDenied && tries < kLockRetryLimit;
       ++tries) {
    clock.Sleep(kLockRetryPause);
    status = step();
  }
  return status;
}

}  // namespace marvolen
