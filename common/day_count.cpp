#include "common/day_count.h"

#include <cctype>
#include <cstdlib>

namespace marvolen {
namespace {

bool IsDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

// The number in the two characters at `offset` (as many leading digits as there are; 0 if none).
int TwoDigitValue(std::string_view text, std::size_t offset) {
  int value = 0;
  for (std::size_t i = offset; i < offset + 2 && i < text.size() && IsDigit(text[i]); ++i) {
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

int MonthLength(int month) { return month >= 1 && month <= 12 ? kMonthLengths[month - 1] : 0; }

// The year with the last two digits `two_digits` that lies nearest to `reference`.
int NearestYear(int two_digits, int reference) {
  int century = reference - ((reference % 100) + 100) % 100;
  int best = century + two_digits;
  for (int candidate : {century - 100 + two_digits, century + 100 + two_digits}) {
    int distance = std::abs(candidate - reference);
    int best_distance = std::abs(best - reference);
    if (distance < best_distance || (distance == best_distance && candidate < best)) {
      best = candidate;
    }
  }
  return best;
}

}  // namespace

bool HasMoveDate(std::string_view last_move_time) {
  if (last_move_time.size() < 8) return false;
  for (std::size_t i : {0u, 1u, 3u, 4u, 6u, 7u}) {
    if (!IsDigit(last_move_time[i])) return false;
  }
  return true;
}

int DaysSinceLastMove(std::string_view last_move_time, const Date& today) {
  const int gm = TwoDigitValue(last_move_time, 0);
  const int gd = TwoDigitValue(last_move_time, 3);
  const int gy = NearestYear(TwoDigitValue(last_move_time, 6), today.year);
  const int cm = today.month;
  const int cd = today.day;
  if (cm < 1 || cm > 12) return 0;  // no calendar date: nothing to count

  int years = today.year - gy;
  int span = 0;
  int part = 0;
  if (gm == cm) {
    span = cd - gd;
  } else {
    // The rest of the month of the last move, then whole months up to today's month.
    part = MonthLength(gm) - gd;
    int month = gm;
    for (;;) {
      ++month;
      if (month > 12) {
        month = 1;
        --years;
      }
      if (month == cm) {
        span += cd;
        break;
      }
      span += MonthLength(month);
    }
  }
  if (span < 0) {
    span += 365;
    --years;
  }
  return part + span + 365 * years;
}

}  // namespace marvolen
