#pragma once
// What the real file system (platform/files.cpp) does on one open descriptor: the owner that
// closes it, whole writes and appends, the two syncs, the whole-file lock of a temporary file, and
// the refusal of what is no plain file. Internal to platform/; the rest of the code sees files
// only through FileSystem.
#include <sys/types.h>

#include <string>
#include <string_view>

#include "common/result.h"
#include "platform/files.h"

namespace marvolen {

// Owns one descriptor and closes it when destroyed.
class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  Descriptor(Descriptor&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  Descriptor& operator=(Descriptor&& other) noexcept;
  ~Descriptor();
  int get() const { return fd_; }
  int release() {
    int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_;
};

// The kind of file a stat mode shows.
FileKind KindOfMode(mode_t mode);

// As ErrorFromErrno, for a call that creates `path`: a file that is being created can only be
// missing because a folder on its path is, so ENOENT is a path not found (76), never 53.
Error ErrorFromCreate(int errno_value, std::string_view call, std::string_view path);

// What an open of `name` gave, unless it is a plain file: a FIFO or a device opened (without
// waiting) in a file's place is refused (75) before anything is read from it or written to it.
Status RefuseUnlessPlain(int fd, std::string_view name);

// All of `bytes`, in as many write(2) calls as it takes.
Status WriteAll(int fd, std::string_view bytes, const std::string& path);

// One write(2) of all of `bytes` to a file opened with O_APPEND, so that lines that other nodes
// append at the same time never interleave with it; a short write is a full disk.
Status AppendOnce(int fd, std::string_view bytes, const std::string& name);

// fdatasync: the file's bytes (and its length) reach the disk; a name of a new file needs the
// directory's own sync.
Status SyncData(int fd, const std::string& path);

// fsync: the file's bytes and all of its metadata (a directory: the names in it) reach the disk.
Status SyncAll(int fd, const std::string& path);

// A write lock on the whole of `fd`'s file, owned by its open file description; false when
// another description holds one.
bool LockWhole(int fd);

}  // namespace marvolen
