#pragma once
// Dates and times as the files and screens show them.
//   MM-DD-YYYY  the log, the scoreboard, the bulletins, the menu
//   MM-DD-YY    the start of a game's LastMoveTime
//   hh:mm:ss    the time of day (24 hours)
#include <optional>
#include <string>
#include <string_view>

namespace marvolen {

struct Date {
  int month = 1;  // 1-12
  int day = 1;    // 1-31
  int year = 1970;
  friend bool operator==(const Date&, const Date&) = default;
};

struct TimeOfDay {
  int hour = 0;
  int minute = 0;
  int second = 0;
  friend bool operator==(const TimeOfDay&, const TimeOfDay&) = default;
};

struct DateTime {
  Date date;
  TimeOfDay time;
  friend bool operator==(const DateTime&, const DateTime&) = default;
};

std::string FormatDate4(const Date& date);            // "12-19-1991"
std::string FormatDate2(const Date& date);            // "12-19-91"
std::string FormatTime(const TimeOfDay& time);        // "09:05:07"
std::string FormatHourMinute(const TimeOfDay& time);  // "09:05"

// A LastMoveTime text: MM-DD-YY, a space, the time text, cut to 17 characters.
std::string LastMoveText(const Date& date, std::string_view time_text);

}  // namespace marvolen
