#pragma once
// How long a program waits for a game or the index held by another one: the door's error trap
// retries a held file every kLockRetryPause seconds, at most kLockRetryLimit times in one call,
// and mvkill's sysop commands wait no longer than that in one command.

namespace marvolen {

inline constexpr int kLockRetryLimit = 50;
inline constexpr double kLockRetryPause = 3.0;

}  // namespace marvolen
