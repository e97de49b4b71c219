#pragma once
// The temporary files of whole-file replacements, and what killed writers left of them.
//
// A replacement writes "<name>.tmp<PID>.<N>" (the writer's process id and its count of
// replacements) beside the file, holds a whole-file lock on it while it writes, and renames it
// into place. A writer killed on the way leaves its temporary file; these remove such a file once
// its writer's process no longer exists and nobody holds the file. Internal to platform/.
#include <string>

namespace marvolen {

// The temporary file of replacement number `serial` of this process for `path`.
std::string TemporaryPathFor(const std::string& path, unsigned serial);

// Removes the leftovers of replacements of the file at `path` (its folder is the part before the
// last '/', "." when there is none). Returns how many were removed.
int RemoveLeftoversOf(const std::string& path);

// Removes the leftovers of replacements of every name in `folder`. Returns how many.
int RemoveLeftoversIn(const std::string& folder);

}  // namespace marvolen
