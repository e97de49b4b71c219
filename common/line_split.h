#pragma once
// Text files read line by line, whatever their line ends: CR LF, LF or CR alone each end one line.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace marvolen {

// The next line of `text` from `pos`, without its line end; `pos` moves past it. A last line
// without an end is a line; at the end of the text, an empty line and `pos` stays.
std::string_view NextLine(std::string_view text, std::size_t& pos);

// Every line of `text` without its end (NextLine until the text ends): "A\r\nB" and "A\nB\n" are
// both A, B; an empty text has no line.
std::vector<std::string> SplitLines(std::string_view text);

}  // namespace marvolen
