#pragma once
// Reading a caller's or a file's text as a number, the way the door always has: leading blanks
// are skipped, an optional sign and digits with an optional fraction are read, and reading stops
// at the first character that cannot continue the number. No number at all reads as 0.
#include <string_view>

namespace marvolen {

double ReadNumberText(std::string_view text);

// ReadNumberText rounded to the nearest whole number (halves to even), or `otherwise` when the
// result does not lie within [low, high].
int ReadWholeNumber(std::string_view text, int low, int high, int otherwise);

// True when `text` is a whole number: an optional sign and at least one digit, nothing else.
bool IsWholeNumber(std::string_view text);
// The value of a text for which IsWholeNumber holds, cut to [-1000000, 1000000] (far beyond any
// count the programs use).
int WholeNumberValue(std::string_view text);

}  // namespace marvolen
