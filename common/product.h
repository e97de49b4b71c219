#pragma once
// The product's fixed texts, shared by both programs.

namespace marvolen {

inline constexpr const char* kProductName = "Marvolen";
inline constexpr const char* kProductVersion = "3.4";
// The credit line of the menu, the game listing and the bulletins; it starts in column 59, so it
// is at most 22 characters.
inline constexpr const char* kCreditLine = "(c) Marvolen Software";

}  // namespace marvolen
