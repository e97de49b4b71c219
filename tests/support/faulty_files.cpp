/*
 * Wraps another file system and makes chosen calls on it fail. Operations on the file system and
 * on the files it opens first ask one shared check, which logs the call and decides whether the
 * armed fault strikes. If it does not, the call goes on to the inner object; if it does, the
 * caller gets an error, and a short write may first put down half its bytes. At most one fault is
 * armed at a time.
 */
#include "tests/support/faulty_files.h"

#include <fnmatch.h>

#include <cerrno>

#include "common/error_numbers.h"

namespace marvolen::testing {

const char* FileOpName(FileOp op) {
  switch (op) {
    case FileOp::kReadFile: return "ReadFile";
    case FileOp::kAppend: return "Append";
    case FileOp::kAppendDurably: return "AppendDurably";
    case FileOp::kReplaceFile: return "ReplaceFile";
    case FileOp::kOpen: return "Open";
    case FileOp::kReadAt: return "ReadAt";
    case FileOp::kWriteAt: return "WriteAt";
    case FileOp::kSize: return "Size";
    case FileOp::kSync: return "Sync";
    case FileOp::kRemove: return "Remove";
    case FileOp::kRename: return "Rename";
    case FileOp::kLock: return "Lock";
    case FileOp::kSyncDirectory: return "SyncDirectory";
  }
  return "?";
}

std::string FaultKindName(FaultKind kind) {
  switch (kind) {
    case FaultKind::kIoError: return "EIO";
    case FaultKind::kDiskFull: return "ENOSPC";
    case FaultKind::kShortWrite: return "short write";
  }
  return "?";
}

// A short write has no errno of its own, so it is reported under the disk-full code with its own
// text; the other kinds are built from EIO or ENOSPC.
Error FaultError(FaultKind kind, FileOp op, const std::string& name) {
  if (kind == FaultKind::kShortWrite) {
    return Error{kDiskFull, std::string(FileOpName(op)) + " " + name + ": short write"};
  }
  return ErrorFromErrno(kind == FaultKind::kIoError ? EIO : ENOSPC, FileOpName(op), name);
}

namespace {

// The operations that can leave part of their bytes behind. ReplaceFile is not among them, so a
// short write asked of it turns into a full disk.
bool Writes(FileOp op) {
  return op == FileOp::kWriteAt || op == FileOp::kAppend || op == FileOp::kAppendDurably;
}

// Asks the file system at each call, so a fault armed after the file was opened still reaches it.
// The file system must outlive this object. The name is the path used at opening, and a later
// rename does not change what fault patterns are matched against.
class FaultyRandomFile final : public RandomFile {
 public:
  FaultyRandomFile(FaultyFileSystem& files, std::unique_ptr<RandomFile> inner, std::string name)
      : files_(files), inner_(std::move(inner)), name_(std::move(name)) {}

  Result<std::string> ReadAt(int64_t offset, std::size_t length) override {
    if (auto fault = files_.Check(FileOp::kReadAt, name_)) {
      return FaultError(*fault, FileOp::kReadAt, name_);
    }
    return inner_->ReadAt(offset, length);
  }

  Status WriteAt(int64_t offset, std::string_view bytes) override {
    auto fault = files_.Check(FileOp::kWriteAt, name_);
    if (!fault) return inner_->WriteAt(offset, bytes);
    // Half, rounded down, reaches the inner file: 4 bytes of 9. A one-byte write leaves nothing.
    // The caller gets the error either way, and the result of the partial write is ignored.
    if (*fault == FaultKind::kShortWrite && bytes.size() > 1) {
      (void)inner_->WriteAt(offset, bytes.substr(0, bytes.size() / 2));
    }
    return FaultError(*fault, FileOp::kWriteAt, name_);
  }

  Result<int64_t> Size() override {
    if (auto fault = files_.Check(FileOp::kSize, name_)) {
      return FaultError(*fault, FileOp::kSize, name_);
    }
    return inner_->Size();
  }

  Status Sync() override {
    if (auto fault = files_.Check(FileOp::kSync, name_)) {
      return FaultError(*fault, FileOp::kSync, name_);
    }
    return inner_->Sync();
  }

 private:
  FaultyFileSystem& files_;
  std::unique_ptr<RandomFile> inner_;
  std::string name_;
};

}  // namespace

FaultyFileSystem::FaultyFileSystem(std::unique_ptr<FileSystem> inner) : inner_(std::move(inner)) {}
FaultyFileSystem::~FaultyFileSystem() = default;

// Replaces any fault already armed and starts its count afresh, so the ordinal counts matching
// calls from here on. The call log and the failure count carry on.
void FaultyFileSystem::Inject(Fault fault) {
  fault_ = std::move(fault);
  matched_ = 0;
}

void FaultyFileSystem::Clear() { fault_.reset(); }

std::optional<FaultKind> FaultyFileSystem::Check(FileOp op, const std::string& name) {
  // Logged before any decision, so the log holds failed calls as well as those passed on.
  calls_.push_back({op, name});
  if (!fault_ || fault_->op != op) return std::nullopt;
  // The fault's name is a shell pattern, and fnmatch returns 0 for a match. With no flags set, `*`
  // also matches slashes.
  if (::fnmatch(fault_->name.c_str(), name.c_str(), 0) != 0) return std::nullopt;
  ++matched_;
  // Ordinals count from 1. With ordinal 3, two matching calls pass and the third fails; the fourth
  // passes again unless the fault holds from then on.
  if (matched_ < fault_->ordinal) return std::nullopt;
  if (matched_ > fault_->ordinal && !fault_->from_then_on) return std::nullopt;
  FaultKind kind = fault_->kind;
  // Only writes can be short; any other call meets a full disk instead.
  if (kind == FaultKind::kShortWrite && !Writes(op)) kind = FaultKind::kDiskFull;
  ++failures_;
  return kind;
}

Result<std::string> FaultyFileSystem::ReadFile(const std::string& path) {
  if (auto fault = Check(FileOp::kReadFile, path))
    return FaultError(*fault, FileOp::kReadFile, path);
  return inner_->ReadFile(path);
}

Status FaultyFileSystem::Append(const std::string& path, std::string_view bytes) {
  auto fault = Check(FileOp::kAppend, path);
  if (!fault) return inner_->Append(path, bytes);
  if (*fault == FaultKind::kShortWrite && bytes.size() > 1) {
    (void)inner_->Append(path, bytes.substr(0, bytes.size() / 2));
  }
  return FaultError(*fault, FileOp::kAppend, path);
}

Status FaultyFileSystem::AppendDurably(const std::string& path, std::string_view bytes) {
  auto fault = Check(FileOp::kAppendDurably, path);
  if (!fault) return inner_->AppendDurably(path, bytes);
  // The half goes through plain Append, so this failed call does not ask the inner file system to
  // make it durable.
  if (*fault == FaultKind::kShortWrite && bytes.size() > 1) {
    (void)inner_->Append(path, bytes.substr(0, bytes.size() / 2));
  }
  return FaultError(*fault, FileOp::kAppendDurably, path);
}

Status FaultyFileSystem::ReplaceFile(const std::string& path, std::string_view bytes) {
  // The replacement goes through a temporary file, so a short write of it leaves the old file.
  if (auto fault = Check(FileOp::kReplaceFile, path)) {
    return FaultError(*fault, FileOp::kReplaceFile, path);
  }
  return inner_->ReplaceFile(path, bytes);
}

Result<std::unique_ptr<RandomFile>> FaultyFileSystem::Open(const std::string& path, OpenMode mode) {
  if (auto fault = Check(FileOp::kOpen, path)) return FaultError(*fault, FileOp::kOpen, path);
  auto file = inner_->Open(path, mode);
  // A failure of the inner open is passed on as it is and does not add to the injected failures.
  if (!file) return file.status();
  // The wrapper is what brings later reads, writes, size queries and syncs on this file back to
  // Check.
  return std::unique_ptr<RandomFile>(new FaultyRandomFile(*this, std::move(file).value(), path));
}

Status FaultyFileSystem::Remove(const std::string& path) {
  if (auto fault = Check(FileOp::kRemove, path)) return FaultError(*fault, FileOp::kRemove, path);
  return inner_->Remove(path);
}

Status FaultyFileSystem::RenameNoReplace(const std::string& from, const std::string& to) {
  // Only the source name is logged and matched; a pattern for the target name has no effect here.
  if (auto fault = Check(FileOp::kRename, from)) return FaultError(*fault, FileOp::kRename, from);
  return inner_->RenameNoReplace(from, to);
}

// Neither logged nor able to fail, since a plain bool has no room for an error.
bool FaultyFileSystem::Exists(const std::string& path) { return inner_->Exists(path); }

Status FaultyFileSystem::SyncDirectory() {
  // The directory has no path of its own here, so a fault meant for it needs a pattern that
  // matches ".".
  if (auto fault = Check(FileOp::kSyncDirectory, ".")) {
    return FaultError(*fault, FileOp::kSyncDirectory, ".");
  }
  return inner_->SyncDirectory();
}

Result<std::unique_ptr<FileLock>> FaultyFileSystem::TryLock(int first, int length, LockKind kind) {
  // All locks are matched under the lock file's name, so a fault can pick one by its ordinal but
  // not by its range or kind.
  if (auto fault = Check(FileOp::kLock, kLockFileName)) {
    return FaultError(*fault, FileOp::kLock, kLockFileName);
  }
  return inner_->TryLock(first, length, kind);
}

}  // namespace marvolen::testing
