// The sysop's commands wait for a held lock as the door waits for a held game, never longer.
#include "maint/console_lock.h"

#include <gtest/gtest.h>

#include "common/error_numbers.h"

namespace marvolen {
namespace {

TEST(RetryWhileHeld, WaitsTheDoorsRetriesForAHeldLockAndNoOtherError) {
  struct Row {
    const char* what;
    int held_tries;  // tries that find the lock held before it is free (-1: never free)
    int other;       // the error of a try once the lock is free; 0 for success
    int calls;
    double seconds;
    int number;
  } rows[] = {
      {"free at once", 0, 0, 1, 0, 0},
      {"freed after two tries", 2, 0, 3, 6, 0},
      {"held for good: 50 tries, 49 pauses, then 70", -1, 0, 50, 147, kPermissionDenied},
      {"any other error is not retried", 0, kFileNotFound, 1, 0, kFileNotFound},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    VirtualClock clock(DateTime{});
    int calls = 0;
    Status status = RetryWhileHeld(clock, [&]() -> Status {
      ++calls;
      if (row.held_tries < 0 || calls <= row.held_tries) return Error{kPermissionDenied, "held"};
      if (row.other != 0) return Error{row.other, "other"};
      return Status::Ok();
    });
    EXPECT_EQ(calls, row.calls);
    EXPECT_DOUBLE_EQ(clock.elapsed(), row.seconds);
    EXPECT_EQ(status.number(), row.number);
  }
}

}  // namespace
}  // namespace marvolen
