/*
 * Draws the main menu and runs the loop that turns replies into commands. RunMenu has ShowMenu
 * draw, then CommandPrompt leaves the answer in the session's Reply, which is looked up in the
 * command table. The handler's return value decides whether the menu is drawn again or only the
 * prompt. The loop has no exit of its own: it ends when a command throws its way out.
 */
#include "door/menu.h"

#include <string>

#include "door/commands.h"

namespace marvolen {
namespace {

// The date, this gap and the eight-character time fill the 80 columns of the line.
constexpr std::size_t kMenuDateGap = 62;

std::string DoubleRule() { return std::string(79, static_cast<char>(205)); }

}  // namespace

void ShowMenu(DoorContext& context) {
  DoorLibrary& door = context.door;
  SessionState& state = context.state;
  // Runs at every drawing of the menu, so a handler that returns to the prompt alone skips this
  // reset.
  context.ResetVisit();
  door.ClearScreen();
  std::string title = ProductTitle();
  if (context.ExpertMode == 0) {
    door.ShowLine();
    // In words the heading's column padding is ", " and its rule is left out.
    const bool words = state.WordsMode != 0;
    door.ShowText(kCyan, state.BbsName);
    door.ShowLine(kCyan, words ? std::string(", ") + kCreditLine : BbsCreditLine(state.BbsName));
    // A date of 10 characters, the gap of 62 and the time of 8 make 80. GetTime has to come before
    // TimeText is read, since it refreshes that text.
    door.ShowText(kCyan, context.Date4() + (words ? ", " : std::string(kMenuDateGap, ' ')));
    door.GetTime();
    door.ShowLine(kCyan, state.TimeText);
    door.ShowLine();
    state.HeadingFlag = 1;
    door.ShowLine(kCyan, title);
    if (!words) door.ShowLine(kGreen, DoubleRule());
    door.ShowLine();
    for (const Command& command : MenuCommands()) {
      if (command.menu_words.empty() || !Offered(command, context.extensions)) continue;
      state.MenuHint = 15;
      door.ShowLine(command.menu_color, MenuLineText(command));
    }
  } else {
    state.HeadingFlag = 1;
    door.ShowLine(kCyan, title);
    if (state.WordsMode == 0) door.ShowLine(kGreen, DoubleRule());
    door.ShowLine();
    door.ShowPrompt(kMagenta, ExpertLineText(context.extensions));
    door.ShowLine();
  }
}

Next RedrawMenu(DoorContext&) { return Next::kMenu; }

void CommandPrompt(DoorContext& context) {
  DoorLibrary& door = context.door;
  door.ShowLine();
  door.ShowPrompt(MinutesLeftText(context.state.MinutesLeft) + "Enter Marvolen Door Command? ");
  door.ReadLine();
}

void RunMenu(DoorContext& context) {
  bool show_menu = true;
  for (;;) {
    if (show_menu) {
      context.section = kSectionMenu;
      ShowMenu(context);
    }
    CommandPrompt(context);
    const Command* chosen = nullptr;
    for (const Command& command : MenuCommands()) {
      // A command that is not offered is passed over here, so its letter gets the same answer as
      // an unknown one.
      if (context.state.Reply == command.reply && Offered(command, context.extensions)) {
        chosen = &command;
        break;
      }
    }
    if (chosen == nullptr || chosen->handler == nullptr) {
      context.door.ShowLine("Command not understood.  Please try again . . . ");
      show_menu = false;
      continue;
    }
    // Set before the handler runs, because handlers pass the section on to the error trap.
    context.section = chosen->section;
    // A page with no chat lines set up returns kPrompt, so its apology stays on the screen; "?"
    // returns kMenu and the menu is redrawn.
    show_menu = chosen->handler(context) == Next::kMenu;
  }
}

}  // namespace marvolen
