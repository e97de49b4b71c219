/*
 * Checks the sources of time and chance: a virtual clock that moves by Advance and Sleep, a system
 * clock, conversion between dates and day numbers, and seeded random draws.
 */
#include "platform/clock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace marvolen {
namespace {

TEST(VirtualClock, MovesOnlyWhenToldAndCrossesMidnight) {
  VirtualClock clock(DateTime{Date{12, 31, 2026}, TimeOfDay{23, 59, 58}});
  EXPECT_EQ(clock.Now().time, (TimeOfDay{23, 59, 58}));
  // 58 + 1.5 shows as 59, but the half second is kept: the next 0.5 reaches 60 and carries through
  // to the new year.
  clock.Advance(1.5);
  EXPECT_EQ(clock.Now().time, (TimeOfDay{23, 59, 59}));
  clock.Sleep(0.5);
  EXPECT_EQ(clock.Now(), (DateTime{Date{1, 1, 2027}, TimeOfDay{0, 0, 0}}));
}

TEST(SystemClock, LengthsThatAreNotPositiveNumbersReturnAtOnce) {
  auto clock = MakeSystemClock();
  for (double seconds : {0.0, -1.0, std::nan(""), -std::numeric_limits<double>::infinity()}) {
    clock->Sleep(seconds);  // a wait here would hang the test
  }
  SUCCEED();
}

TEST(Civil, DaysRoundTrip) {
  // 2000 is a leap year and 1900 is not, and the 1900 date lies before day 0, so negative day
  // numbers are covered too.
  for (Date date : {Date{1, 1, 1970}, Date{2, 29, 2000}, Date{3, 1, 1900}, Date{12, 31, 2099}}) {
    EXPECT_EQ(CivilFromDays(DaysFromCivil(date)), date);
  }
  EXPECT_EQ(DaysFromCivil(Date{1, 1, 1970}), 0);
  EXPECT_EQ(DaysFromCivil(Date{3, 1, 2024}) - DaysFromCivil(Date{2, 28, 2024}), 2);
}

TEST(SeededRandom, SameSeedSameDrawsInRange) {
  SeededRandom first(42);
  SeededRandom second(42);
  for (int i = 0; i < 1000; ++i) {
    double value = first.NextUniform();
    EXPECT_EQ(value, second.NextUniform());
    EXPECT_GE(value, 0.0);
    EXPECT_LT(value, 1.0);
  }
  SeededRandom other(43);
  // A fresh source is needed, as the first two have already moved on.
  EXPECT_NE(SeededRandom(42).NextUniform(), other.NextUniform());
}

}  // namespace
}  // namespace marvolen
