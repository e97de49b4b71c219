/*
 * Drives CallTimer with invented clock seconds, so the warnings and limits are tested without
 * waiting; a Check can use up a warning and move NextDeadline, so the order of the calls matters.
 */
#include "platform/doorkit/call_timer.h"

#include <gtest/gtest.h>

namespace marvolen {
namespace {

TEST(CallTimerTest, WarningsThenTimeUp) {
  CallTimer timer(1000, 10, 0);
  EXPECT_EQ(timer.MinutesLeft(1000), 10);
  EXPECT_EQ(timer.NextDeadline(), 1000 + 5 * 60);
  EXPECT_EQ(timer.Check(1000 + 4 * 60), TimerEvent::kNone);
  EXPECT_EQ(timer.Check(1000 + 5 * 60), TimerEvent::kTimeWarning);
  EXPECT_EQ(timer.Check(1000 + 5 * 60 + 1), TimerEvent::kNone);  // once
  EXPECT_EQ(timer.NextDeadline(), 1000 + 9 * 60);
  // 1600 - 1301 leaves 299 seconds, a little under five minutes, and the expected 5 shows that a
  // started minute counts as a whole one.
  EXPECT_EQ(timer.MinutesLeft(1000 + 5 * 60 + 1), 5);
  EXPECT_EQ(timer.Check(1000 + 9 * 60), TimerEvent::kTimeWarning);
  EXPECT_EQ(timer.NextDeadline(), 1000 + 10 * 60);
  EXPECT_EQ(timer.Check(1000 + 10 * 60), TimerEvent::kTimeUp);
}

TEST(CallTimerTest, OnlyKeysAndNewWaitsPutOffTheInactivityLimit) {
  CallTimer timer(0, 120, 5);
  EXPECT_EQ(timer.NextDeadline(), 4 * 60);
  EXPECT_EQ(timer.Check(4 * 60), TimerEvent::kIdleWarning);
  EXPECT_EQ(timer.NextDeadline(), 5 * 60);
  timer.KeyPressed(290);
  EXPECT_EQ(timer.NextDeadline(), 290 + 4 * 60);
  // The warning due at 530 was not collected; at 590 the full limit has passed, and that is the
  // event reported.
  EXPECT_EQ(timer.Check(290 + 5 * 60), TimerEvent::kIdleUp);
  timer.WaitBegins(1000);
  EXPECT_EQ(timer.Check(1001), TimerEvent::kNone);
}

}  // namespace
}  // namespace marvolen
