#pragma once
// A FileSystem that passes every call on to another one; test file systems derive from it and
// override only the calls they watch or change. ReplaceFileFrom keeps the collecting default, so
// a whole-file replacement always reaches the ReplaceFile a test overrides.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"

namespace marvolen::testing {

class ForwardingFileSystem : public FileSystem {
 public:
  explicit ForwardingFileSystem(FileSystem& real) : real_(real) {}
  explicit ForwardingFileSystem(std::unique_ptr<FileSystem> owned)
      : owned_(std::move(owned)), real_(*owned_) {}

  Result<std::string> ReadFile(const std::string& path) override { return real_.ReadFile(path); }
  Result<std::string> ReadPlacedFile(const std::string& path) override {
    return real_.ReadPlacedFile(path);
  }
  Status Append(const std::string& path, std::string_view bytes) override {
    return real_.Append(path, bytes);
  }
  Status AppendDurably(const std::string& path, std::string_view bytes) override {
    return real_.AppendDurably(path, bytes);
  }
  Status ReplaceFile(const std::string& path, std::string_view bytes) override {
    return real_.ReplaceFile(path, bytes);
  }
  void AllowLinks(const std::vector<std::string>& names) override { real_.AllowLinks(names); }
  int RemoveLeftoverTemporaries(const std::string& path) override {
    return real_.RemoveLeftoverTemporaries(path);
  }
  int RemoveAllLeftoverTemporaries() override { return real_.RemoveAllLeftoverTemporaries(); }
  Result<std::unique_ptr<RandomFile>> Open(const std::string& path, OpenMode mode) override {
    return real_.Open(path, mode);
  }
  Status Remove(const std::string& path) override { return real_.Remove(path); }
  Status RenameNoReplace(const std::string& from, const std::string& to) override {
    return real_.RenameNoReplace(from, to);
  }
  bool Exists(const std::string& path) override { return real_.Exists(path); }
  FileKind KindOf(const std::string& path) override { return real_.KindOf(path); }
  Status SyncDirectory() override { return real_.SyncDirectory(); }
  Result<std::unique_ptr<FileLock>> TryLock(int first, int length, LockKind kind) override {
    return real_.TryLock(first, length, kind);
  }
  std::string CanonicalPath(const std::string& path) override { return real_.CanonicalPath(path); }
  Result<std::vector<std::string>> ListNames() override { return real_.ListNames(); }
  Status MakeDirectory(const std::string& name) override { return real_.MakeDirectory(name); }

 private:
  std::unique_ptr<FileSystem> owned_;  // set when this file system owns the one it wraps
  FileSystem& real_;
};

}  // namespace marvolen::testing
