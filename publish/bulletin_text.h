#pragma once
// Bytes shared by the Hall of Fame and the bulletins: code page 437 rules, ANSI colour sequences
// and the texts of names shown to other callers.
#include <string>
#include <string_view>

#include "common/fields.h"  // PrintableText

namespace marvolen {

inline constexpr char kSingleLine = '\xC4';  // code page 437 character 196
inline constexpr char kDoubleLine = '\xCD';  // code page 437 character 205
inline constexpr std::size_t kRuleWidth = 78;
inline constexpr const char* kLineEnd = "\r\n";

inline constexpr const char* kAnsiWhite = "\x1b[0;37m";
inline constexpr const char* kAnsiBrightWhite = "\x1b[0;37;1m";
inline constexpr const char* kAnsiBrightGreen = "\x1b[0;32;1m";
inline constexpr const char* kAnsiBrightYellow = "\x1b[0;33;1m";
inline constexpr const char* kAnsiBrightMagenta = "\x1b[0;35;1m";
inline constexpr const char* kAnsiBrightCyan = "\x1b[0;36;1m";
inline constexpr const char* kAnsiHeadingCyan = "\x1b[50;36m";

}  // namespace marvolen
