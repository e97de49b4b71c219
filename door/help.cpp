#include "door/help.h"

#include <string>
#include <vector>

#include "common/line_split.h"

namespace marvolen {
namespace {

constexpr unsigned char kEscape = 27;

// The sysop's text may hold anything; the caller gets printable characters and the escape
// character only. The library passes each whole ANSI sequence that an escape starts (colour mode)
// or removes it (plain mode), and drops an escape that starts none.
std::string Printable(const std::string& line) {
  std::string shown;
  for (char c : line) {
    auto byte = static_cast<unsigned char>(c);
    if (byte == '\t') {
      shown += ' ';
    } else if ((byte >= 32 && byte != 127 && byte != 255) || byte == kEscape) {
      shown += c;
    }
  }
  return shown;
}

}  // namespace

Next HelpCommand(DoorContext& context) {
  DoorLibrary& door = context.door;
  std::string text;
  context.trap.Run(context.section, [&]() -> Status {
    Result<std::string> read = context.files.ReadFile(kHelpFileName);
    if (!read) return read.status();
    text = std::move(read).value();
    return Status::Ok();
  });
  if (context.trap.NotFoundFlag == 1) {
    context.trap.NotFoundFlag = 0;
    // The caller asks for a comment to the sysop; the log tells the sysop anyway.
    context.WriteLog(std::string("Instruction file ") + kHelpFileName +
                     " is missing - the caller asked for help (H)");
    door.ShowLine("Please leave a C)omment to Sysop, and tell him the instruction file");
    door.ShowLine("for Marvolen [MARVOLEN.INS] is missing!");
    door.WaitKey();
    return Next::kMenu;
  }
  door.ClearScreen();
  int counter = 0;
  for (const std::string& line : SplitLines(text)) {
    context.state.AnsiTextFlag = 1;
    door.ShowLine(Printable(line));
    if (++counter == kLinesPerPage) {
      door.MorePrompt();
      if (context.state.Reply == "N") return Next::kMenu;
      counter = 0;
    }
  }
  door.WaitKey();
  return Next::kMenu;
}

}  // namespace marvolen
