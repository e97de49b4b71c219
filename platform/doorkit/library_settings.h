#pragma once
// The library's own options, entry 5 of MARVOLEN.CFG (LibSetting5): words separated by blanks or
// commas, each NAME=VALUE, names in any case. "DEFAULT" (or an empty entry) means all defaults.
//   CHARSET=CP437|UTF8|DETECT|AUTO
//                            what the caller's terminal gets (DETECT: ask the terminal; AUTO:
//                            the drop file's word, or for a local call the console's locale;
//                            otherwise as DETECT)
//   IDLE=N                   minutes without a key before the call ends (1-60; 0 = never)
//   MAXMIN=N                 the most minutes a call may last, whatever the BBS says (1-1440)
// An unknown word or a bad value is named in `notes` (for the activity log) and ignored.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace marvolen {

enum class Charset { kAuto, kCp437, kUtf8, kDetect };

// CP437 (or IBM437), UTF8 (or UTF-8), DETECT and AUTO in any case; nothing for another word.
std::optional<Charset> ParseCharset(std::string_view word);

inline constexpr int kDefaultIdleMinutes = 5;
inline constexpr int kDefaultMaxMinutes = 120;

struct LibrarySettings {
  Charset charset = Charset::kAuto;
  int idle_minutes = kDefaultIdleMinutes;
  int max_minutes = kDefaultMaxMinutes;
  std::vector<std::string> notes;
};

LibrarySettings ParseLibrarySettings(std::string_view text);

}  // namespace marvolen
