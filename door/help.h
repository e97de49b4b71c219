#pragma once
// "H": the instruction file MARVOLEN.INS, paged every 20 lines.
#include "common/file_names.h"
#include "session/door_context.h"

namespace marvolen {

inline constexpr int kLinesPerPage = 20;

Next HelpCommand(DoorContext& context);

}  // namespace marvolen
