#pragma once
// The main menu's commands, one row each: the reply of the command prompt (compared whole and
// unconverted), its program section, its handler, and how the full menu and the expert line show
// it. The menu is made from this table in its order. A command with no handler answers as any
// unknown reply does.
#include <span>
#include <string>
#include <string_view>

#include "session/door_context.h"

namespace marvolen {

using CommandHandler = Next (*)(DoorContext&);

struct Command {
  std::string_view reply;
  int section;
  CommandHandler handler;
  // The full menu's line is "[" reply "]" then these words, in this colour; no words: the
  // command is on neither menu.
  std::string_view menu_words;
  int menu_color;
  // What the expert line shows of it; empty: the reply.
  std::string_view expert_label = {};
  // An extension's command: offered (on the menus, and answered) only when this says so of
  // MARVOLEN.INI's settings. None: always.
  bool (*offered)(const ExtensionSettings&) = nullptr;
};

// Whether `command` is on the menus and answered under `extensions`.
bool Offered(const Command& command, const ExtensionSettings& extensions);

// The table, in the order of the menu.
std::span<const Command> MenuCommands();

// "[B]egin a new game and wait".
std::string MenuLineText(const Command& command);
// "| B | C | G | Help | ... |": every command of the menu offered, in its order.
std::string ExpertLineText(const ExtensionSettings& extensions);

}  // namespace marvolen
