#pragma once
// The sysop's commands of mvkill that work on the game folder one at a time, found by their
// option from one table: what they are given, their usage and one line of help each (for
// `mvkill --help`), and what runs them.
//   mvkill --list [--color] [GAME-FOLDER]
//   mvkill --show N [--color] [GAME-FOLDER]
//   mvkill --check [GAME-FOLDER]
//   mvkill --ratings [GAME-FOLDER]
// GAME-FOLDER defaults to the current directory. The hidden --test-pause MILLISECONDS (1 to
// 1000, not in the usage) makes a second of the commands' waits for a lock last that long, so a
// test of the real program meets the limit of the retries at once.
#include <functional>
#include <memory>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/files.h"

namespace marvolen {

// What a command is given, its options taken out.
struct ConsoleArgs {
  FileSystem& files;  // the game folder
  Clock& clock;
  std::ostream& out;
  std::ostream& errors;
  std::vector<std::string> operands;  // the command's own words, before GAME-FOLDER
  bool color = false;                 // --color: ANSI colours in the output
  // Opens another folder (the league's fileboxes and interbbs/sent/); may be empty.
  std::function<std::unique_ptr<FileSystem>(const std::string&)> open_directory;
};

struct ConsoleCommand {
  const char* option;  // "--list"
  const char* usage;   // "mvkill --list [--color] [GAME-FOLDER]"
  const char* help;    // one line for --help
  int operands;        // how many words the command takes before GAME-FOLDER
  bool color;          // whether it takes --color
  int (*run)(ConsoleArgs& args);
};

// The exit status of a command that could not look at the folder at all: it is not there, or its
// MARVOLEN.LCK cannot be opened for writing (so no lock can be taken).
inline constexpr int kConsoleCannotLook = 2;

// Every command of the table, in the order --help lists them.
std::span<const ConsoleCommand> ConsoleCommands();
// The command whose option is `option`; null for none.
const ConsoleCommand* FindConsoleCommand(const std::string& option);

// Runs `command` from the command line `args` (args[0] is its option): the options, the
// operands, the folder; a word that does not fit is a usage error (64, on `errors`).
// `open_folder` opens the game folder; `clock` is the real one.
int RunConsoleCommand(
    const ConsoleCommand& command, const std::vector<std::string>& args,
    const std::function<std::unique_ptr<FileSystem>(const std::string&)>& open_folder, Clock& clock,
    std::ostream& out, std::ostream& errors);

}  // namespace marvolen
