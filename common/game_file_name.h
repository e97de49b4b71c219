#pragma once
#include <string>

namespace marvolen {

inline constexpr int kMaxGameNumber = 100;

// "MARVOLEN." and the game number as three digits: game 7 is MARVOLEN.007. 1 <= number <= 100.
std::string GameFileName(int number);
// The number as three digits with leading zeros: 5 gives "005".
std::string GameNumberText(int number);

}  // namespace marvolen
