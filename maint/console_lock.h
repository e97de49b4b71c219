#pragma once
// The sysop's commands of mvkill (--end, --rename) take the locks of MARVOLEN.LCK that the door
// and the daily run take, and wait for a held one exactly as the door waits for a held game: up
// to kLockRetryLimit tries, kLockRetryPause seconds apart (common/lock_retries.h), then the game
// or the folder is reported busy. Never longer: a caller may stay in a game for an hour.
#include <functional>

#include "common/result.h"
#include "platform/clock.h"

namespace marvolen {

// Runs `step` until it succeeds, fails with anything but a held lock (error 70), or has been
// tried kLockRetryLimit times, pausing on `clock` between tries; returns its last status.
Status RetryWhileHeld(Clock& clock, const std::function<Status()>& step);

}  // namespace marvolen
