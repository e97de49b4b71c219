/*
 * Tracks when a call runs out of time or sits idle too long, and words the notices for it. It
 * reads no clock: callers pass `now` in the same unit as the start and the minute length.
 * NextDeadline tells when something next falls due, and Check reports it and records warnings as
 * given, which moves the next deadline on.
 */
#include "platform/doorkit/call_timer.h"

#include <algorithm>
#include <cmath>

namespace marvolen {
namespace {

constexpr int kWarningMarks[] = {5, 1};  // minutes left

}  // namespace

CallTimer::CallTimer(double start, int limit_minutes, int idle_minutes, double minute_seconds)
    : minute_(minute_seconds),
      end_(start + minute_seconds * std::max(limit_minutes, 1)),
      idle_minutes_(idle_minutes),
      last_key_(start) {
  // A mark is still to come while it is below warned_at_: a limit of 60 leaves 5 and 1, a limit of
  // 5 leaves only 1, a limit of 1 none.
  warned_at_ = limit_minutes + 1;
  // Marks the call starts below are not warned of: the prompt shows the minutes anyway.
  for (int mark : kWarningMarks) {
    if (limit_minutes <= mark) warned_at_ = mark;
  }
}

void CallTimer::WaitBegins(double now) {
  // A wait beginning at the same or an earlier time keeps idle_warned_, so the idle warning is not
  // repeated.
  if (now > last_key_) {
    last_key_ = now;
    idle_warned_ = false;
  }
}

double CallTimer::NextWarning() const {
  // Marks must stay in falling order, as the first one pending is taken as the earliest.
  for (int mark : kWarningMarks) {
    if (mark < warned_at_) return end_ - minute_ * mark;
  }
  return kNever;
}

double CallTimer::NextDeadline() const {
  double next = std::min(end_, NextWarning());
  if (idle_minutes_ > 0) {
    double idle_end = last_key_ + minute_ * idle_minutes_;
    // With an idle limit of one minute the warning would fall due at once, so only the end counts.
    next = std::min(next, idle_warned_ || idle_minutes_ < 2 ? idle_end : idle_end - minute_);
  }
  return next;
}

// The end of the call goes before idling. A time warning due together with an idle warning is left
// for the next Check.
TimerEvent CallTimer::Check(double now) {
  if (now >= end_) return TimerEvent::kTimeUp;
  if (idle_minutes_ > 0) {
    double idle_end = last_key_ + minute_ * idle_minutes_;
    if (now >= idle_end) return TimerEvent::kIdleUp;
    if (!idle_warned_ && idle_minutes_ >= 2 && now >= idle_end - minute_) {
      idle_warned_ = true;
      return TimerEvent::kIdleWarning;
    }
  }
  double warning = NextWarning();
  if (now >= warning) {
    // A late check passes several marks at once: with half a minute left both are marked done and
    // one warning is given.
    for (int mark : kWarningMarks) {
      if (mark < warned_at_ && now >= end_ - minute_ * mark) warned_at_ = mark;
    }
    return TimerEvent::kTimeWarning;
  }
  return TimerEvent::kNone;
}

int CallTimer::MinutesLeft(double now) const {
  double left = std::max(0.0, end_ - now);
  // Part minutes count as whole ones, so 61 seconds of 60-second minutes give 2; the subtraction
  // stops rounding noise from adding a minute.
  return static_cast<int>(std::ceil(left / minute_ - 1e-9));
}

std::string MinutesText(int minutes) {
  return std::to_string(minutes) + (minutes == 1 ? " minute" : " minutes");
}

TimerNotice NoticeOf(TimerEvent event, int minutes_left, int idle_minutes) {
  switch (event) {
    case TimerEvent::kNone: break;
    case TimerEvent::kTimeWarning:
      return {"*** " + MinutesText(minutes_left) + " left in the door ***", false, ""};
    case TimerEvent::kIdleWarning:
      return {"*** Are you still there?  Press a key, or the door closes in one minute ***", false,
              ""};
    case TimerEvent::kTimeUp:
      return {"*** Your time in the door is used up.  Back to the BBS you go ***", true,
              "Caller's time in the door is used up - back to the BBS"};
    case TimerEvent::kIdleUp:
      return {"*** No key for " + MinutesText(idle_minutes) + ".  Back to the BBS you go ***", true,
              "No key for " + MinutesText(idle_minutes) + " - caller sent back to the BBS"};
  }
  return {};
}

}  // namespace marvolen
