/*
 * Builds the date and time texts from zero-padded fields, without checking that the values form a
 * real date or time.
 */
#include "common/dates.h"

#include <cstdio>

namespace marvolen {
namespace {

std::string TwoDigits(int value) {
  char text[16];
  // Keeps the last two digits and drops the sign: 1991 gives "91", 2005 gives "05".
  std::snprintf(text, sizeof text, "%02d", value % 100 < 0 ? -(value % 100) : value % 100);
  return text;
}

}  // namespace

std::string FormatDate4(const Date& date) {
  char text[32];
  std::snprintf(text, sizeof text, "%02d-%02d-%04d", date.month, date.day, date.year);
  return text;
}

std::string FormatDate2(const Date& date) {
  return TwoDigits(date.month) + "-" + TwoDigits(date.day) + "-" + TwoDigits(date.year);
}

std::string FormatTime(const TimeOfDay& time) {
  return TwoDigits(time.hour) + ":" + TwoDigits(time.minute) + ":" + TwoDigits(time.second);
}

std::string FormatHourMinute(const TimeOfDay& time) {
  return TwoDigits(time.hour) + ":" + TwoDigits(time.minute);
}

std::string LastMoveText(const Date& date, std::string_view time_text) {
  std::string text = FormatDate2(date) + " " + std::string(time_text);
  // MM-DD-YY, the space and hh:mm:ss make exactly 17; shorter texts are not padded.
  if (text.size() > 17) text.resize(17);
  return text;
}

}  // namespace marvolen
