#include "platform/held_locks.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/posix_descriptor.h"

namespace marvolen {
namespace {

bool Contains(const HeldLocks::Range& held, int first, int length) {
  if (first < held.first) return false;
  if (held.length == 0) return true;
  if (length == 0) return false;
  return first + length <= held.first + held.length;
}

class PosixLock final : public FileLock {
 public:
  PosixLock(std::vector<HeldLocks::Range>* held, std::size_t slot) : held_(held), slot_(slot) {}
  ~PosixLock() override {
    HeldLocks::Range& range = (*held_)[slot_];
    if (--range.count == 0) {
      ::close(range.fd);
      range.fd = -1;
      range.length = -1;
    }
  }

 private:
  std::vector<HeldLocks::Range>* held_;
  std::size_t slot_;
};

}  // namespace

Result<std::unique_ptr<FileLock>> HeldLocks::TryLock(const std::string& path, int first, int length,
                                                     LockKind kind) {
  if (std::unique_ptr<FileLock> again = GrantAgain(first, length, kind)) return again;
  Descriptor fd(::open(path.c_str(),
                       O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666));
  if (fd.get() < 0) return ErrorFromErrno(errno, "open", kLockFileName);
  if (Status plain = RefuseUnlessPlain(fd.get(), kLockFileName); !plain) return plain.error();
  struct flock request {};
  request.l_type = kind == LockKind::kExclusive ? F_WRLCK : F_RDLCK;
  request.l_whence = SEEK_SET;
  request.l_start = first;
  request.l_len = length;
  if (::fcntl(fd.get(), F_OFD_SETLK, &request) != 0) {
    // A conflicting lock is EAGAIN, or EACCES on some systems: either way another process holds
    // it, which is 70 and retried, unlike an EACCES from open.
    int error = errno == EACCES ? EAGAIN : errno;
    return ErrorFromErrno(error, "lock",
                          std::string(kLockFileName) + " byte " + std::to_string(first));
  }
  return Keep(Range{first, length, kind, 1, fd.release()});
}

// A further FileLock of a range held already that covers this one at least as strongly; none
// when there is no such range.
std::unique_ptr<FileLock> HeldLocks::GrantAgain(int first, int length, LockKind kind) {
  for (std::size_t i = 0; i < held_.size(); ++i) {
    Range& range = held_[i];
    if (range.length < 0 || !Contains(range, first, length)) continue;
    if (range.kind == LockKind::kExclusive || kind == LockKind::kShared) {
      ++range.count;
      return std::make_unique<PosixLock>(&held_, i);
    }
  }
  return nullptr;
}

// Keeps a range newly locked in the first free slot, and its first FileLock.
std::unique_ptr<FileLock> HeldLocks::Keep(const Range& range) {
  std::size_t slot = held_.size();
  for (std::size_t i = 0; i < held_.size(); ++i) {
    if (held_[i].length < 0) {
      slot = i;
      break;
    }
  }
  if (slot == held_.size()) held_.push_back({});
  held_[slot] = range;
  return std::make_unique<PosixLock>(&held_, slot);
}

}  // namespace marvolen
