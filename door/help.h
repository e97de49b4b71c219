#pragma once
// "H": the instruction file MARVOLEN.INS, paged every 20 lines.
#include "session/door_context.h"

namespace marvolen {

inline constexpr const char* kHelpFileName = "MARVOLEN.INS";
inline constexpr int kLinesPerPage = 20;

Next HelpCommand(DoorContext& context);

}  // namespace marvolen
