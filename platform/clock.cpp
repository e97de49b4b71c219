/*
 * Converts between dates and day counts, tells real or simulated time, and makes the random draws.
 * The simulated clock adds its elapsed seconds to a start time as one count of seconds, so carries
 * over midnight and month ends come from CivilFromDays. Integer draws rest on NextUniform, whose
 * seeded form advances one 64-bit state per draw.
 */
#include "platform/clock.h"

#include <time.h>

#include <algorithm>
#include <cerrno>
#include <cmath>

namespace marvolen {

int64_t DaysFromCivil(const Date& date) {
  // Years run from March, so a leap day falls at the end: 1970-01-01 gives y 1969, era 4, yoe 369,
  // doy 306, and the final sum is 0.
  int64_t y = date.year - (date.month <= 2 ? 1 : 0);
  int64_t era = (y >= 0 ? y : y - 399) / 400;
  int64_t yoe = y - era * 400;
  int64_t mp = (date.month + 9) % 12;
  int64_t doy = (153 * mp + 2) / 5 + date.day - 1;
  int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

Date CivilFromDays(int64_t days) {
  days += 719468;
  int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  int64_t doe = days - era * 146097;
  int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  int64_t y = yoe + era * 400;
  int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  int64_t mp = (5 * doy + 2) / 153;
  int64_t d = doy - (153 * mp + 2) / 5 + 1;
  int64_t m = mp < 10 ? mp + 3 : mp - 9;
  return Date{static_cast<int>(m), static_cast<int>(d), static_cast<int>(y + (m <= 2 ? 1 : 0))};
}

DateTime VirtualClock::Now() {
  int64_t start_seconds = DaysFromCivil(start_.date) * 86400 + start_.time.hour * 3600 +
                          start_.time.minute * 60 + start_.time.second;
  // The small addition keeps rounding from losing a second: ten sleeps of 0.1 add up to slightly
  // less than 1.
  int64_t now = start_seconds + static_cast<int64_t>(std::floor(elapsed_ + 1e-9));
  // Rounds down before 1970 too: -1 gives day -1 and 86399 seconds, which is 23:59:59.
  int64_t days = now >= 0 ? now / 86400 : (now - 86399) / 86400;
  int64_t seconds = now - days * 86400;
  return DateTime{CivilFromDays(days),
                  TimeOfDay{static_cast<int>(seconds / 3600), static_cast<int>(seconds / 60 % 60),
                            static_cast<int>(seconds % 60)}};
}

namespace {

class SystemClock final : public Clock {
 public:
  DateTime Now() override {
    time_t now = ::time(nullptr);
    struct tm local {};
    ::localtime_r(&now, &local);
    return DateTime{Date{local.tm_mon + 1, local.tm_mday, local.tm_year + 1900},
                    TimeOfDay{local.tm_hour, local.tm_min, local.tm_sec}};
  }
  // Waits `seconds`, at most a day; nothing for a length that is not a positive number.
  void Sleep(double seconds) override {
    // Written as a negation so that NaN returns here as well.
    if (!(seconds > 0)) return;
    seconds = std::min(seconds, 86400.0);
    struct timespec wait {};
    wait.tv_sec = static_cast<time_t>(seconds);
    wait.tv_nsec = static_cast<long>((seconds - static_cast<double>(wait.tv_sec)) * 1e9);
    // An interrupted nanosleep leaves the remaining time in `wait`, so the loop sleeps only the
    // rest.
    while (::nanosleep(&wait, &wait) != 0 && errno == EINTR) {
    }
  }
};

}  // namespace

std::unique_ptr<Clock> MakeSystemClock() { return std::make_unique<SystemClock>(); }

int RandomSource::NextBelow(int count) {
  int value = static_cast<int>(NextUniform() * count);
  // Guards against the product rounding up to `count`, which must be at least 1.
  return value < count ? value : count - 1;
}

double SeededRandom::NextUniform() {
  state_ += 0x9E3779B97F4A7C15ull;
  uint64_t z = state_;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  z ^= z >> 31;
  // The top 53 bits fit a double exactly, so the result stays below 1.
  return static_cast<double>(z >> 11) * (1.0 / 9007199254740992.0);
}

std::unique_ptr<RandomSource> MakeTimeSeededRandom() {
  struct timespec now {};
  ::clock_gettime(CLOCK_REALTIME, &now);
  struct tm local {};
  ::localtime_r(&now.tv_sec, &local);
  // The cast comes before the multiplication, since nanoseconds of a day overflow 32 bits.
  uint64_t seed = static_cast<uint64_t>(local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec) *
                      1000000000ull +
                  static_cast<uint64_t>(now.tv_nsec);
  return std::make_unique<SeededRandom>(seed);
}

}  // namespace marvolen
