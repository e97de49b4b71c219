#pragma once
// Today's date by the real clock, as the real door and mvkill write it ("12-19-1991", or
// "12-19-91" where the door writes it short): for tests of those processes, whose lines carry the
// day they ran.
#include <string>

#include "common/dates.h"
#include "platform/clock.h"

namespace marvolen::testing {

inline std::string TodaysDate4() { return FormatDate4(MakeSystemClock()->Now().date); }
inline std::string TodaysDate2() { return FormatDate2(MakeSystemClock()->Now().date); }

}  // namespace marvolen::testing
