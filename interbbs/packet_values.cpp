/*
 * Checks and converts the single values that packet lines hold, one value per call and with no
 * state kept between calls. Parsers give nullopt for a bad value instead of correcting it, and the
 * writers turn typed values back into text. Game serials and move counts both go through
 * ParsePacketCount, so they share its digit rules. IsPacketControl serves both GoodPacketText,
 * which refuses such bytes, and PacketText, which blanks them; text from PacketText therefore
 * passes GoodPacketText at the same limit, provided empty text is allowed there.
 */
#include "interbbs/packet_values.h"

#include <array>
#include <charconv>
#include <utility>

namespace marvolen {

bool IsPacketControl(unsigned char c) { return c < 32 || c == 127 || c == 255; }

bool GoodLeague(std::string_view name) {
  if (name.empty() || name.size() > kMaxLeagueNameLength) return false;
  for (char c : name) {
    const bool good = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                      c == '-' || c == '_';
    if (!good) return false;
  }
  return true;
}

namespace {

// A square as typed on the board: a row letter A-H and a column digit 0-7.
bool GoodSquare(std::string_view text) {
  return text.size() == 2 && text[0] >= 'A' && text[0] <= 'H' && text[1] >= '0' && text[1] <= '7';
}

}  // namespace

bool GoodPath(std::string_view path) {
  // A path of n steps takes 2 + 3n bytes: 5 for "F2-E3", 8 for "F2xD4xB6", 38 for twelve captures.
  // Checking the size first guarantees that path[2] exists and that the loop ends exactly on a
  // square.
  if (path.size() < 5 || path.size() > 2 + 3 * 12 || (path.size() - 2) % 3 != 0) return false;
  const char separator = path[2];
  if (separator != '-' && separator != 'x') return false;
  if (separator == '-' && path.size() != 5) return false;
  for (std::size_t at = 0; at < path.size(); at += 3) {
    if (!GoodSquare(path.substr(at, 2))) return false;
    // The last square has no separator after it: in an 8-byte path it starts at 6, and 6 + 2 is
    // the size.
    if (at + 2 < path.size() && path[at + 2] != separator) return false;
  }
  return true;
}

bool GoodHex(std::string_view text) {
  if (text.size() != 64) return false;
  for (char c : text) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

bool GoodPacketText(std::string_view text, std::size_t limit, bool may_be_empty) {
  if (text.size() > limit || (text.empty() && !may_be_empty)) return false;
  for (char c : text) {
    if (IsPacketControl(static_cast<unsigned char>(c))) return false;
  }
  // Empty text must be settled first, as front() and back() need at least one byte.
  return text.empty() || (text.front() != ' ' && text.back() != ' ');
}

std::optional<std::uint32_t> ParsePacketCount(std::string_view text, std::uint32_t max) {
  // Nine digits give at most 999999999, which fits 32 bits, so from_chars below cannot overflow
  // and its result needs no check.
  if (text.empty() || text.size() > 9 || text[0] == '0') return std::nullopt;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  std::uint32_t number = 0;
  std::from_chars(text.data(), text.data() + text.size(), number);
  if (number > max) return std::nullopt;
  return number;
}

std::optional<LeagueGameId> ParseLeagueGameId(std::string_view text) {
  // Splits at the first '#'; a second one lands in the serial and fails its digit check.
  const std::size_t hash = text.find('#');
  if (hash == std::string_view::npos) return std::nullopt;
  const std::optional<FtnAddress> home = ParseFtnAddress(text.substr(0, hash));
  const std::optional<std::uint32_t> serial =
      ParsePacketCount(text.substr(hash + 1), kMaxGameSerial);
  if (!home || !serial) return std::nullopt;
  return LeagueGameId{*home, *serial};
}

std::string LeagueGameIdText(const LeagueGameId& id) {
  return FtnAddressText(id.home) + "#" + std::to_string(id.serial);
}

namespace {

// Exactly `count` decimal digits.
std::optional<int> Digits(std::string_view text, std::size_t count) {
  if (text.size() != count) return std::nullopt;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

constexpr std::array<std::pair<LeagueEnding, std::string_view>, 4> kEndingNames = {{
    {LeagueEnding::kWin, "win"},
    {LeagueEnding::kDefault, "default"},
    {LeagueEnding::kTime, "time"},
    {LeagueEnding::kDraw, "draw"},
}};

}  // namespace

std::optional<Date> ParsePacketDate(std::string_view text) {
  if (text.size() != 10 || text[2] != '-' || text[5] != '-') return std::nullopt;
  const std::optional<int> month = Digits(text.substr(0, 2), 2);
  const std::optional<int> day = Digits(text.substr(3, 2), 2);
  const std::optional<int> year = Digits(text.substr(6, 4), 4);
  // The month's range must be settled before it indexes kLongest below.
  if (!month || !day || !year || *month < 1 || *month > 12 || *year < 1970) return std::nullopt;
  constexpr int kLongest[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (*day < 1 || *day > kLongest[*month - 1]) return std::nullopt;
  return Date{*month, *day, *year};
}

std::optional<int> ParseMoveCount(std::string_view text) {
  // ParsePacketCount refuses a leading zero, so a lone "0" is taken here; "00" and "07" still
  // fail.
  if (text == "0") return 0;
  const std::optional<std::uint32_t> count =
      ParsePacketCount(text, static_cast<std::uint32_t>(kMaxResultMoves));
  if (!count) return std::nullopt;
  return static_cast<int>(*count);
}

std::optional<LeagueEnding> ParseLeagueEnding(std::string_view text) {
  for (const auto& [ending, name] : kEndingNames) {
    if (name == text) return ending;
  }
  return std::nullopt;
}

std::string_view LeagueEndingText(LeagueEnding ending) {
  for (const auto& [each, name] : kEndingNames) {
    if (each == ending) return name;
  }
  return "win";
}

std::string PacketText(std::string_view text, std::size_t limit) {
  std::string clean;
  for (char c : text) clean += IsPacketControl(static_cast<unsigned char>(c)) ? ' ' : c;
  const std::size_t first = clean.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  // The limit counts from the first non-blank byte. Trailing blanks go after the cut, because the
  // cut can expose one: "AB CD" at limit 3 becomes "AB ", then "AB".
  clean = clean.substr(first, limit);
  while (!clean.empty() && clean.back() == ' ') clean.pop_back();
  return clean;
}

}  // namespace marvolen
