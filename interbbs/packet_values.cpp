#include "interbbs/packet_values.h"

#include <charconv>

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
  if (path.size() < 5 || path.size() > 2 + 3 * 12 || (path.size() - 2) % 3 != 0) return false;
  const char separator = path[2];
  if (separator != '-' && separator != 'x') return false;
  if (separator == '-' && path.size() != 5) return false;
  for (std::size_t at = 0; at < path.size(); at += 3) {
    if (!GoodSquare(path.substr(at, 2))) return false;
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
  return text.empty() || (text.front() != ' ' && text.back() != ' ');
}

std::optional<std::uint32_t> ParsePacketCount(std::string_view text, std::uint32_t max) {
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

std::string PacketText(std::string_view text, std::size_t limit) {
  std::string clean;
  for (char c : text) clean += IsPacketControl(static_cast<unsigned char>(c)) ? ' ' : c;
  const std::size_t first = clean.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  clean = clean.substr(first, limit);
  while (!clean.empty() && clean.back() == ' ') clean.pop_back();
  return clean;
}

}  // namespace marvolen
