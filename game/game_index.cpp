#include "game/game_index.h"

#include <algorithm>

#include "common/error_numbers.h"
#include "common/fields.h"

namespace marvolen {

namespace {

constexpr int64_t kEntrySize = static_cast<int64_t>(kIndexEntrySize);

int64_t EntryOffset(int game) { return static_cast<int64_t>(game - 1) * kEntrySize; }

}  // namespace

std::string PackIndexEntry(const IndexEntry& entry) {
  const IndexLayout& at = kIndexLayout;
  std::string bytes(kIndexEntrySize, ' ');
  PutField(bytes, at.PlayerOne.offset, at.PlayerOne.width, entry.PlayerOne);
  PutField(bytes, at.PlayerTwo.offset, at.PlayerTwo.width, entry.PlayerTwo);
  PutField(bytes, at.NextCode.offset, at.NextCode.width, entry.NextCode);
  PutField(bytes, at.MoveText.offset, at.MoveText.width, entry.MoveText);
  PutInt16(bytes, at.DrawnSide.offset, entry.DrawnSide);
  return bytes;
}

IndexEntry UnpackIndexEntry(std::string_view bytes) {
  const IndexLayout& at = kIndexLayout;
  std::string record(bytes.substr(0, kIndexEntrySize));
  record.resize(kIndexEntrySize, ' ');
  std::string_view view(record);
  IndexEntry entry;
  entry.PlayerOne = UnpackField(view.substr(at.PlayerOne.offset, at.PlayerOne.width));
  entry.PlayerTwo = UnpackField(view.substr(at.PlayerTwo.offset, at.PlayerTwo.width));
  entry.NextCode = UnpackField(view.substr(at.NextCode.offset, at.NextCode.width));
  entry.MoveText = UnpackField(view.substr(at.MoveText.offset, at.MoveText.width));
  entry.DrawnSide = GetInt16(view, at.DrawnSide.offset);
  return entry;
}

Result<IndexLoad> LoadGameIndex(FileSystem& files, GameTable& table) {
  auto lock = files.TryLock(kIndexLockByte, 1, LockKind::kShared);
  if (!lock) return lock.status();
  return ReadGameIndexHeld(files, table);
}

Result<IndexLoad> ReadGameIndexHeld(FileSystem& files, GameTable& table) {
  IndexLoad load;
  std::string bytes;
  auto file = files.Open(kIndexFileName, OpenMode::kRead);
  if (file) {
    auto size = (*file)->Size();
    if (!size) return size.status();
    load.damaged = *size % kEntrySize != 0;
    int64_t whole = std::min<int64_t>(*size / kEntrySize, kMaxTableEntries);
    if (whole > 0) {
      auto read = (*file)->ReadAt(0, static_cast<std::size_t>(whole * kEntrySize));
      if (!read) return read.status();
      bytes = std::move(*read);
    }
  } else if (file.number() != kFileNotFound) {
    return file.status();
  }

  // A file that shrank between Size and ReadAt still gives only whole entries.
  table.count = static_cast<int>(bytes.size() / kIndexEntrySize);
  for (int game = 1; game <= kMaxTableEntries; ++game) {
    if (game <= table.count) {
      table.entry(game) = UnpackIndexEntry(std::string_view(bytes).substr(
          static_cast<std::size_t>(EntryOffset(game)), kIndexEntrySize));
    } else {
      table.entry(game) = IndexEntry{};
    }
  }
  return load;
}

Status WriteIndexEntry(FileSystem& files, const GameTable& table, int game) {
  if (game < 1 || game > kMaxTableEntries) {
    return Error{kBadRecordNumber,
                 std::string(kIndexFileName) + ": entry " + std::to_string(game) + " out of range"};
  }
  auto lock = files.TryLock(kIndexLockByte, 1, LockKind::kExclusive);
  if (!lock) return lock.status();
  auto file = files.Open(kIndexFileName, OpenMode::kCreate);
  if (!file) return file.status();
  auto size = (*file)->Size();
  if (!size) return size.status();
  // Entry count + 1 starts right after the last whole entry; anything further would leave a gap
  // of bytes that no entry was ever written to.
  if (EntryOffset(game) > *size / kEntrySize * kEntrySize) {
    return Error{kBadRecordNumber,
                 std::string(kIndexFileName) + ": entry " + std::to_string(game) + " past the end"};
  }
  // A write refused part-way is undone with the bytes that were there (see SaveGameRecord); a
  // new entry torn at the end of the file is a partial entry, which the next write replaces.
  auto before = (*file)->ReadAt(EntryOffset(game), kIndexEntrySize);
  if (!before) return before.status();
  Status written = (*file)->WriteAt(EntryOffset(game), PackIndexEntry(table.entry(game)));
  if (!written && !before->empty()) (void)(*file)->WriteAt(EntryOffset(game), *before);
  if (!written) return written;
  // Durable before the caller is told; an empty index may be one this open has just made, whose
  // name needs the directory's sync too.
  written = (*file)->Sync();
  if (written && *size == 0) written = files.SyncDirectory();
  return written;
}

Status ReplaceGameIndex(FileSystem& files, const GameTable& table) {
  // The maintenance run already holds every byte; the lock is then granted again at once.
  auto lock = files.TryLock(kIndexLockByte, 1, LockKind::kExclusive);
  if (!lock) return lock.status();
  int count = std::clamp(table.count, 0, kMaxTableEntries);
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(count) * kIndexEntrySize);
  for (int game = 1; game <= count; ++game) bytes += PackIndexEntry(table.entry(game));
  return files.ReplaceFile(kIndexFileName, bytes);
}

}  // namespace marvolen
