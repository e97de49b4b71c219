#pragma once
// What the fault tests check on disk after a failed run: each game file, the index and the
// bulletins are either as they were before the run or as a run without faults leaves them, never
// a mixture; no temporary file is left behind.
#include <dirent.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <map>
#include <string>

#include "game/game_index.h"
#include "game/game_record.h"
#include "tests/support/faulty_files.h"

namespace marvolen::testing {

using ::testing::HasSubstr;
using ::testing::Not;

using Snapshot = std::map<std::string, std::string>;

inline Snapshot TakeSnapshot(const std::string& directory) {
  Snapshot files;
  if (DIR* dir = ::opendir(directory.c_str())) {
    while (dirent* entry = ::readdir(dir)) {
      std::string name = entry->d_name;
      if (name == "." || name == ".." || name == "MARVOLEN.LCK") continue;
      std::string bytes;
      if (FILE* file = std::fopen((directory + "/" + name).c_str(), "rb")) {
        char buffer[4096];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.append(buffer, n);
        std::fclose(file);
      }
      files[name] = bytes;
    }
    ::closedir(dir);
  }
  return files;
}

// MARVOLEN. and three digits (not MARVOLEN.INI, .LOG, .NDX and the rest).
inline bool IsGameFileName(const std::string& name) {
  return name.size() == 12 && name.rfind("MARVOLEN.", 0) == 0 &&
         std::isdigit(static_cast<unsigned char>(name[9])) &&
         std::isdigit(static_cast<unsigned char>(name[10])) &&
         std::isdigit(static_cast<unsigned char>(name[11]));
}

inline std::string Lookup(const Snapshot& files, const std::string& name) {
  auto found = files.find(name);
  return found == files.end() ? std::string("<missing>") : found->second;
}

// Entry k (from 1) of index bytes, or "" past the end.
inline std::string EntryBytes(const std::string& index, std::size_t k) {
  std::size_t offset = (k - 1) * kIndexEntrySize;
  return offset + kIndexEntrySize <= index.size() ? index.substr(offset, kIndexEntrySize) : "";
}

// The index is whole entries, each as before or as after; a torn entry can be left only at the
// end, where the door reads up to the last whole entry and the next new entry writes over it.
inline void ExpectIndexWhole(const std::string& index, const Snapshot& before,
                             const Snapshot& after) {
  std::string old_index = Lookup(before, kIndexFileName);
  std::string new_index = Lookup(after, kIndexFileName);
  std::size_t whole = index.size() / kIndexEntrySize;
  for (std::size_t k = 1; k <= whole; ++k) {
    std::string entry = EntryBytes(index, k);
    EXPECT_TRUE(entry == EntryBytes(old_index, k) || entry == EntryBytes(new_index, k))
        << "index entry " << k << " is neither old nor new: " << entry;
  }
  if (index.size() % kIndexEntrySize != 0) {
    std::string tail = index.substr(whole * kIndexEntrySize);
    std::string next = EntryBytes(new_index, whole + 1);
    EXPECT_TRUE(!next.empty() && next.compare(0, tail.size(), tail) == 0)
        << "the index ends in a partial entry that is no new entry";
  }
}

// Every file named in `whole` is as before or as after; every game file is a valid record.
inline void ExpectNothingHalfWritten(const std::string& directory, const Snapshot& before,
                                     const Snapshot& after, const std::vector<std::string>& whole) {
  Snapshot now = TakeSnapshot(directory);
  for (const auto& [name, bytes] : now) {
    SCOPED_TRACE(name);
    EXPECT_THAT(name, Not(HasSubstr(".tmp"))) << "a temporary file is left";
    if (IsGameFileName(name)) {
      EXPECT_EQ(bytes.size(), kGameRecordSize);
      EXPECT_TRUE(UnpackGameRecord(bytes).ok());
      EXPECT_TRUE(bytes == Lookup(before, name) || bytes == Lookup(after, name))
          << "game file neither old nor new";
    }
  }
  if (now.count(kIndexFileName)) ExpectIndexWhole(now[kIndexFileName], before, after);
  for (const std::string& name : whole) {
    SCOPED_TRACE(name);
    std::string bytes = Lookup(now, name);
    EXPECT_TRUE(bytes == Lookup(before, name) || bytes == Lookup(after, name))
        << "neither old nor new";
  }
}

// Every fault that the calls of a clean run can meet: each call (by operation, file name and
// ordinal among its like) failing with a device error, a full disk and a short write, once and
// from then on. `body` runs under a trace that names the fault.
inline void ForEachFault(const std::vector<FileCall>& calls,
                         const std::function<void(const Fault&, const FileCall&)>& body) {
  std::map<std::pair<FileOp, std::string>, int> seen;
  for (const FileCall& call : calls) {
    int ordinal = ++seen[{call.op, call.name}];
    for (FaultKind kind : {FaultKind::kIoError, FaultKind::kDiskFull, FaultKind::kShortWrite}) {
      for (bool from_then_on : {false, true}) {
        Fault fault{call.op, call.name, ordinal, kind, from_then_on};
        SCOPED_TRACE(std::string(FileOpName(call.op)) + " " + call.name + " #" +
                     std::to_string(ordinal) + " " + FaultKindName(kind) +
                     (from_then_on ? " from then on" : " once"));
        body(fault, call);
      }
    }
  }
}

}  // namespace marvolen::testing
