/*
 * Walks a text line by line through a position the caller holds; the lines NextLine returns are
 * views into that text.
 */
#include "common/line_split.h"

namespace marvolen {

std::string_view NextLine(std::string_view text, std::size_t& pos) {
  const std::size_t start = pos;
  while (pos < text.size() && text[pos] != '\r' && text[pos] != '\n') ++pos;
  const std::string_view line = text.substr(start, pos - start);
  // Steps onto the LF of a CR LF pair, so the pair ends one line, not two.
  if (pos < text.size() && text[pos] == '\r' && pos + 1 < text.size() && text[pos + 1] == '\n') {
    ++pos;
  }
  if (pos < text.size()) ++pos;
  return line;
}

std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t pos = 0;
  while (pos < text.size()) lines.emplace_back(NextLine(text, pos));
  return lines;
}

}  // namespace marvolen
