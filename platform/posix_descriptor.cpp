/*
 * Owns raw descriptors and wraps the system calls made on them, reporting failures as Error
 * values, except for the lock, which gives a plain yes or no. Writes and syncs interrupted by a
 * signal are started again. The two write functions part ways on a short write: one carries on,
 * the other fails.
 */
#include "platform/posix_descriptor.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "common/error_numbers.h"

namespace marvolen {

Descriptor& Descriptor::operator=(Descriptor&& other) noexcept {
  // Without this test, a self-assignment would close the descriptor and then keep its number.
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.release();
  }
  return *this;
}

Descriptor::~Descriptor() {
  if (fd_ >= 0) ::close(fd_);
}

FileKind KindOfMode(mode_t mode) {
  if (S_ISREG(mode)) return FileKind::kPlain;
  if (S_ISLNK(mode)) return FileKind::kLink;
  if (S_ISDIR(mode)) return FileKind::kDirectory;
  if (S_ISFIFO(mode)) return FileKind::kFifo;
  if (S_ISSOCK(mode)) return FileKind::kSocket;
  return FileKind::kDevice;
}

Error ErrorFromCreate(int errno_value, std::string_view call, std::string_view path) {
  Error error = ErrorFromErrno(errno_value, call, path);
  // When creating, ENOENT means that a folder on the way is missing, not the file itself.
  if (errno_value == ENOENT) error.number = kPathNotFound;
  return error;
}

Status RefuseUnlessPlain(int fd, std::string_view name) {
  struct stat info {};
  // Asks the open descriptor, not the path, so the answer holds for the very file that was opened.
  if (::fstat(fd, &info) != 0) return ErrorFromErrno(errno, "fstat", name);
  if (S_ISREG(info.st_mode)) return Status::Ok();
  return Error{kPathFileAccess, "open " + std::string(name) + ": " +
                                    FileKindText(KindOfMode(info.st_mode)) +
                                    ", refused (the programs open plain files only)"};
}

Status WriteAll(int fd, std::string_view bytes, const std::string& path) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    // If 6 of 10 bytes go out, the next call starts at byte 6 with 4 left.
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return ErrorFromErrno(errno, "write", path);
    }
    if (n == 0) return Error{kDiskFull, "write " + path + ": no progress"};
    done += static_cast<std::size_t>(n);
  }
  return Status::Ok();
}

Status AppendOnce(int fd, std::string_view bytes, const std::string& name) {
  for (;;) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return ErrorFromErrno(errno, "write", name);
    // The rest is not sent in a second write, as another appender's bytes could land in between;
    // what was written stays in the file.
    if (static_cast<std::size_t>(n) != bytes.size()) {
      return Error{kDiskFull, "append " + name + ": short write"};
    }
    return Status::Ok();
  }
}

Status SyncData(int fd, const std::string& path) {
  while (::fdatasync(fd) != 0) {
    if (errno != EINTR) return ErrorFromErrno(errno, "fdatasync", path);
  }
  return Status::Ok();
}

Status SyncAll(int fd, const std::string& path) {
  while (::fsync(fd) != 0) {
    if (errno != EINTR) return ErrorFromErrno(errno, "fsync", path);
  }
  return Status::Ok();
}

bool LockWhole(int fd) {
  struct flock whole {};
  whole.l_type = F_WRLCK;
  whole.l_whence = SEEK_SET;
  // Start and length are left at zero, which covers the file to its end however far it grows.
  // F_OFD_SETLK does not wait, and fd must be open for writing.
  return ::fcntl(fd, F_OFD_SETLK, &whole) == 0;
}

}  // namespace marvolen
