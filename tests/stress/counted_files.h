#pragma once
// File systems that count every step that changes a file (a write, a sync, a create, a rename, a
// removal) and SIGKILL the process just before step N: kill -9 at every moment a program writes
// (the toss's and the door's kill tests).
#include <signal.h>

#include <memory>
#include <string>

#include "platform/files.h"
#include "tests/support/forwarding_files.h"

namespace marvolen::testing {

// Every step that changes a file counts; the step numbered `kill_at` is never taken.
struct StepCounter {
  int steps = 0;
  int kill_at = 0;  // 0: never
  void Step() {
    ++steps;
    if (steps == kill_at) ::raise(SIGKILL);
  }
};

class CountedFile final : public RandomFile {
 public:
  CountedFile(std::unique_ptr<RandomFile> real, StepCounter& counter)
      : real_(std::move(real)), counter_(counter) {}
  Result<std::string> ReadAt(int64_t offset, std::size_t length) override {
    return real_->ReadAt(offset, length);
  }
  Status WriteAt(int64_t offset, std::string_view bytes) override {
    counter_.Step();
    return real_->WriteAt(offset, bytes);
  }
  Result<int64_t> Size() override { return real_->Size(); }
  Status Sync() override {
    counter_.Step();
    return real_->Sync();
  }

 private:
  std::unique_ptr<RandomFile> real_;
  StepCounter& counter_;
};

class CountedFileSystem final : public ForwardingFileSystem {
 public:
  CountedFileSystem(std::unique_ptr<FileSystem> real, StepCounter& counter)
      : ForwardingFileSystem(std::move(real)), counter_(counter) {}
  Status Append(const std::string& path, std::string_view bytes) override {
    counter_.Step();
    return ForwardingFileSystem::Append(path, bytes);
  }
  Status AppendDurably(const std::string& path, std::string_view bytes) override {
    counter_.Step();
    return ForwardingFileSystem::AppendDurably(path, bytes);
  }
  Status ReplaceFile(const std::string& path, std::string_view bytes) override {
    counter_.Step();
    return ForwardingFileSystem::ReplaceFile(path, bytes);
  }
  Result<std::unique_ptr<RandomFile>> Open(const std::string& path, OpenMode mode) override {
    if (mode != OpenMode::kRead) counter_.Step();
    Result<std::unique_ptr<RandomFile>> file = ForwardingFileSystem::Open(path, mode);
    if (!file) return file;
    return std::unique_ptr<RandomFile>(new CountedFile(std::move(*file), counter_));
  }
  Status Remove(const std::string& path) override {
    counter_.Step();
    return ForwardingFileSystem::Remove(path);
  }
  Status RenameNoReplace(const std::string& from, const std::string& to) override {
    counter_.Step();
    return ForwardingFileSystem::RenameNoReplace(from, to);
  }
  Status SyncDirectory() override {
    counter_.Step();
    return ForwardingFileSystem::SyncDirectory();
  }
  Status MakeDirectory(const std::string& name) override {
    counter_.Step();
    return ForwardingFileSystem::MakeDirectory(name);
  }

 private:
  StepCounter& counter_;
};

}  // namespace marvolen::testing
