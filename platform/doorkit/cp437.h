#pragma once
// Code page 437, the character set of every text the door shows and of every file it keeps, and
// its translation to and from UTF-8 at the edge of the caller's line.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace marvolen {

// The Unicode code point of a CP437 byte from 128 to 255.
char32_t Cp437ToUnicode(unsigned char byte);
// The CP437 byte for a code point: ASCII 32-126 as itself, the letters and graphics of 128-254
// by the table; nothing for anything else (controls, 255's no-break space, unmapped points).
std::optional<unsigned char> UnicodeToCp437(char32_t code_point);

// Appends the UTF-8 form of `code_point` to `out`.
void AppendUtf8(char32_t code_point, std::string& out);

// CP437 text (for example a UTF-8 drop file's names) from UTF-8: unmappable characters and
// malformed bytes become '?'.
std::string Utf8ToCp437(std::string_view utf8);

}  // namespace marvolen
