#include "common/ftn_address.h"

#include <charconv>

namespace marvolen {
namespace {

constexpr int kMaxPart = 32767;

// Digits up to `stop` (or the end when stop is '\0'), as a number from `min` to kMaxPart.
bool TakePart(std::string_view& text, char stop, int min, int& out) {
  const std::size_t end = stop == '\0' ? text.size() : text.find(stop);
  if (end == std::string_view::npos || end == 0 || end > 5) return false;
  if (end > 1 && text[0] == '0') return false;  // one text per address: "06" is not 6
  for (std::size_t i = 0; i < end; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
  }
  int number = 0;
  std::from_chars(text.data(), text.data() + end, number);
  if (number < min || number > kMaxPart) return false;
  out = number;
  text.remove_prefix(stop == '\0' ? end : end + 1);
  return true;
}

}  // namespace

std::optional<FtnAddress> ParseFtnAddress(std::string_view text) {
  FtnAddress address;
  if (!TakePart(text, ':', 1, address.zone) || !TakePart(text, '/', 1, address.net) ||
      !TakePart(text, '\0', 0, address.node)) {
    return std::nullopt;
  }
  return address;
}

std::string FtnAddressText(const FtnAddress& address) {
  return std::to_string(address.zone) + ":" + std::to_string(address.net) + "/" +
         std::to_string(address.node);
}

}  // namespace marvolen
