/*
 * Keeps a list of names in a text file and tells whether the current caller is on it. The query
 * and the change both read the whole file through one parser, and a change writes the whole list
 * back through the formatter, so lines the parser refuses disappear at the next rewrite. Names
 * match byte for byte.
 */
#include "session/words_choice.h"

#include <algorithm>

#include "common/error_numbers.h"
#include "common/line_split.h"

namespace marvolen {
namespace {

// A stored caller name is cut to the 25 characters of a name field.
constexpr std::size_t kMaxStoredName = 25;

bool CanBeName(std::string_view line) {
  if (line.empty() || line.size() > kMaxStoredName) return false;
  if (line.front() == ' ' || line.back() == ' ') return false;
  // Bytes 0x80 to 0xfe pass; the cast keeps them from comparing as negative where char is signed.
  return std::none_of(line.begin(), line.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7f || byte == 0xff;
  });
}

}  // namespace

std::vector<std::string> ParseWordsCallers(std::string_view text) {
  std::vector<std::string> names;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::string_view line = NextLine(text, pos);
    // NextLine takes a last line without its end too: such a line was cut off.
    const bool ended = text[pos - 1] == '\n' || text[pos - 1] == '\r';
    if (!ended || !CanBeName(line)) continue;
    if (std::find(names.begin(), names.end(), line) == names.end()) names.emplace_back(line);
  }
  return names;
}

std::string FormatWordsCallers(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += name + "\r\n";
  return text;
}

bool CallerKeepsWords(DoorContext& context) {
  if (!context.extensions.access.words) return false;
  Result<std::string> text = context.files.ReadFile(kWordsCallersFileName);
  if (!text) return false;
  const std::vector<std::string> names = ParseWordsCallers(*text);
  return std::find(names.begin(), names.end(), context.StoredCallerName()) != names.end();
}

void KeepWordsChoice(DoorContext& context, bool on) {
  // Taken before the read and held until return, because the new list is built from what was read.
  const std::unique_ptr<FileLock> held = context.HoldIndex(context.section);
  Result<std::string> text = context.files.ReadFile(kWordsCallersFileName);
  // A missing file counts as an empty list. Any other failure stops here, since a list built from
  // nothing would drop the other callers' names.
  if (!text && text.number() != kFileNotFound) {
    context.WriteLog(std::string(kWordsCallersFileName) +
                     " could not be read, the caller's choice is not kept: " + text.error().detail);
    return;
  }
  std::vector<std::string> names = text ? ParseWordsCallers(*text) : std::vector<std::string>{};
  const std::string caller = context.StoredCallerName();
  const bool kept = std::find(names.begin(), names.end(), caller) != names.end();
  // Unchanged, the file is left alone (and what is in it that names nobody with it).
  if (kept == on) return;
  if (on) {
    // A name the parser would refuse is not added: the next read would skip it.
    if (!CanBeName(caller)) return;
    names.push_back(caller);
  } else {
    std::erase(names, caller);
  }
  if (Status written = context.files.ReplaceFile(kWordsCallersFileName, FormatWordsCallers(names));
      !written) {
    context.WriteLog(
        std::string(kWordsCallersFileName) +
        " could not be written, the caller's choice is not kept: " + written.error().detail);
  }
}

}  // namespace marvolen
