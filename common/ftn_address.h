#pragma once
// An FTN node address, zone:net/node ("21:1/101"): how the boards of a league name each other.
#include <compare>
#include <optional>
#include <string>
#include <string_view>

namespace marvolen {

struct FtnAddress {
  int zone = 0;  // 1-32767
  int net = 0;   // 1-32767
  int node = 0;  // 0-32767
  friend auto operator<=>(const FtnAddress&, const FtnAddress&) = default;
};

// "zone:net/node" in decimal digits without leading zeros, nothing else (no point, no @domain,
// no blanks), so that each address has exactly one text.
std::optional<FtnAddress> ParseFtnAddress(std::string_view text);
std::string FtnAddressText(const FtnAddress& address);

}  // namespace marvolen
