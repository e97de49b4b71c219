/*
 * Reaches the game folder through POSIX calls: whole reads, appends, replacement through a
 * temporary, random access, renames and record locks. A relative name goes through Path, which
 * puts the directory in front, while error texts keep the name the caller gave. Reads, appends and
 * Open turn a failed call into the program's error numbers and check the opened descriptor with
 * RefuseUnlessPlain before use. Durable changes follow a fixed order, contents synced first and
 * the directory after. The FileSystem defaults near the end serve implementations that lack links,
 * temporaries or directories.
 */
#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "common/error_numbers.h"
#include "platform/held_locks.h"
#include "platform/leftover_temporaries.h"
#include "platform/posix_descriptor.h"

namespace marvolen {

// An errno without a case keeps kPathFileAccess; ELOOP, EISDIR and ENXIO are among these and
// differ only in their text. The text ends in ": " and the reason, as in "open F: No such file or
// directory" with kFileNotFound for ENOENT, and LockFileProblem cuts it at that mark.
Error ErrorFromErrno(int errno_value, std::string_view call, std::string_view path) {
  int number = kPathFileAccess;
  switch (errno_value) {
    case ENOENT: number = kFileNotFound; break;
    case EACCES:
    case EPERM:
    case EROFS: number = kPathFileAccess; break;
    // Conditions that may pass, such as a busy file, get kPermissionDenied, while a real lack of
    // rights (EACCES above) is kPathFileAccess. A caller that tells the two apart must go by this
    // table and not by the names.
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
  // Reached only by a value without a case above. The switch has no default, so a compiler can
  // warn when a new kind is left out.
  return "not a plain file";
}

namespace {

// Writes to a descriptor in pieces of about kSinkBuffer bytes.
class BufferedFileSink final : public ByteSink {
 public:
  static constexpr std::size_t kSinkBuffer = 64 * 1024;
  BufferedFileSink(int fd, const std::string& path) : fd_(fd), path_(path) {
    buffer_.reserve(kSinkBuffer);
  }
  // Flushing before a large piece goes straight to the descriptor keeps the bytes in order. With
  // 60000 bytes held, a piece of 10000 makes 70000, more than 65536, so the 60000 are written and
  // the 10000 held. Nothing flushes at destruction, so the owner must call Flush after the last
  // Write.
  Status Write(std::string_view bytes) override {
    if (buffer_.size() + bytes.size() > kSinkBuffer) {
      Status flushed = Flush();
      if (!flushed) return flushed;
      if (bytes.size() >= kSinkBuffer) return WriteAll(fd_, bytes, path_);
    }
    buffer_.append(bytes);
    return Status::Ok();
  }
  // The buffer is emptied after a failed write too, so a second Flush does not repeat the lost
  // bytes. The first failed status has to end the whole output.
  Status Flush() {
    Status written = WriteAll(fd_, buffer_, path_);
    buffer_.clear();
    return written;
  }

 private:
  // Borrowed: the sink does not close it, and the Descriptor in ReplaceFileFrom outlives the sink.
  int fd_;
  // A reference, so the string given to the constructor must live as long as the sink.
  const std::string& path_;
  std::string buffer_;
};

// Owns its descriptor. Reads and writes carry their own offset (pread, pwrite), so no call depends
// on a file position left by another.
class PosixRandomFile final : public RandomFile {
 public:
  PosixRandomFile(Descriptor fd, std::string path) : fd_(std::move(fd)), path_(std::move(path)) {}

  // The end of the file is no error: the result is just shorter, and the caller must check its
  // size. For 128 bytes at offset 100 of a 150-byte file, the first pread gives 50, the next gives
  // 0, and the string is cut from 128 to 50.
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

  // Only an interrupted call is repeated. Unlike ReadAt, a short count is not continued but
  // reported as kDiskFull, and the part that was written stays in the file.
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

// Keeps the directory as text, not as an open descriptor: each call builds its path anew, so a
// relative directory depends on the process's working directory at that moment.
class PosixFileSystem final : public FileSystem {
 public:
  explicit PosixFileSystem(std::string directory) : directory_(std::move(directory)) {}

  // An absolute path is left alone; otherwise directory "GAME" and name "A.DAT" give "GAME/A.DAT".
  // An empty directory or "." adds nothing.
  std::string Path(const std::string& path) const {
    if (!path.empty() && path[0] == '/') return path;
    if (directory_.empty() || directory_ == ".") return path;
    return directory_ + "/" + path;
  }

  Result<std::string> ReadFile(const std::string& name) override {
    return ReadWhole(name, NoFollow(name));
  }

  // Passing 0 lets the open follow a symbolic link; what it leads to must still pass the
  // plain-file check in ReadWhole.
  Result<std::string> ReadPlacedFile(const std::string& name) override {
    return ReadWhole(name, 0);
  }

  Result<std::string> ReadWhole(const std::string& name, int no_follow) {
    std::string path = Path(name);
    // O_NONBLOCK keeps the open from waiting on a FIFO with no writer, and O_NOCTTY keeps a
    // terminal from becoming the controlling one, so control gets to the check below. O_NOFOLLOW
    // concerns the last part of the path only.
    Descriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | no_follow | O_CLOEXEC));
    if (fd.get() < 0) return ErrorFromErrno(errno, "open", name);
    // Checks the open descriptor instead of the path, so the file examined is the very one read,
    // even if the name is given to another file meanwhile.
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

  // Makes the file when it is missing. O_APPEND puts the bytes at the end as it stands at the
  // write, so another process's earlier append is not overwritten. Nothing is synced here;
  // AppendDurably is for bytes that must survive a power cut.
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
    // O_EXCL tells whether this call made the file. If another process makes it between the first
    // two opens, the second fails with EEXIST, the third opens that file, and created stays false.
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

  // Readers find either the old contents or the complete new ones under the name, since rename
  // swaps them in one step. A symbolic link standing at the name is itself replaced, not followed.
  Status ReplaceFileFrom(const std::string& name,
                         const std::function<Status(ByteSink&)>& produce) override {
    RemoveLeftoverTemporaries(name);
    std::string path = Path(name);
    // The growing serial gives each replacement by this object a number of its own, and O_EXCL
    // below makes the open fail rather than reuse an existing file.
    std::string temp = TemporaryPathFor(path, ++serial_);
    Descriptor fd(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (fd.get() < 0) return ErrorFromCreate(errno, "open", name);
    // Held while the file is written, so no other writer takes it for a killed one's leftover
    // (even one that cannot see this process, in another process namespace).
    LockWhole(fd.get());
    BufferedFileSink sink(fd.get(), name);
    Status written = produce(sink);
    if (written) written = sink.Flush();
    // The sync must come before the rename; otherwise a power cut could leave the name on a file
    // whose contents never reached the disk.
    if (written) written = SyncAll(fd.get(), name);
    if (written && ::rename(temp.c_str(), path.c_str()) != 0) {
      written = ErrorFromErrno(errno, "rename", name);
    }
    // Up to here a failure leaves the old file untouched. A failure of the directory sync below is
    // different: an error is returned although the new contents already stand under the name.
    if (!written) {
      ::unlink(temp.c_str());
      return written;
    }
    // Until the directory is synced a power cut can bring back the old name.
    return SyncDirectory();
  }

  // Replaces the earlier list instead of adding to it. NoFollow compares names exactly as given,
  // so "A.DAT" does not cover "./A.DAT".
  void AllowLinks(const std::vector<std::string>& names) override { linked_ = names; }

  // O_NOFOLLOW, unless links were allowed for `name`.
  int NoFollow(const std::string& name) const {
    for (const std::string& allowed : linked_) {
      if (allowed == name) return 0;
    }
    return O_NOFOLLOW;
  }

  int RemoveLeftoverTemporaries(const std::string& name) override {
    return RemoveLeftoversOf(Path(name));
  }

  int RemoveAllLeftoverTemporaries() override {
    return RemoveLeftoversIn(directory_.empty() ? "." : directory_);
  }

  Result<std::unique_ptr<RandomFile>> Open(const std::string& name, OpenMode mode) override {
    std::string path = Path(name);
    int flags = NoFollow(name) | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    switch (mode) {
      case OpenMode::kRead: flags |= O_RDONLY; break;
      case OpenMode::kReadWrite: flags |= O_RDWR; break;
      // There is no O_TRUNC, so an existing file keeps its contents; the other two modes fail when
      // the file is missing.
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
    // EINVAL is the answer of a file system without RENAME_NOREPLACE, ENOSYS that of a kernel
    // without the call. Any other error, EEXIST for a taken target included, is final.
    if (errno != EINVAL && errno != ENOSYS) {
      return ErrorFromErrno(errno, "rename", from + " to " + to);
    }
    // Elsewhere link(2), which fails with EEXIST on an existing target, so the rename never
    // overwrites.
    if (::link(Path(from).c_str(), Path(to).c_str()) != 0) {
      return ErrorFromErrno(errno, "rename", from + " to " + to);
    }
    // Until this unlink both names lead to the same file. If it fails, the new name exists
    // already, although an error is returned.
    if (::unlink(Path(from).c_str()) != 0) return ErrorFromErrno(errno, "unlink", from);
    return Status::Ok();
  }

  // Follows links, so a link to nothing does not exist here, while KindOf reports it as kLink.
  bool Exists(const std::string& name) override {
    struct stat info {};
    return ::stat(Path(name).c_str(), &info) == 0;
  }

  FileKind KindOf(const std::string& name) override {
    struct stat info {};
    if (::lstat(Path(name).c_str(), &info) != 0) return FileKind::kMissing;
    return KindOfMode(info.st_mode);
  }

  // Makes new and renamed entries of the game directory durable; syncing a file alone does not
  // promise that its name survives a power cut.
  Status SyncDirectory() override {
    const std::string directory = directory_.empty() ? "." : directory_;
    Descriptor fd(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() < 0) return ErrorFromErrno(errno, "open", directory);
    return SyncAll(fd.get(), directory);
  }

  // Names come in the order the system lists them, unsorted, with subdirectories and dot files
  // among them.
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
    // A directory that is already there counts as success. lstat does not follow links, so a link
    // to a directory is reported as in the way.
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
    return held_.TryLock(Path(kLockFileName), first, length, kind);
  }

 private:
  std::string directory_;
  HeldLocks held_;                   // locks of this process, for nested grants
  std::vector<std::string> linked_;  // names that may be symbolic links (AllowLinks)
  unsigned serial_ = 0;
};

}  // namespace

int FileSystem::RemoveLeftoverTemporaries(const std::string&) { return 0; }
Result<std::string> FileSystem::ReadPlacedFile(const std::string& path) { return ReadFile(path); }
// Without a way to tell kinds apart, whatever exists counts as a plain file.
FileKind FileSystem::KindOf(const std::string& path) {
  return Exists(path) ? FileKind::kPlain : FileKind::kMissing;
}
int FileSystem::RemoveAllLeftoverTemporaries() { return 0; }
void FileSystem::AllowLinks(const std::vector<std::string>&) {}

// Collects the whole output in memory and calls ReplaceFile only when produce succeeded, so a
// failed producer leaves the target alone.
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

// Tests by really opening the lock file, which creates it when missing; an empty string means no
// problem. From a detail like "open F: Permission denied" only "Permission denied" is kept, the
// part after the last ": ".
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
