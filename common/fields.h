#pragma once
// Fixed-width text fields and little-endian integers of the record files (game records, the
// index). Text fields are left-aligned and space-padded, cut to their width when written, and
// lose their trailing spaces when read.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace marvolen {

// Where a field lies in a fixed-layout record: its first byte and its width in bytes. The layout
// tables of the game record (kRecordLayout) and of an index entry (kIndexLayout) are made of these.
struct FieldSpec {
  std::size_t offset;
  std::size_t width;
};

// `text` cut to `width` characters, then filled with spaces to exactly `width`.
std::string PackField(std::string_view text, std::size_t width);
// The field's bytes without trailing spaces.
std::string UnpackField(std::string_view bytes);
// Writes `text` packed to `width` at `offset` of `record` (which must be long enough).
void PutField(std::string& record, std::size_t offset, std::size_t width, std::string_view text);

void PutInt16(std::string& record, std::size_t offset, int16_t value);
int16_t GetInt16(std::string_view record, std::size_t offset);

// "**": what a text field of the record files holds when it has nothing. kEmptySeat for a
// player's name (nobody has joined, no player), kEmptyField for no message and no time stamp.
inline constexpr const char* kEmptyField = "**";
inline constexpr const char* kEmptySeat = kEmptyField;

// `text` with every control character (0-31, 127, 255) replaced by a space: what a name, a code
// or any other text from a file or a caller may look like in the log, a bulletin, the scoreboard
// or on a console, so that it can never end a line early or send an escape sequence of its own.
std::string PrintableText(std::string_view text);

// A blank: a space or a tab.
inline bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Trailing blanks (spaces and tabs) removed: a copy, or in place (the door library's TrimText
// and TrimField).
std::string TrimRight(std::string_view text);
void TrimText(std::string& text);

// The letters a-z made upper case, nothing else changed: in place (the door library's UpperCase),
// or a copy.
void UpperCase(std::string& text);
std::string UpperCased(std::string_view text);
// A copy with every upper-case letter made lower case (std::tolower): names and sections of
// MARVOLEN.INI are compared so.
std::string Lower(std::string_view text);

}  // namespace marvolen
