#pragma once
// Finding and reading the drop file on disk. BBSes differ in the case of the names they write
// (door32.sys, DOOR32.SYS, Door.Sys), so a name that is not found as given is looked up
// case-insensitively in its directory.
#include <string>

#include "common/result.h"

namespace marvolen {

struct DropFileText {
  std::string path;  // the name as found on disk
  std::string text;
};

// Reads `path` (case-insensitively by its last component). Errors name the file.
Result<DropFileText> ReadDropFileText(const std::string& path);

// With no drop file named: the first of DOOR32.SYS, DOOR.SYS, DORINFO1.DEF, CHAIN.TXT in the
// current directory.
Result<DropFileText> ReadDefaultDropFile();

}  // namespace marvolen
