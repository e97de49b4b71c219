#pragma once
// A FileSystem that fails chosen operations, for tests of the error paths: it passes every call to
// the file system it wraps and records it, except the calls a Fault picks, which fail with a
// device error (57), a full disk (61), or a short write (part of the bytes reach the file, then
// 61). Syncs are calls of their own (a failed fdatasync is a device error). A fault picks calls by
// kind and file name (a glob) and starts at the ordinal-th such call; it fails that call only, or
// that one and every one after it.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/files.h"

namespace marvolen::testing {

enum class FileOp {
  kReadFile,
  kAppend,
  kAppendDurably,
  kReplaceFile,
  kOpen,
  kReadAt,
  kWriteAt,
  kSize,
  kSync,  // RandomFile::Sync
  kRemove,
  kRename,
  kLock,
  kSyncDirectory,
};

enum class FaultKind {
  kIoError,     // EIO: error 57, nothing written
  kDiskFull,    // ENOSPC: error 61, nothing written
  kShortWrite,  // writes and appends: the first half of the bytes lands, then error 61
};

struct Fault {
  FileOp op;
  std::string name = "*";  // a glob over the file name (for locks: MARVOLEN.LCK)
  int ordinal = 1;         // the first matching call that fails, from 1
  FaultKind kind = FaultKind::kIoError;
  bool from_then_on = false;
};

struct FileCall {
  FileOp op;
  std::string name;
};

const char* FileOpName(FileOp op);
std::string FaultKindName(FaultKind kind);

class FaultyFileSystem final : public FileSystem {
 public:
  explicit FaultyFileSystem(std::unique_ptr<FileSystem> inner);
  ~FaultyFileSystem() override;

  void Inject(Fault fault);
  void Clear();
  // Every call so far, in order (failed ones included); the faults injected so far that fired.
  const std::vector<FileCall>& calls() const { return calls_; }
  int failures() const { return failures_; }

  Result<std::string> ReadFile(const std::string& path) override;
  Status Append(const std::string& path, std::string_view bytes) override;
  Status AppendDurably(const std::string& path, std::string_view bytes) override;
  Status ReplaceFile(const std::string& path, std::string_view bytes) override;
  Result<std::unique_ptr<RandomFile>> Open(const std::string& path, OpenMode mode) override;
  Status Remove(const std::string& path) override;
  Status RenameNoReplace(const std::string& from, const std::string& to) override;
  bool Exists(const std::string& path) override;
  Status SyncDirectory() override;
  Result<std::unique_ptr<FileLock>> TryLock(int first, int length, LockKind kind) override;

  // For the open files: records the call and says which fault, if any, it meets.
  std::optional<FaultKind> Check(FileOp op, const std::string& name);

 private:
  std::unique_ptr<FileSystem> inner_;
  std::optional<Fault> fault_;
  int matched_ = 0;
  int failures_ = 0;
  std::vector<FileCall> calls_;
};

// The error a fault reports for a call on `name`.
Error FaultError(FaultKind kind, FileOp op, const std::string& name);

}  // namespace marvolen::testing
