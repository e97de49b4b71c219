#pragma once
// The main menu's commands: the reply of the command prompt, compared whole and unconverted, in
// this order. A command with no handler answers as any unknown reply does.
#include <array>
#include <string_view>

#include "session/door_context.h"

namespace marvolen {

using CommandHandler = Next (*)(DoorContext&);

struct Command {
  std::string_view reply;
  int section;
  CommandHandler handler;
};

// The dispatch table, in the order of comparison.
const std::array<Command, 13>& MenuCommands();

}  // namespace marvolen
