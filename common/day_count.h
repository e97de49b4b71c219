#pragma once
// Day counts of the maintenance utility's idle test. Every year has 365 days and February always
// 28; there is no leap-year rule.
#include <string_view>

#include "common/dates.h"

namespace marvolen {

inline constexpr int kMonthLengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// Whether `last_move_time` starts with a MM-DD-YY date (digits in characters 1-2, 4-5 and 7-8).
// "**" (nobody has joined or moved yet) and any text that is no date have none.
bool HasMoveDate(std::string_view last_move_time);

// Days from the MM-DD-YY date at the start of `last_move_time` to `today`; negative for a date
// in the future. The two-digit year is read as the year nearest to today's with those two digits
// (an exact tie goes to the earlier one), so 12-28-99 is 30 days before 01-27-2000. A part that
// is not a number counts as 0.
int DaysSinceLastMove(std::string_view last_move_time, const Date& today);

}  // namespace marvolen
