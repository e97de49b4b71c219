/*
 * Models power cuts by keeping two copies of each file's bytes, current and durable, with the
 * writes made between them, and two maps of names, with the changes queued between them. The file
 * operations come down to WriteTo, SyncInode, ChangeNames and SyncDirectory, which change this
 * state and then call Step, so a hook sees each intermediate state. PowerCutImages replays the
 * queued name changes over the durable names and combines each result with the byte variants of
 * its files. Names and open files refer to inodes by index, and no inode is ever erased.
 */
#include "tests/support/crash_files.h"

#include <algorithm>
#include <cerrno>
#include <set>

#include "common/error_numbers.h"

namespace marvolen::testing {
namespace {

// Overwrites in place and grows the content with zero bytes where the write starts past its end:
// "ab" with "xy" at offset 4 becomes "ab", two zero bytes, "xy".
void Apply(std::string& content, std::size_t offset, std::string_view bytes) {
  if (content.size() < offset) content.resize(offset, '\0');
  if (content.size() < offset + bytes.size()) content.resize(offset + bytes.size(), '\0');
  content.replace(offset, bytes.size(), bytes);
}

// What a file's bytes can be after a power cut.
std::vector<std::string> Variants(const CrashFileSystem::Inode& file) {
  // With no write pending, durable and current are equal, so there is only one outcome.
  if (file.pending.empty()) return {file.durable};
  std::vector<std::string> variants = {file.durable, file.current};
  // Base ends up as the synced bytes plus every pending write but the last: the content that a
  // torn last write lands on.
  std::string base = file.durable;
  for (std::size_t i = 0; i + 1 < file.pending.size(); ++i) {
    Apply(base, file.pending[i].offset, file.pending[i].bytes);
  }
  const CrashFileSystem::Write& last = file.pending.back();
  const std::size_t end = last.offset + last.bytes.size();
  // The first sector boundary strictly after the write's start. For 600 bytes at offset 500, end
  // is 1100 and first is 512, so the early variant gets 12 bytes. A write that reaches no further
  // than this boundary cannot be torn.
  const std::size_t first = (last.offset / kSectorSize + 1) * kSectorSize;
  if (first < end) {
    std::string early = base;  // the sectors before the boundary landed
    Apply(early, last.offset, std::string_view(last.bytes).substr(0, first - last.offset));
    variants.push_back(early);
    // Using end - 1 keeps a write that ends exactly on a boundary from leaving an empty tail. In
    // the example above this is 1024, and the late variant gets the last 76 bytes, provided base
    // already reaches 1024.
    const std::size_t final_boundary = (end - 1) / kSectorSize * kSectorSize;
    if (final_boundary <= base.size()) {  // the later sectors landed (no hole before them)
      std::string late = base;
      Apply(late, final_boundary,
            std::string_view(last.bytes).substr(final_boundary - last.offset));
      variants.push_back(late);
    }
  }
  return variants;
}

// Holds the inode's index, not a reference, because creating another file can reallocate inodes_.
// The index also stays valid after the file is renamed or removed. The file system must outlive
// this object.
class CrashRandomFile final : public RandomFile {
 public:
  CrashRandomFile(CrashFileSystem& files, int id) : files_(files), id_(id) {}

  Result<std::string> ReadAt(int64_t offset, std::size_t length) override {
    const std::string& bytes = files_.inode(id_).current;
    const auto at = static_cast<std::size_t>(offset);
    // Reading at or past the end gives an empty string, not an error; substr would throw for an
    // offset beyond the size.
    if (at >= bytes.size()) return std::string();
    return bytes.substr(at, length);
  }
  Status WriteAt(int64_t offset, std::string_view bytes) override {
    files_.WriteTo(id_, static_cast<std::size_t>(offset), bytes);
    return Status::Ok();
  }
  Result<int64_t> Size() override { return static_cast<int64_t>(files_.inode(id_).current.size()); }
  Status Sync() override {
    files_.SyncInode(id_);
    return Status::Ok();
  }

 private:
  CrashFileSystem& files_;
  int id_;
};

Error Missing(const std::string& path) { return ErrorFromErrno(ENOENT, "open", path); }

}  // namespace

CrashFileSystem::CrashFileSystem(const Directory& files, Syncs syncs) : syncs_mode_(syncs) {
  for (const auto& [name, bytes] : files) {
    names_[name] = static_cast<int>(inodes_.size());
    inodes_.push_back(Inode{bytes, bytes, {}});
  }
  durable_names_ = names_;
}

CrashFileSystem::~CrashFileSystem() = default;

Directory CrashFileSystem::Current() const {
  Directory files;
  for (const auto& [name, id] : names_) files[name] = inodes_[static_cast<std::size_t>(id)].current;
  return files;
}

std::vector<Directory> CrashFileSystem::PowerCutImages() const {
  std::set<Directory> images;
  std::map<std::string, int> names = durable_names_;
  // One round for each prefix of the queued name changes, the empty one and the full one included;
  // the exit is at the bottom so that the full prefix is also turned into images.
  for (std::size_t committed = 0;; ++committed) {
    // Each file's variants; every combination of them, up to a bound (the first variant of each
    // file, then one file at a time, past it).
    std::vector<std::pair<std::string, std::vector<std::string>>> files;
    std::size_t combinations = 1;
    for (const auto& [name, id] : names) {
      const Inode& file = inodes_[static_cast<std::size_t>(id)];
      const bool unwatched =
          std::find(unwatched_.begin(), unwatched_.end(), name) != unwatched_.end();
      files.emplace_back(name, unwatched ? std::vector<std::string>{file.current} : Variants(file));
      combinations *= files.back().second.size();
      // Held at 4097, which marks "too many" and keeps the product from overflowing however many
      // files follow.
      if (combinations > 4096) combinations = 4097;
    }
    if (combinations <= 4096) {
      for (std::size_t pick = 0; pick < combinations; ++pick) {
        Directory image;
        // Pick is read as a number with one digit per file, whose base is that file's variant
        // count. With 2 and 4 variants there are 8 picks, and pick 5 takes variant 1 of the first
        // file and variant 2 of the second.
        std::size_t rest = pick;
        for (const auto& [name, variants] : files) {
          image[name] = variants[rest % variants.size()];
          rest /= variants.size();
        }
        images.insert(std::move(image));
      }
    } else {
      // Variants lists durable first and current second, so base indexes these two; the min covers
      // files with a single variant. Seven files of 4 variants would make 16384 combinations, but
      // here give at most 58 images.
      for (std::size_t base = 0; base < 2; ++base) {  // all dropped, all kept
        Directory image;
        for (const auto& [name, variants] : files)
          image[name] = variants[std::min(base, variants.size() - 1)];
        for (const auto& [name, variants] : files) {
          for (const std::string& variant : variants) {
            Directory one = image;
            one[name] = variant;
            images.insert(std::move(one));
          }
        }
        images.insert(std::move(image));
      }
    }
    if (committed == pending_names_.size()) break;
    // A change is applied whole, so no image shows a rename with both names or with neither.
    for (const auto& [name, id] : pending_names_[committed]) {
      if (id < 0) {
        names.erase(name);
      } else {
        names[name] = id;
      }
    }
  }
  return {images.begin(), images.end()};
}

int CrashFileSystem::Find(const std::string& path) const {
  auto found = names_.find(path);
  return found == names_.end() ? -1 : found->second;
}

// Callers must finish their state change first, since the hook may ask for PowerCutImages at once.
void CrashFileSystem::Step() {
  ++steps_;
  if (hook_) hook_();
}

void CrashFileSystem::ChangeNames(NameChange change) {
  for (const auto& [name, id] : change) {
    if (id < 0) {
      names_.erase(name);
    } else {
      names_[name] = id;
    }
  }
  pending_names_.push_back(std::move(change));
  Step();
}

// The name appears as a step of its own, before any write, so a cut can leave an empty file.
// Callers make sure that the path is free.
int CrashFileSystem::Create(const std::string& path) {
  const int id = static_cast<int>(inodes_.size());
  inodes_.push_back(Inode{});
  ChangeNames({{path, id}});
  return id;
}

void CrashFileSystem::WriteTo(int id, std::size_t offset, std::string_view bytes) {
  Inode& file = inode(id);
  Apply(file.current, offset, bytes);
  file.pending.push_back(Write{offset, std::string(bytes)});
  Step();
}

void CrashFileSystem::SyncInode(int id) {
  // Counted, and followed by a step, even when syncs are ignored, so both modes go through the
  // same sequence of steps.
  ++syncs_;
  if (syncs_mode_ == Syncs::kHonoured) {
    Inode& file = inode(id);
    file.durable = file.current;
    file.pending.clear();
  }
  Step();
}

Status CrashFileSystem::SyncDirectory() {
  ++syncs_;
  if (syncs_mode_ == Syncs::kHonoured) {
    durable_names_ = names_;
    pending_names_.clear();
  }
  Step();
  return Status::Ok();
}

Result<std::string> CrashFileSystem::ReadFile(const std::string& path) {
  const int id = Find(path);
  if (id < 0) return Missing(path);
  return inode(id).current;
}

Status CrashFileSystem::Append(const std::string& path, std::string_view bytes) {
  int id = Find(path);
  if (id < 0) id = Create(path);
  WriteTo(id, inode(id).current.size(), bytes);
  return Status::Ok();
}

Status CrashFileSystem::AppendDurably(const std::string& path, std::string_view bytes) {
  // Must be asked before Append, which creates a missing file. Only a new name needs the directory
  // synced as well.
  const bool created = Find(path) < 0;
  Status appended = Append(path, bytes);
  SyncInode(Find(path));
  if (created) return SyncDirectory();
  return appended;
}

int CrashFileSystem::RemoveLeftoverTemporaries(const std::string& path) {
  const std::string prefix = path + ".tmp";
  // Names are collected first because ChangeNames erases from the map being walked. Each removal
  // is then a separate change, so a cut can fall between two of them.
  std::vector<std::string> leftovers;
  for (const auto& [name, id] : names_) {
    if (name.rfind(prefix, 0) == 0) leftovers.push_back(name);
  }
  for (const std::string& name : leftovers) ChangeNames({{name, -1}});
  return static_cast<int>(leftovers.size());
}

int CrashFileSystem::RemoveAllLeftoverTemporaries() {
  std::vector<std::string> leftovers;
  for (const auto& [name, id] : names_) {
    const std::size_t tmp = name.rfind(".tmp");
    // Something must precede ".tmp": "A.DAT.tmp3" is removed, while a file named just ".tmp3"
    // stays.
    if (tmp != std::string::npos && tmp > 0) leftovers.push_back(name);
  }
  for (const std::string& name : leftovers) ChangeNames({{name, -1}});
  return static_cast<int>(leftovers.size());
}

// The new bytes are synced under the temporary name before the rename. With syncs honoured, a cut
// therefore leaves path with its old inode or with the complete new bytes; renaming first could
// expose an empty or torn file.
Status CrashFileSystem::ReplaceFile(const std::string& path, std::string_view bytes) {
  RemoveLeftoverTemporaries(path);  // as the real file system does before it writes
  const std::string temp = path + ".tmp" + std::to_string(++serial_);
  const int id = Create(temp);
  WriteTo(id, 0, bytes);
  SyncInode(id);
  ChangeNames({{temp, -1}, {path, id}});
  return SyncDirectory();
}

// An existing file is opened with its content intact, in kCreate mode too; that mode matters only
// when the name is missing.
Result<std::unique_ptr<RandomFile>> CrashFileSystem::Open(const std::string& path, OpenMode mode) {
  int id = Find(path);
  if (id < 0) {
    if (mode != OpenMode::kCreate) return Missing(path);
    id = Create(path);
  }
  return std::unique_ptr<RandomFile>(new CrashRandomFile(*this, id));
}

// Only the name goes. The inode stays for open files and for images in which the removal has not
// been committed.
Status CrashFileSystem::Remove(const std::string& path) {
  if (Find(path) < 0) return ErrorFromErrno(ENOENT, "unlink", path);
  ChangeNames({{path, -1}});
  return Status::Ok();
}

Status CrashFileSystem::RenameNoReplace(const std::string& from, const std::string& to) {
  const int id = Find(from);
  if (id < 0) return ErrorFromErrno(ENOENT, "rename", from);
  // This also refuses renaming a file to its own name.
  if (Find(to) >= 0) return ErrorFromErrno(EEXIST, "rename", from + " to " + to);
  ChangeNames({{from, -1}, {to, id}});
  return Status::Ok();
}

bool CrashFileSystem::Exists(const std::string& path) { return Find(path) >= 0; }

Result<std::unique_ptr<FileLock>> CrashFileSystem::TryLock(int, int, LockKind) {
  return std::unique_ptr<FileLock>(new FileLock());
}

}  // namespace marvolen::testing
