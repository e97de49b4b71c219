#pragma once
// A file system in memory that keeps what was made durable apart from what was only written, for
// the power-cut tests (in the spirit of SQLite's crash-test file system). Writes, creates,
// renames and removals change what every reader sees at once; RandomFile::Sync makes a file's
// bytes durable, SyncDirectory makes the directory's names durable, AppendDurably does both for
// its file. After any step, PowerCutImages gives every directory that a power cut at that moment
// could leave:
// - the names as last synced, plus any prefix of the creates, renames and removals since (a
//   journalling file system commits them in order);
// - each file's bytes as last synced, with the writes since then all dropped, all kept, or the
//   last one torn at a 512-byte sector boundary (only the sectors before it, or only those from
//   it on, reached the disk).
// Locks are always granted (the tests run one door at a time). With syncs ignored nothing
// written is ever durable: the negative control of the power-cut tests.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/files.h"

namespace marvolen::testing {

// A directory's files: name -> bytes.
using Directory = std::map<std::string, std::string>;

inline constexpr std::size_t kSectorSize = 512;

class CrashFileSystem final : public FileSystem {
 public:
  enum class Syncs { kHonoured, kIgnored };
  // `files` are on the disk, durable, when the file system starts.
  explicit CrashFileSystem(const Directory& files, Syncs syncs = Syncs::kHonoured);
  ~CrashFileSystem() override;

  // Files whose bytes PowerCutImages takes as they are now instead of enumerating what a cut
  // could leave of them (the activity log, which is never synced and which no check reads).
  void Unwatched(std::string name) { unwatched_.push_back(std::move(name)); }
  // Called after every step: a write, a sync, a create, a rename, a removal.
  void OnStep(std::function<void()> hook) { hook_ = std::move(hook); }
  // What the directory holds now, as every reader sees it.
  Directory Current() const;
  // Every directory that a power cut now could leave, without repeats.
  std::vector<Directory> PowerCutImages() const;
  int steps() const { return steps_; }
  int syncs() const { return syncs_; }  // syncs asked for (file and directory)

  Result<std::string> ReadFile(const std::string& path) override;
  Status Append(const std::string& path, std::string_view bytes) override;
  Status AppendDurably(const std::string& path, std::string_view bytes) override;
  Status ReplaceFile(const std::string& path, std::string_view bytes) override;
  // Every "<path>.tmp..." file: after a power cut no writer of one is left.
  int RemoveLeftoverTemporaries(const std::string& path) override;
  int RemoveAllLeftoverTemporaries() override;  // every "<name>.tmp..." file
  Result<std::unique_ptr<RandomFile>> Open(const std::string& path, OpenMode mode) override;
  Status Remove(const std::string& path) override;
  Status RenameNoReplace(const std::string& from, const std::string& to) override;
  bool Exists(const std::string& path) override;
  Result<std::unique_ptr<FileLock>> TryLock(int first, int length, LockKind kind) override;
  Status SyncDirectory() override;

  // For the open files.
  struct Write {
    std::size_t offset;
    std::string bytes;
  };
  struct Inode {
    std::string durable;
    std::string current;
    std::vector<Write> pending;  // since the last sync, in order
  };
  Inode& inode(int id) { return inodes_[static_cast<std::size_t>(id)]; }
  void WriteTo(int id, std::size_t offset, std::string_view bytes);
  void SyncInode(int id);

 private:
  // One change of names, committed whole: each name given an inode, or removed (-1).
  using NameChange = std::vector<std::pair<std::string, int>>;

  int Find(const std::string& path) const;  // -1 when missing
  int Create(const std::string& path);
  void ChangeNames(NameChange change);
  void Step();

  Syncs syncs_mode_;
  std::vector<Inode> inodes_;
  std::map<std::string, int> names_;
  std::map<std::string, int> durable_names_;
  std::vector<NameChange> pending_names_;
  std::function<void()> hook_;
  std::vector<std::string> unwatched_;
  int steps_ = 0;
  int syncs_ = 0;
  int serial_ = 0;
};

}  // namespace marvolen::testing
