/*
 * Pins the date and time texts: fields are padded to two digits, 2007 shortens to 07, and a move
 * time of 10:11:12.345 loses its fraction.
 */
#include "common/dates.h"

#include <gtest/gtest.h>

namespace marvolen {
namespace {

TEST(Dates, Texts) {
  Date date{12, 19, 1991};
  EXPECT_EQ(FormatDate4(date), "12-19-1991");
  EXPECT_EQ(FormatDate2(date), "12-19-91");
  EXPECT_EQ(FormatDate2(Date{3, 5, 2007}), "03-05-07");
  EXPECT_EQ(FormatTime(TimeOfDay{9, 5, 7}), "09:05:07");
  EXPECT_EQ(FormatHourMinute(TimeOfDay{23, 59, 1}), "23:59");
  EXPECT_EQ(LastMoveText(Date{1, 2, 2026}, "10:11:12"), "01-02-26 10:11:12");
  EXPECT_EQ(LastMoveText(Date{1, 2, 2026}, "10:11:12.345"), "01-02-26 10:11:12");
}

}  // namespace
}  // namespace marvolen
