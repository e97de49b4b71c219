#pragma once
// The call's two clocks: the time limit, counted from the door's own start (drop files are often
// wrong about the time left), with warnings at 5 minutes and at 1 minute; and the inactivity
// limit, which only real keys reset, with a warning a minute before it ends. Pure: times are
// seconds on a monotonic scale handed in by the caller. A minute is 60 of them, or what tests
// make it (the door's hidden --test-minute), so a real process runs out of time in seconds.
#include <limits>
#include <string>

namespace marvolen {

enum class TimerEvent { kNone, kTimeWarning, kTimeUp, kIdleWarning, kIdleUp };

class CallTimer {
 public:
  static constexpr double kNever = std::numeric_limits<double>::infinity();

  // `limit_minutes` from `start`; `idle_minutes` 0 for no inactivity limit.
  CallTimer(double start, int limit_minutes, int idle_minutes, double minute_seconds = 60.0);

  void KeyPressed(double now) {
    last_key_ = now;
    idle_warned_ = false;
  }
  // A wait for the caller begins: time spent in output and pauses before it is not idleness.
  void WaitBegins(double now);
  // The time of the next event.
  double NextDeadline() const;
  // The event due at `now` (each warning once).
  TimerEvent Check(double now);
  // Minutes left, rounded up.
  int MinutesLeft(double now) const;
  // Seconds until the call's time is up (0 once it is).
  double SecondsLeft(double now) const { return end_ > now ? end_ - now : 0.0; }
  int idle_minutes() const { return idle_minutes_; }
  double minute_seconds() const { return minute_; }

 private:
  double NextWarning() const;

  double minute_;
  double end_;
  int idle_minutes_;
  double last_key_;
  bool idle_warned_ = false;
  int warned_at_ = 0;  // the smallest warning mark (in minutes) already given
};

// What the caller is told when the timer's event comes, on a line of its own, and for the two
// events that end the call the activity log's line. The real library and the scripted one show
// the same texts.
struct TimerNotice {
  std::string text;
  bool ends_call = false;  // the time or the inactivity limit: nothing is drawn after it
  std::string log_line;    // set when the call ends
};
TimerNotice NoticeOf(TimerEvent event, int minutes_left, int idle_minutes);

// "1 minute", "5 minutes".
std::string MinutesText(int minutes);

}  // namespace marvolen
