/*
 * Reads the option text in one pass: each word is split at its first equals sign and its value
 * checked by ParseCharset or WholeNumber. A value that passes replaces the default; one that fails
 * leaves the setting as it was and adds a note. When a name comes twice, the last valid value
 * wins.
 */
#include "platform/doorkit/library_settings.h"

#include <optional>

#include "common/fields.h"

namespace marvolen {
namespace {

// Six digits at most keep the value within 999999, so the int cannot overflow; a sign or blank
// fails the digit test.
std::optional<int> WholeNumber(std::string_view text, int low, int high) {
  if (text.empty() || text.size() > 6) return std::nullopt;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (value < low || value > high) return std::nullopt;
  return value;
}

}  // namespace

std::optional<Charset> ParseCharset(std::string_view word) {
  std::string upper = UpperCased(word);
  if (upper == "CP437" || upper == "IBM437") return Charset::kCp437;
  if (upper == "UTF8" || upper == "UTF-8") return Charset::kUtf8;
  if (upper == "DETECT") return Charset::kDetect;
  if (upper == "AUTO") return Charset::kAuto;
  return std::nullopt;
}

LibrarySettings ParseLibrarySettings(std::string_view text) {
  LibrarySettings settings;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find_first_of(" \t,", pos);
    if (end == std::string_view::npos) end = text.size();
    std::string word = UpperCased(text.substr(pos, end - pos));
    // Two separators in a row give an empty word, skipped below; after the last word pos passes
    // the size and the loop ends.
    pos = end + 1;
    if (word.empty() || word == "DEFAULT") continue;
    std::size_t equals = word.find('=');
    std::string name = word.substr(0, equals);
    std::string value = equals == std::string::npos ? "" : word.substr(equals + 1);
    bool understood = false;
    if (name == "CHARSET") {
      std::optional<Charset> charset = ParseCharset(value);
      if (charset) settings.charset = *charset;
      understood = charset.has_value();
    } else if (name == "IDLE") {
      std::optional<int> minutes = WholeNumber(value, 0, 60);
      if (minutes) settings.idle_minutes = *minutes;
      understood = minutes.has_value();
    } else if (name == "MAXMIN") {
      std::optional<int> minutes = WholeNumber(value, 1, 1440);
      if (minutes) settings.max_minutes = *minutes;
      understood = minutes.has_value();
    }
    if (!understood) {
      settings.notes.push_back("LibSetting5: option " + word + " not understood, ignored");
    }
  }
  return settings;
}

}  // namespace marvolen
