#pragma once
// Reading the line-based side files of a game (its history and its ending file): lines with any
// line end (NextLine, common/line_split.h), words between spaces, and fixed shapes such as dates.
#include <cstddef>
#include <string_view>
#include <vector>

#include "common/line_split.h"
#include "common/result.h"
#include "platform/files.h"

namespace marvolen {

// The words of `line`, between runs of spaces.
std::vector<std::string_view> SpaceFields(std::string_view line);

// Whether `text` has `shape`, where each '9' of the shape stands for a digit and every other
// character for itself: "99-99-9999" for a date, "99:99:99" for a time.
bool HasShape(std::string_view text, std::string_view shape);

// The line end to write before lines appended to `file`: none when it is empty or its last line
// is ended, CR LF when a write cut off by a kill or a full disk left that line without its end,
// so that the torn line stays alone (and is skipped by its reader) instead of spoiling the next.
Result<std::string> LineEndBeforeAppend(RandomFile& file);

}  // namespace marvolen
