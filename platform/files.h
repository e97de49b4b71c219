#pragma once
// Files with DOS share semantics and the system's error numbers, over POSIX.
//
// Share modes come from open-file-description locks (F_OFD_SETLK) on one lock file,
// MARVOLEN.LCK, that is never renamed, truncated, read or written: byte N stands for game N and
// byte 0 for the index (and, with every byte, for the maintenance run). A refused lock is error
// 70, as a DOS open of a file held deny-all was. Locks vanish when the process dies. A lock that
// this process already holds (the same range or a larger one, at least as strong) is granted
// again at once, so a command that holds the index lock can call the index writer, which takes it.
//
// The files of the game folder are opened without following a symbolic link (O_NOFOLLOW): a
// link in place of a game file, the index, the lock file, the log, the scoreboard, a side file,
// MARVOLEN.INI or the help text is refused as error 75, with a detail that says so, and nothing
// is read, written or created where it points, unless the program was told to allow links for
// that name (AllowLinks: the log and the scoreboard, when the sysop says so in MARVOLEN.INI).
// Whole replacements rename over the link itself. Only ReadPlacedFile follows links (the
// configuration, whose path the sysop may give).
//
// Every file is opened without waiting (O_NONBLOCK), never as a controlling terminal, and
// refused as error 75 unless it is a plain file: a FIFO in a file's place would hold the open
// (or the read) for ever, a device such as /dev/zero would never end, and a directory is no file.
//
// Shared files are never opened with truncation. Appends are one write(2) each on an O_APPEND
// descriptor; whole-file replacements go to a temporary file in the same directory that is synced
// and renamed into place, and the directory is synced after the rename. Every descriptor is
// close-on-exec. Relative paths are taken from the file system's directory.
//
// Durability (what survives a power cut, not only a killed process) is asked for explicitly:
// RandomFile::Sync, AppendDurably and SyncDirectory; docs/reliability.md says which writes use
// them. A file system that wraps another one must pass these three on.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/error_numbers.h"
#include "common/file_names.h"
#include "common/result.h"

namespace marvolen {

// The bytes of MARVOLEN.LCK: byte 0 stands for the index, byte N for game N; from
// kNodeLockBase on, byte kNodeLockBase + N for node N, held by the door on that node for its
// whole call. kAllLockBytes, from byte 0, are every byte of the index and the games (what mvkill
// holds for its run), and none of the nodes', so a door waiting at its menu never stops a run.
inline constexpr int kIndexLockByte = 0;
inline constexpr int kNodeLockBase = 1000;
inline constexpr int kAllLockBytes = kNodeLockBase;

enum class LockKind { kShared, kExclusive };

enum class FileKind { kMissing, kPlain, kLink, kDirectory, kFifo, kDevice, kSocket };
// "a FIFO", "a symbolic link", ... for log lines.
const char* FileKindText(FileKind kind);

// A held lock; released when destroyed.
class FileLock {
 public:
  virtual ~FileLock() = default;
};

// An open file for record reads and writes.
class RandomFile {
 public:
  virtual ~RandomFile() = default;
  // Up to `length` bytes from `offset`; fewer at the end of the file.
  virtual Result<std::string> ReadAt(int64_t offset, std::size_t length) = 0;
  // All of `bytes` at `offset` in one pwrite; a short write is reported as an error.
  virtual Status WriteAt(int64_t offset, std::string_view bytes) = 0;
  virtual Result<int64_t> Size() = 0;
  // Makes the bytes written so far durable (fdatasync): they survive a power cut. A new file's
  // name needs FileSystem::SyncDirectory as well.
  virtual Status Sync() = 0;
};

// Where a writer puts the bytes of a file it produces piece by piece.
class ByteSink {
 public:
  virtual ~ByteSink() = default;
  virtual Status Write(std::string_view bytes) = 0;
};

// A sink that keeps everything in a string.
class StringSink final : public ByteSink {
 public:
  explicit StringSink(std::string& out) : out_(out) {}
  Status Write(std::string_view bytes) override {
    out_.append(bytes);
    return Status::Ok();
  }

 private:
  std::string& out_;
};

enum class OpenMode {
  kRead,       // must exist
  kReadWrite,  // must exist
  kCreate,     // read and write; created if missing, never truncated
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // The whole file. Missing: 53. A link (unless allowed) or anything but a plain file: 75.
  virtual Result<std::string> ReadFile(const std::string& path) = 0;
  // As ReadFile, following symbolic links: for a path the sysop names (the configuration). Still
  // only a plain file. This default is ReadFile.
  virtual Result<std::string> ReadPlacedFile(const std::string& path);
  // Appends `bytes` (normally one line with its CR LF) with one write; creates the file.
  virtual Status Append(const std::string& path, std::string_view bytes) = 0;
  // As Append, and durable when it returns: the file's data is synced, and the directory too
  // when the append created the file.
  virtual Status AppendDurably(const std::string& path, std::string_view bytes) = 0;
  // Replaces the whole file: temporary file in the same directory, fsync, rename, fsync of the
  // directory; durable when it returns.
  virtual Status ReplaceFile(const std::string& path, std::string_view bytes) = 0;
  // Replaces the whole file with what `produce` writes to the sink it is given, with the same
  // guarantee as ReplaceFile: readers see the old file or the whole new one. A failure of
  // `produce` (or of a write) leaves the old file. The real file system writes the pieces to
  // the temporary file as they come, so a file of any size takes a fixed amount of memory; this
  // default collects them and calls ReplaceFile.
  virtual Status ReplaceFileFrom(const std::string& path,
                                 const std::function<Status(ByteSink&)>& produce);
  // The files of the game folder named here may be symbolic links from now on (the sysop's
  // choice, made once at start-up); every other one is still opened without following a link.
  // This default ignores it.
  virtual void AllowLinks(const std::vector<std::string>& names);
  // Removes what killed writers left of their replacements of `path`: the temporary files
  // "<path>.tmp<PID>.<N>" of processes that no longer exist, and never one that its writer still
  // holds (a writer locks its temporary file while it writes). Returns how many were removed.
  // ReplaceFile and ReplaceFileFrom do this themselves before they write; mvkill does it for
  // every file it replaces. This default removes nothing.
  virtual int RemoveLeftoverTemporaries(const std::string& path);
  // As RemoveLeftoverTemporaries, for the temporary files of every name in the file system's own
  // directory: for folders whose files a killed writer never writes again under the same name
  // (the league's kept packets), and for mvkill's sweep of the game folder. This default removes
  // nothing.
  virtual int RemoveAllLeftoverTemporaries();
  virtual Result<std::unique_ptr<RandomFile>> Open(const std::string& path, OpenMode mode) = 0;
  virtual Status Remove(const std::string& path) = 0;
  // Renames `from` to `to`; refuses (error 58) when `to` exists, never overwriting it.
  virtual Status RenameNoReplace(const std::string& from, const std::string& to) = 0;
  virtual bool Exists(const std::string& path) = 0;
  // What `path` is, a link not followed; opens nothing. For a folder that others fill (the league
  // inbound), where what is no plain file is set aside without being opened. This default: a
  // plain file when it exists.
  virtual FileKind KindOf(const std::string& path);
  // Makes the directory's names durable (fsync of the directory): every file created, renamed or
  // removed in it so far survives a power cut under the name it has now.
  virtual Status SyncDirectory() = 0;
  // Locks `length` bytes from `first` of MARVOLEN.LCK (length 0: to the end, i.e. every byte).
  // Held by another process: 70.
  virtual Result<std::unique_ptr<FileLock>> TryLock(int first, int length, LockKind kind) = 0;
  // The absolute path, symbolic links resolved, of the existing file or folder `path` ("." is
  // the folder relative paths are taken from); empty when it cannot be resolved. For messages
  // that name a folder, and for telling two folders apart.
  virtual std::string CanonicalPath(const std::string& path);
  // The names in the file system's own directory (without "." and ".."), in no set order. For
  // the league inbound, which binkd fills with names of its own. This default lists nothing.
  virtual Result<std::vector<std::string>> ListNames();
  // Creates the directory `name` (rwx for owner and group); one that exists already is success.
  // This default refuses (75).
  virtual Status MakeDirectory(const std::string& name);
};

// The real file system, rooted at `directory` for relative paths ("." for the working directory).
std::unique_ptr<FileSystem> MakePosixFileSystem(std::string directory = ".");

// The error number for an errno value of a failed call on `path`. A permission the system
// refuses (EACCES, EPERM, EROFS) is 75, path/file access error: retrying cannot help. Only a lock
// that another process holds is 70 (TryLock).
Error ErrorFromErrno(int errno_value, std::string_view call, std::string_view path);

// Both programs must be able to write MARVOLEN.LCK in the game folder: without it no game can be
// played, begun or joined, and a refused open would only look like a busy game after 150 seconds
// of retries (or, for mvkill, like an unknown error with nothing logged). Empty when it can be
// opened for writing (it is created when missing); otherwise the line that says so: "cannot write
// MARVOLEN.LCK in FOLDER: REASON (the user the BBS runs doors as must be able to write there)".
std::string LockFileProblem(FileSystem& files);

}  // namespace marvolen
