#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <random>

#include "common/error_numbers.h"

namespace marvolen {

Error ErrorFromErrno(int errno_value, std::string_view call, std::string_view path) {
  int number = kPathFileAccess;
  switch (errno_value) {
    case ENOENT: number = kFileNotFound; break;
    case EACCES:
    case EPERM:
    case EROFS: number = kPathFileAccess; break;
    case EAGAIN:
    case EBUSY:
    case ETXTBSY: number = kPermissionDenied; break;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: number = kDiskFull; break;
    case EIO: number = kDeviceIoError; break;
    case ENOTDIR: number = kPathNotFound; break;
    case ENAMETOOLONG:
    case EINVAL: number = kBadFileName; break;
    case EEXIST:
    case ENOTEMPTY: number = kFileAlreadyExists; break;
    case EBADF: number = kBadFileMode; break;
    default: number = kPathFileAccess; break;
  }
  if (errno_value == ELOOP) {
    // The files of the game folder are opened without following a symbolic link, so that a
    // link put in their place cannot make the programs write outside the folder.
    return Error{number, std::string(call) + " " + std::string(path) +
                             ": a symbolic link, refused (the game folder's files must be "
                             "plain files)"};
  }
  // A directory opened for writing, or a FIFO or a device with nobody at its other end opened
  // for writing without waiting.
  if (errno_value == EISDIR || errno_value == ENXIO) {
    return Error{number, std::string(call) + " " + std::string(path) +
                             (errno_value == EISDIR ? ": a directory" : ": a FIFO or a device") +
                             ", refused (the programs open plain files only)"};
  }
  return Error{number,
               std::string(call) + " " + std::string(path) + ": " + std::strerror(errno_value)};
}

const char* FileKindText(FileKind kind) {
  switch (kind) {
    case FileKind::kMissing: return "missing";
    case FileKind::kPlain: return "a plain file";
    case FileKind::kLink: return "a symbolic link";
    case FileKind::kDirectory: return "a directory";
    case FileKind::kFifo: return "a FIFO";
    case FileKind::kDevice: return "a device";
    case FileKind::kSocket: return "a socket";
  }
  return "not a plain file";
}

namespace {

FileKind KindOfMode(mode_t mode) {
  if (S_ISREG(mode)) return FileKind::kPlain;
  if (S_ISLNK(mode)) return FileKind::kLink;
  if (S_ISDIR(mode)) return FileKind::kDirectory;
  if (S_ISFIFO(mode)) return FileKind::kFifo;
  if (S_ISSOCK(mode)) return FileKind::kSocket;
  return FileKind::kDevice;
}

// A file that is being created can only be missing because a folder on its path is: that is a
// path not found, never a file not found.
Error ErrorFromCreate(int errno_value, std::string_view call, std::string_view path) {
  Error error = ErrorFromErrno(errno_value, call, path);
  if (errno_value == ENOENT) error.number = kPathNotFound;
  return error;
}

class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  Descriptor(Descriptor&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  Descriptor& operator=(Descriptor&& other) noexcept {
    if (this != &other) {
      if (fd_ >= 0) ::close(fd_);
      fd_ = other.release();
    }
    return *this;
  }
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  int release() {
    int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_;
};

// What an open of `name` gave, unless it is a plain file: a FIFO or a device opened (without
// waiting) in a file's place is refused before anything is read from it or written to it.
Status RefuseUnlessPlain(int fd, std::string_view name) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) return ErrorFromErrno(errno, "fstat", name);
  if (S_ISREG(info.st_mode)) return Status::Ok();
  return Error{kPathFileAccess, "open " + std::string(name) + ": " +
                                    FileKindText(KindOfMode(info.st_mode)) +
                                    ", refused (the programs open plain files only)"};
}

Status WriteAll(int fd, std::string_view bytes, const std::string& path) {
  std::size_t done = 0;
  while (done < bytes.size()) {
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

// One write(2) of all of `bytes` to a file opened with O_APPEND, so that lines that other nodes
// append at the same time never interleave with it; a short write is a full disk.
Status AppendOnce(int fd, std::string_view bytes, const std::string& name) {
  for (;;) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return ErrorFromErrno(errno, "write", name);
    if (static_cast<std::size_t>(n) != bytes.size()) {
      return Error{kDiskFull, "append " + name + ": short write"};
    }
    return Status::Ok();
  }
}

// fdatasync: the file's bytes (and its length) reach the disk; a name of a new file needs the
// directory's own sync.
Status SyncData(int fd, const std::string& path) {
  while (::fdatasync(fd) != 0) {
    if (errno != EINTR) return ErrorFromErrno(errno, "fdatasync", path);
  }
  return Status::Ok();
}

// fsync: the file's bytes and all of its metadata (a directory: the names in it) reach the disk.
Status SyncAll(int fd, const std::string& path) {
  while (::fsync(fd) != 0) {
    if (errno != EINTR) return ErrorFromErrno(errno, "fsync", path);
  }
  return Status::Ok();
}

// Writes to a descriptor in pieces of about kSinkBuffer bytes.
class BufferedFileSink final : public ByteSink {
 public:
  static constexpr std::size_t kSinkBuffer = 64 * 1024;
  BufferedFileSink(int fd, const std::string& path) : fd_(fd), path_(path) {
    buffer_.reserve(kSinkBuffer);
  }
  Status Write(std::string_view bytes) override {
    if (buffer_.size() + bytes.size() > kSinkBuffer) {
      Status flushed = Flush();
      if (!flushed) return flushed;
      if (bytes.size() >= kSinkBuffer) return WriteAll(fd_, bytes, path_);
    }
    buffer_.append(bytes);
    return Status::Ok();
  }
  Status Flush() {
    Status written = WriteAll(fd_, buffer_, path_);
    buffer_.clear();
    return written;
  }

 private:
  int fd_;
  const std::string& path_;
  std::string buffer_;
};

// A replacement's temporary file is "<name>.tmp<PID>.<N>": the writer's process id and its count
// of replacements. The writer of `entry`, when it is such a file of `name`.
std::optional<pid_t> TemporaryWriter(std::string_view entry, std::string_view name) {
  std::string prefix = std::string(name) + ".tmp";
  if (entry.substr(0, prefix.size()) != prefix) return std::nullopt;
  std::string_view rest = entry.substr(prefix.size());
  std::size_t dot = rest.find('.');
  auto digits = [](std::string_view text) {
    return !text.empty() && text.size() <= 10 &&
           text.find_first_not_of("0123456789") == std::string_view::npos;
  };
  if (dot == std::string_view::npos || !digits(rest.substr(0, dot)) ||
      !digits(rest.substr(dot + 1))) {
    return std::nullopt;
  }
  long pid = std::stol(std::string(rest.substr(0, dot)));
  if (pid <= 0 || pid > std::numeric_limits<pid_t>::max()) return std::nullopt;
  return static_cast<pid_t>(pid);
}

bool ProcessExists(pid_t pid) { return pid == ::getpid() || ::kill(pid, 0) == 0 || errno == EPERM; }

// A write lock on the whole of `fd`'s file, owned by its open file description.
bool LockWhole(int fd) {
  struct flock whole {};
  whole.l_type = F_WRLCK;
  whole.l_whence = SEEK_SET;
  return ::fcntl(fd, F_OFD_SETLK, &whole) == 0;
}

class PosixRandomFile final : public RandomFile {
 public:
  PosixRandomFile(Descriptor fd, std::string path) : fd_(std::move(fd)), path_(std::move(path)) {}

  Result<std::string> ReadAt(int64_t offset, std::size_t length) override {
    std::string bytes(length, '\0');
    std::size_t done = 0;
    while (done < length) {
      ssize_t n = ::pread(fd_.get(), bytes.data() + done, length - done,
                          static_cast<off_t>(offset) + static_cast<off_t>(done));
      if (n < 0) {
        if (errno == EINTR) continue;
        return ErrorFromErrno(errno, "read", path_);
      }
      if (n == 0) break;
      done += static_cast<std::size_t>(n);
    }
    bytes.resize(done);
    return bytes;
  }

  Status WriteAt(int64_t offset, std::string_view bytes) override {
    for (;;) {
      ssize_t n = ::pwrite(fd_.get(), bytes.data(), bytes.size(), static_cast<off_t>(offset));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return ErrorFromErrno(errno, "write", path_);
      if (static_cast<std::size_t>(n) != bytes.size()) {
        return Error{kDiskFull, "write " + path_ + ": short write"};
      }
      return Status::Ok();
    }
  }

  Result<int64_t> Size() override {
    struct stat info {};
    if (::fstat(fd_.get(), &info) != 0) return ErrorFromErrno(errno, "fstat", path_);
    return static_cast<int64_t>(info.st_size);
  }

  Status Sync() override { return SyncData(fd_.get(), path_); }

 private:
  Descriptor fd_;
  std::string path_;
};

// A range of the lock file that this process holds, with the descriptor whose open file
// description owns the lock; the descriptor closes (and the lock goes) with the last holder.
struct HeldRange {
  int first;
  int length;  // 0: to the end; -1: a free slot
  LockKind kind;
  int count;
  int fd;
};

bool Contains(const HeldRange& held, int first, int length) {
  if (first < held.first) return false;
  if (held.length == 0) return true;
  if (length == 0) return false;
  return first + length <= held.first + held.length;
}

class PosixLock final : public FileLock {
 public:
  PosixLock(std::vector<HeldRange>* held, std::size_t slot) : held_(held), slot_(slot) {}
  ~PosixLock() override {
    HeldRange& range = (*held_)[slot_];
    if (--range.count == 0) {
      ::close(range.fd);
      range.fd = -1;
      range.length = -1;
    }
  }

 private:
  std::vector<HeldRange>* held_;
  std::size_t slot_;
};

class PosixFileSystem final : public FileSystem {
 public:
  explicit PosixFileSystem(std::string directory) : directory_(std::move(directory)) {}

  std::string Path(const std::string& path) const {
    if (!path.empty() && path[0] == '/') return path;
    if (directory_.empty() || directory_ == ".") return path;
    return directory_ + "/" + path;
  }

  Result<std::string> ReadFile(const std::string& name) override {
    return ReadWhole(name, NoFollow(name));
  }

  Result<std::string> ReadPlacedFile(const std::string& name) override {
    return ReadWhole(name, 0);
  }

  Result<std::string> ReadWhole(const std::string& name, int no_follow) {
    std::string path = Path(name);
    Descriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | no_follow | O_CLOEXEC));
    if (fd.get() < 0) return ErrorFromErrno(errno, "open", name);
    if (Status plain = RefuseUnlessPlain(fd.get(), name); !plain) return plain.error();
    std::string bytes;
    char buffer[65536];
    for (;;) {
      ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
      if (n < 0) {
        if (errno == EINTR) continue;
        return ErrorFromErrno(errno, "read", name);
      }
      if (n == 0) break;
      bytes.append(buffer, static_cast<std::size_t>(n));
    }
    return bytes;
  }

  Status Append(const std::string& name, std::string_view bytes) override {
    std::string path = Path(name);
    Descriptor fd(::open(
        path.c_str(),
        O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_NOCTTY | NoFollow(name) | O_CLOEXEC, 0666));
    if (fd.get() < 0) return ErrorFromErrno(errno, "open", name);
    if (Status plain = RefuseUnlessPlain(fd.get(), name); !plain) return plain;
    return AppendOnce(fd.get(), bytes, name);
  }

  Status AppendDurably(const std::string& name, std::string_view bytes) override {
    // A file made by this append has a new name, which needs the directory's sync as well.
    std::string path = Path(name);
    bool created = false;
    const int flags = O_WRONLY | O_APPEND | O_NONBLOCK | O_NOCTTY | NoFollow(name) | O_CLOEXEC;
    Descriptor fd(::open(path.c_str(), flags));
    if (fd.get() < 0 && errno == ENOENT) {
      fd = Descriptor(::open(path.c_str(), flags | O_CREAT | O_EXCL, 0666));
      created = fd.get() >= 0;
      if (fd.get() < 0 && errno != EEXIST) return ErrorFromCreate(errno, "open", name);
      if (fd.get() < 0) fd = Descriptor(::open(path.c_str(), flags));
    }
    if (fd.get() < 0) return ErrorFromErrno(errno, "open", name);
    if (Status plain = RefuseUnlessPlain(fd.get(), name); !plain) return plain;
    Status appended = AppendOnce(fd.get(), bytes, name);
    if (!appended) return appended;
    Status synced = SyncData(fd.get(), name);
    if (synced && created) synced = SyncDirectory();
    return synced;
  }

  Status ReplaceFile(const std::string& name, std::string_view bytes) override {
    return ReplaceFileFrom(name, [bytes](ByteSink& sink) { return sink.Write(bytes); });
  }

  Status ReplaceFileFrom(const std::string& name,
                         const std::function<Status(ByteSink&)>& produce) override {
    RemoveLeftoverTemporaries(name);
    std::string path = Path(name);
    std::string temp = path + ".tmp" + std::to_string(::getpid()) + "." + std::to_string(++serial_);
    Descriptor fd(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (fd.get() < 0) return ErrorFromCreate(errno, "open", name);
    // Held while the file is written, so no other writer takes it for a killed one's leftover
    // (even one that cannot see this process, in another process namespace).
    LockWhole(fd.get());
    BufferedFileSink sink(fd.get(), name);
    Status written = produce(sink);
    if (written) written = sink.Flush();
    if (written) written = SyncAll(fd.get(), name);
    if (written && ::rename(temp.c_str(), path.c_str()) != 0) {
      written = ErrorFromErrno(errno, "rename", name);
    }
    if (!written) {
      ::unlink(temp.c_str());
      return written;
    }
    // Until the directory is synced a power cut can bring back the old name.
    return SyncDirectory();
  }

  void AllowLinks(const std::vector<std::string>& names) override { linked_ = names; }

  // O_NOFOLLOW, unless links were allowed for `name`.
  int NoFollow(const std::string& name) const {
    for (const std::string& allowed : linked_) {
      if (allowed == name) return 0;
    }
    return O_NOFOLLOW;
  }

  int RemoveLeftoverTemporaries(const std::string& name) override {
    std::string path = Path(name);
    std::size_t slash = path.rfind('/');
    std::string folder = slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
    std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    return RemoveLeftovers(
        folder, [&base](std::string_view entry) { return TemporaryWriter(entry, base); });
  }

  int RemoveAllLeftoverTemporaries() override {
    return RemoveLeftovers(directory_.empty() ? "." : directory_, [](std::string_view entry) {
      const std::size_t tmp = entry.rfind(".tmp");
      if (tmp == std::string_view::npos || tmp == 0) return std::optional<pid_t>();
      return TemporaryWriter(entry, entry.substr(0, tmp));
    });
  }

  // Removes the files of `folder` that `writer_of` names a writer for, when that writer has
  // ended and nobody holds the file.
  static int RemoveLeftovers(
      const std::string& folder,
      const std::function<std::optional<pid_t>(std::string_view)>& writer_of) {
    DIR* listing = ::opendir(folder.c_str());
    if (listing == nullptr) return 0;
    int removed = 0;
    while (const dirent* entry = ::readdir(listing)) {
      std::optional<pid_t> writer = writer_of(entry->d_name);
      if (!writer || ProcessExists(*writer)) continue;
      // Only a plain file that nobody holds: a writer that is still at work keeps its lock.
      Descriptor fd(
          ::openat(::dirfd(listing), entry->d_name, O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
      struct stat info {};
      if (fd.get() < 0 || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode) ||
          !LockWhole(fd.get())) {
        continue;
      }
      if (::unlinkat(::dirfd(listing), entry->d_name, 0) == 0) ++removed;
    }
    ::closedir(listing);
    return removed;
  }

  Result<std::unique_ptr<RandomFile>> Open(const std::string& name, OpenMode mode) override {
    std::string path = Path(name);
    int flags = NoFollow(name) | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    switch (mode) {
      case OpenMode::kRead: flags |= O_RDONLY; break;
      case OpenMode::kReadWrite: flags |= O_RDWR; break;
      case OpenMode::kCreate: flags |= O_RDWR | O_CREAT; break;
    }
    Descriptor fd(::open(path.c_str(), flags, 0666));
    if (fd.get() < 0) {
      if (mode == OpenMode::kCreate) return ErrorFromCreate(errno, "open", name);
      return ErrorFromErrno(errno, "open", name);
    }
    if (Status plain = RefuseUnlessPlain(fd.get(), name); !plain) return plain.error();
    return std::unique_ptr<RandomFile>(new PosixRandomFile(std::move(fd), name));
  }

  Status Remove(const std::string& name) override {
    if (::unlink(Path(name).c_str()) != 0) return ErrorFromErrno(errno, "unlink", name);
    return Status::Ok();
  }

  Status RenameNoReplace(const std::string& from, const std::string& to) override {
    // One step where the file system has it: a process killed during the rename leaves the game
    // under exactly one of its two names, never under both.
    if (::renameat2(AT_FDCWD, Path(from).c_str(), AT_FDCWD, Path(to).c_str(), RENAME_NOREPLACE) ==
        0) {
      return Status::Ok();
    }
    if (errno != EINVAL && errno != ENOSYS) {
      return ErrorFromErrno(errno, "rename", from + " to " + to);
    }
    // Elsewhere link(2), which fails with EEXIST on an existing target, so the rename never
    // overwrites.
    if (::link(Path(from).c_str(), Path(to).c_str()) != 0) {
      return ErrorFromErrno(errno, "rename", from + " to " + to);
    }
    if (::unlink(Path(from).c_str()) != 0) return ErrorFromErrno(errno, "unlink", from);
    return Status::Ok();
  }

  bool Exists(const std::string& name) override {
    struct stat info {};
    return ::stat(Path(name).c_str(), &info) == 0;
  }

  FileKind KindOf(const std::string& name) override {
    struct stat info {};
    if (::lstat(Path(name).c_str(), &info) != 0) return FileKind::kMissing;
    return KindOfMode(info.st_mode);
  }

  Status SyncDirectory() override {
    const std::string directory = directory_.empty() ? "." : directory_;
    Descriptor fd(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() < 0) return ErrorFromErrno(errno, "open", directory);
    return SyncAll(fd.get(), directory);
  }

  Result<std::vector<std::string>> ListNames() override {
    const std::string directory = directory_.empty() ? "." : directory_;
    DIR* listing = ::opendir(directory.c_str());
    if (listing == nullptr) return ErrorFromErrno(errno, "opendir", directory);
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(listing)) {
      const std::string name = entry->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(listing);
    return names;
  }

  Status MakeDirectory(const std::string& name) override {
    if (::mkdir(Path(name).c_str(), 0770) == 0) return SyncDirectory();
    if (errno != EEXIST) return ErrorFromErrno(errno, "mkdir", name);
    struct stat info {};
    if (::lstat(Path(name).c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
      return Error{kPathFileAccess, "mkdir " + name + ": a file of that name is in the way"};
    }
    return Status::Ok();
  }

  std::string CanonicalPath(const std::string& name) override {
    char resolved[PATH_MAX];
    if (::realpath(Path(name).c_str(), resolved) == nullptr) return "";
    return resolved;
  }

  Result<std::unique_ptr<FileLock>> TryLock(int first, int length, LockKind kind) override {
    for (std::size_t i = 0; i < held_.size(); ++i) {
      HeldRange& range = held_[i];
      if (range.length < 0 || !Contains(range, first, length)) continue;
      if (range.kind == LockKind::kExclusive || kind == LockKind::kShared) {
        ++range.count;
        return std::unique_ptr<FileLock>(new PosixLock(&held_, i));
      }
    }
    std::string path = Path(kLockFileName);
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
      // A conflicting lock is EAGAIN, or EACCES on some systems: either way another process
      // holds it, which is 70 and retried, unlike an EACCES from open.
      int error = errno == EACCES ? EAGAIN : errno;
      return ErrorFromErrno(error, "lock",
                            std::string(kLockFileName) + " byte " + std::to_string(first));
    }
    std::size_t slot = held_.size();
    for (std::size_t i = 0; i < held_.size(); ++i) {
      if (held_[i].length < 0) {
        slot = i;
        break;
      }
    }
    if (slot == held_.size()) held_.push_back({});
    held_[slot] = HeldRange{first, length, kind, 1, fd.release()};
    return std::unique_ptr<FileLock>(new PosixLock(&held_, slot));
  }

 private:
  std::string directory_;
  std::vector<HeldRange> held_;      // locks of this process, for nested grants
  std::vector<std::string> linked_;  // names that may be symbolic links (AllowLinks)
  unsigned serial_ = 0;
};

}  // namespace

int FileSystem::RemoveLeftoverTemporaries(const std::string&) { return 0; }
Result<std::string> FileSystem::ReadPlacedFile(const std::string& path) { return ReadFile(path); }
FileKind FileSystem::KindOf(const std::string& path) {
  return Exists(path) ? FileKind::kPlain : FileKind::kMissing;
}
int FileSystem::RemoveAllLeftoverTemporaries() { return 0; }
void FileSystem::AllowLinks(const std::vector<std::string>&) {}

Status FileSystem::ReplaceFileFrom(const std::string& path,
                                   const std::function<Status(ByteSink&)>& produce) {
  std::string bytes;
  StringSink sink(bytes);
  Status produced = produce(sink);
  if (!produced) return produced;
  return ReplaceFile(path, bytes);
}

std::string FileSystem::CanonicalPath(const std::string&) { return ""; }
Result<std::vector<std::string>> FileSystem::ListNames() { return std::vector<std::string>{}; }
Status FileSystem::MakeDirectory(const std::string& name) {
  return Error{kPathFileAccess, "mkdir " + name + ": not on this file system"};
}

std::string LockFileProblem(FileSystem& files) {
  Result<std::unique_ptr<RandomFile>> lock = files.Open(kLockFileName, OpenMode::kCreate);
  if (lock) return "";
  const std::string& detail = lock.error().detail;
  std::size_t reason = detail.rfind(": ");
  std::string folder = files.CanonicalPath(".");
  return std::string("cannot write ") + kLockFileName + " in " +
         (folder.empty() ? std::string("the game folder") : folder) + ": " +
         (reason == std::string::npos ? detail : detail.substr(reason + 2)) +
         " (the user the BBS runs doors as must be able to write there)";
}

std::unique_ptr<FileSystem> MakePosixFileSystem(std::string directory) {
  return std::make_unique<PosixFileSystem>(std::move(directory));
}

}  // namespace marvolen
