#pragma once
// mvkill's forms, one row each: the option that starts it and its part of `mvkill --help`. A new
// form of mvkill is a row here (its help) and its dispatch in mvkill_main.cpp, or, for a sysop's
// command on the game folder, a row of console_commands.h; each form's work lives in a file of
// its own under maint/.
#include <span>
#include <string>
#include <string_view>

namespace marvolen {

struct MvkillCommand {
  const char* option;  // the first argument, "--end"; "" for the daily run
  const char* help;    // its "usage: ..." line and what it does, every line ending in "\n"
};

// Every form, in the order --help lists them: the daily run first.
std::span<const MvkillCommand> MvkillCommands();

// Whether `arg` starts a form of this table (the daily run's "" aside).
bool IsMvkillCommand(std::string_view arg);

// The text of `mvkill --help`: every form's help in order, then every sysop's command's.
std::string MaintenanceUsage();

}  // namespace marvolen
