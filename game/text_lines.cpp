/*
 * Splits a line into words, matches a text against a fixed shape, and works out which line end a
 * file needs before more is appended.
 */
#include "game/text_lines.h"

namespace marvolen {

std::vector<std::string_view> SpaceFields(std::string_view line) {
  std::vector<std::string_view> fields;
  std::size_t pos = 0;
  while (pos < line.size()) {
    while (pos < line.size() && line[pos] == ' ') ++pos;
    const std::size_t start = pos;
    while (pos < line.size() && line[pos] != ' ') ++pos;
    // Trailing spaces lead to an empty run here, which is not a word.
    if (pos > start) fields.push_back(line.substr(start, pos - start));
  }
  return fields;
}

bool HasShape(std::string_view text, std::string_view shape) {
  if (text.size() != shape.size()) return false;
  for (std::size_t i = 0; i < shape.size(); ++i) {
    const bool digit = text[i] >= '0' && text[i] <= '9';
    // "03-15-1991" fits "99-99-9999"; "3-15-1991" has already failed by its size.
    if (shape[i] == '9' ? !digit : text[i] != shape[i]) return false;
  }
  return true;
}

Result<std::string> LineEndBeforeAppend(RandomFile& file) {
  Result<int64_t> size = file.Size();
  if (!size) return size.error();
  if (*size == 0) return std::string();
  Result<std::string> last = file.ReadAt(*size - 1, 1);
  if (!last) return last.error();
  // A last CR counts as a line end too, so no LF is added after it.
  if (last->empty() || last->back() == '\n' || last->back() == '\r') return std::string();
  return std::string("\r\n");
}

}  // namespace marvolen
