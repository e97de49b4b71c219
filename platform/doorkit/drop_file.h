#pragma once
// Reading of the drop file the BBS writes for the call: DOOR32.SYS, DOOR.SYS, DORINFOx.DEF,
// CHAIN.TXT and BBSDEV.DRP. The readers are pure (text in, caller data out) and tolerant:
//   - lines may end in CR LF, LF or CR; blanks around a field and control bytes in it are removed;
//   - numbers may carry blanks and a fraction ("    3540.00");
//   - the real name may be "UNKNOWN": the alias is used where the format has one;
//   - WWIV writes seconds, not minutes, on DOOR32.SYS line 9 (recognised by line 4);
//   - a file with missing lines gives what it has and names the missing lines in `notes`.
// A file that names no caller at all is refused.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"

namespace marvolen {

enum class DropFormat { kUnknown, kDoor32, kDoorSys, kDorinfo, kChainTxt, kBbsDev };

struct DropFileData {
  DropFormat format = DropFormat::kUnknown;
  std::string first_name;  // CP437, as the BBS shows the caller
  std::string last_name;
  int minutes_left = -1;  // -1: the file gives no time
  bool ansi = false;
  int node = 1;
  bool socket_named = false;  // the file names a socket handle (DOOR32.SYS comm type 2, BBSDEV)
  int handle = -1;            // that handle
  std::string charset;        // BBSDEV.DRP's word for the stream ("UTF-8", "IBM437"), else empty
  int screen_rows =
      0;  // the caller's screen height (DOOR.SYS page length, BBSDEV rows); 0: not given
  std::optional<int64_t> logoff_time;  // BBSDEV.DRP: seconds since 1970 (UTC)
  std::vector<std::string> notes;      // for the activity log
};

// The format a file name stands for (the last path component, in any case).
DropFormat DropFormatFromName(std::string_view path);
const char* DropFormatName(DropFormat format);

// The lines of a text: CR LF, LF or CR end a line; trailing blanks are trimmed.
std::vector<std::string> SplitDropLines(std::string_view text);
// A field as the door uses it: control bytes (0-31, 127, 255) removed, outer blanks trimmed.
std::string CleanField(std::string_view field);
// A number as BBSes write them: blanks, a sign, digits, perhaps a fraction (dropped).
std::optional<long> DropNumber(std::string_view text);
// An RFC 3339 time ("2026-12-20T10:30:00Z", "...+01:00") as seconds since 1970 (UTC).
std::optional<int64_t> ParseRfc3339(std::string_view text);

// Parses the drop file `text` read from `path`; the format comes from the name, or from the
// content when the name is not one of the five.
Result<DropFileData> ParseDropFile(std::string_view path, std::string_view text);

}  // namespace marvolen
