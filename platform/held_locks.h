#pragma once
// The ranges of MARVOLEN.LCK that this process holds (see platform/files.h for what its bytes
// stand for). Each range is an open-file-description lock (F_OFD_SETLK) on a descriptor of its
// own, so it is released by closing that descriptor and by nothing else. A range that this
// process holds already, or a larger one at least as strong, is granted again at once and counted;
// the descriptor closes with the last FileLock of its range. Internal to platform/.
#include <memory>
#include <string>
#include <vector>

#include "common/result.h"
#include "platform/files.h"

namespace marvolen {

class HeldLocks {
 public:
  HeldLocks() = default;
  // The locks it grants point into it.
  HeldLocks(const HeldLocks&) = delete;
  HeldLocks& operator=(const HeldLocks&) = delete;

  // Locks `length` bytes from `first` (0: to the end) of the lock file at `path`, creating it.
  // Held by another process: 70.
  Result<std::unique_ptr<FileLock>> TryLock(const std::string& path, int first, int length,
                                            LockKind kind);

  // A range held, with the descriptor whose open file description owns its lock.
  struct Range {
    int first;
    int length;  // 0: to the end; -1: a free slot
    LockKind kind;
    int count;
    int fd;
  };

 private:
  std::unique_ptr<FileLock> GrantAgain(int first, int length, LockKind kind);
  std::unique_ptr<FileLock> Keep(const Range& range);

  std::vector<Range> held_;
};

}  // namespace marvolen
