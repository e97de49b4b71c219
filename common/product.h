#pragma once
// The product's fixed texts, shared by both programs.
#include <cstddef>
#include <string>

#include "common/version.h"

namespace marvolen {

inline constexpr const char* kProductName = "Marvolen";
// "Marvolen Ver " and the version: the title of the menu, the game listing, the board, the
// bulletins and the Hall of Fame.
inline std::string ProductTitle() { return std::string(kProductName) + " Ver " + kProductVersion; }

// The credit line of the menu, the game listing and the bulletins; it starts in column 59, so it
// is at most 22 characters.
inline constexpr const char* kCreditLine = "(c) Marvolen Software";

// What follows BbsName on a heading line (the menu, the game listing): spaces, then the credit
// line, so that it starts in column 59.
inline std::string BbsCreditLine(const std::string& bbs_name) {
  int spaces = 58 - static_cast<int>(bbs_name.size());
  return std::string(spaces > 0 ? static_cast<std::size_t>(spaces) : 0, ' ') + kCreditLine;
}

}  // namespace marvolen
