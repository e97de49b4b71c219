#include <gtest/gtest.h>

#include "common/day_count.h"

namespace marvolen {
namespace {

struct DayCase {
  const char* last_move_time;
  Date today;
  int days;
};

TEST(DaysSinceLastMoveTest, CountsByThreeHundredSixtyFiveDayYears) {
  const DayCase cases[] = {
      {"12-20-90 10:00:00", {1, 5, 1991}, 16},
      {"05-20-90 10:00:00", {5, 10, 1991}, 355},
      {"11-10-90 10:00:00", {2, 3, 1991}, 85},
      // 28 February to 1 March is one day in every year, leap years included.
      {"02-28-91 23:59:59", {3, 1, 1991}, 1},
      {"02-28-24 08:00:00", {3, 1, 2024}, 1},
      {"02-28-00 08:00:00", {3, 1, 2000}, 1},
      // Same day, and the 44/45 edge of the idle limit.
      {"06-01-26 12:00:00", {6, 1, 2026}, 0},
      {"11-05-26 12:00:00", {12, 19, 2026}, 44},
      {"11-04-26 12:00:00", {12, 19, 2026}, 45},
      // In the future: negative, never idle.
      {"01-10-26 12:00:00", {1, 5, 2026}, -5},
      {"03-01-27 12:00:00", {1, 5, 2026}, -420},
      // Across the century: the two-digit year nearest to today's.
      {"12-28-99 22:00:00", {1, 27, 2000}, 30},
      {"01-27-00 22:00:00", {12, 28, 1999}, -30},
      {"12-20-90 10:00:00", {1, 5, 2091}, 16},
      // Exactly fifty years either way: the earlier year.
      {"01-01-76 10:00:00", {1, 1, 2026}, 18250},
      // A date that is not one: its parts read as 0.
      {"xx-yy-zz", {1, 10, 2026}, 9500},
  };
  for (const DayCase& row : cases) {
    SCOPED_TRACE(std::string(row.last_move_time) + " to " + FormatDate4(row.today));
    EXPECT_EQ(DaysSinceLastMove(row.last_move_time, row.today), row.days);
  }
}

TEST(DaysSinceLastMoveTest, OnlyDigitsInTheDatePlacesAreADate) {
  EXPECT_TRUE(HasMoveDate("12-20-90 10:00:00"));
  EXPECT_TRUE(HasMoveDate("12-20-90"));
  EXPECT_FALSE(HasMoveDate("**"));
  EXPECT_FALSE(HasMoveDate(""));
  EXPECT_FALSE(HasMoveDate("12-20-9"));
  EXPECT_FALSE(HasMoveDate("1a-20-90 10:00:00"));
  EXPECT_FALSE(HasMoveDate("garbage in here!!"));
}

}  // namespace
}  // namespace marvolen
