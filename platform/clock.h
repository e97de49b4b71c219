#pragma once
// The clock and the random source. The programs take both from their top level; tests hand in a
// VirtualClock (time moves only when told to, Sleep included) and a SeededRandom.
#include <cstdint>
#include <memory>

#include "common/dates.h"

namespace marvolen {

class Clock {
 public:
  virtual ~Clock() = default;
  virtual DateTime Now() = 0;
  // Waits `seconds` (the maintenance utility's pauses; the door waits inside the door library).
  virtual void Sleep(double seconds) = 0;
};

// Local time of the machine.
std::unique_ptr<Clock> MakeSystemClock();

// A clock for tests: starts at `start` and moves only by Advance or Sleep.
class VirtualClock final : public Clock {
 public:
  explicit VirtualClock(DateTime start) : start_(start) {}
  DateTime Now() override;
  void Sleep(double seconds) override { Advance(seconds); }
  void Advance(double seconds) { elapsed_ += seconds; }
  double elapsed() const { return elapsed_; }

 private:
  DateTime start_;
  double elapsed_ = 0;
};

// Uniform numbers in [0, 1).
class RandomSource {
 public:
  virtual ~RandomSource() = default;
  virtual double NextUniform() = 0;
  // 0 <= result < count.
  int NextBelow(int count);
};

// A small, fully specified generator (splitmix64), so a seed gives the same draws everywhere.
class SeededRandom final : public RandomSource {
 public:
  explicit SeededRandom(uint64_t seed) : state_(seed) {}
  double NextUniform() override;

 private:
  uint64_t state_;
};

// Seeded from the time of day, as the door has always seeded its draws.
std::unique_ptr<RandomSource> MakeTimeSeededRandom();

// Days since 1970-01-01 for a proleptic Gregorian date, and back.
int64_t DaysFromCivil(const Date& date);
Date CivilFromDays(int64_t days);

}  // namespace marvolen
