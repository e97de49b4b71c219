/*
 * Turns a command line of mvkill into a call of one of six commands and hands back its exit
 * status. A caller finds the table entry by its option; RunConsoleCommand then sorts the remaining
 * words by that entry's operand count and colour flag, opens the folder, and stops before the
 * command runs if the folder or its lock file cannot be used. The small functions at the top fit
 * the shared ConsoleArgs to each command's own parameters. They index operands without a check,
 * because the list has been cut to the entry's count by then.
 */
#include "maint/console_commands.h"

#include <array>

#include "common/error_numbers.h"
#include "common/fields.h"
#include "common/file_names.h"
#include "maint/console_check.h"
#include "maint/console_end.h"
#include "maint/console_list.h"
#include "maint/console_ratings.h"
#include "maint/console_rename.h"
#include "maint/console_show.h"
#include "maint/maintenance_run.h"
#include "platform/extensions_file.h"

namespace marvolen {
namespace {

int ListCommand(ConsoleArgs& args) {
  ConsoleLook look(args.files, args.clock);
  std::vector<std::string> problems;  // --check reports them
  const ExtensionSettings settings = LoadExtensionSettings(args.files, problems);
  return RunList(look, settings, args.color, args.out);
}

// operands[0] is there because the table gives --show one operand; it is still the typed text, not
// yet a checked number.
int ShowCommand(ConsoleArgs& args) {
  ConsoleLook look(args.files, args.clock);
  return RunShow(look, args.operands[0], args.color, args.out, args.errors);
}

// Takes no ConsoleLook and no clock, so --test-pause is accepted but changes nothing here.
int RatingsCommand(ConsoleArgs& args) { return PrintRatings(args.files, args.out, args.errors); }

int CheckCommand(ConsoleArgs& args) {
  ConsoleLook look(args.files, args.clock);
  return RunCheck(look, args.out);
}

// N and WINNER go on as typed; RunEnd checks them and returns the usage status itself.
// open_directory is needed for league games, whose packets go to other folders.
int EndCommand(ConsoleArgs& args) {
  return RunEnd(args.files, args.clock, args.open_directory, args.operands[0], args.operands[1],
                args.out, args.errors);
}

int RenameCommand(ConsoleArgs& args) {
  return RunRename(args.files, args.clock, args.operands[0], args.operands[1], args.out);
}

// The last three fields of an entry are its operand count, whether it takes --color, and its
// function. The count must cover each operand the function indexes: EndCommand reads operands[0]
// and operands[1], so its entry says 2. The order here is the order ConsoleCommands() gives.
constexpr std::array kCommands{
    ConsoleCommand{
        "--list", "mvkill --list [--color] [GAME-FOLDER]",
        "one line per game: its number, the players, whose move, the moves made, the days\n"
        "  since it was saved, its next code and its flags (history, league, draw offered,\n"
        "  deadline in N days, damaged); a game a caller is in is waited for as the door waits,\n"
        "  then reads busy. --color adds ANSI colours. Changes nothing. Exit status: 0 listed,\n"
        "  2 the folder could not be looked at, 64 a word it does not take",
        0, true, ListCommand},
    ConsoleCommand{
        "--show", "mvkill --show N [--color] [GAME-FOLDER]",
        "game N: the board as the door draws it in plain mode, the two messages, the last\n"
        "  move and its time and, with a history, the numbered moves. Changes nothing.\n"
        "  Exit status: 0 shown, 1 no such game (or no whole record), 2 busy past the door's\n"
        "  retries (or the folder could not be looked at), 64 N not 1 to 100",
        1, true, ShowCommand},
    ConsoleCommand{
        "--check", "mvkill --check [GAME-FOLDER]",
        "reads every file of the folder (configuration, MARVOLEN.INI, records, index,\n"
        "  history, ending, league and computer files, scoreboard) and says each problem: its\n"
        "  file, what is wrong, what the daily run will do about it. Changes nothing.\n"
        "  Exit status: 0 nothing wrong, 1 something wrong, 2 a file could not be looked at\n"
        "  (busy past the door's retries, or no permission)",
        0, false, CheckCommand},
    ConsoleCommand{
        "--ratings", "mvkill --ratings [GAME-FOLDER]",
        "every player the scoreboard's results rate (Glicko-2), best first, one line\n"
        "  each, tab-separated: rank, name, rating, RD, volatility, games, wins, draws,\n"
        "  losses; a torn scoreboard line is told on standard error. Changes nothing.\n"
        "  Exit status: 0 written (nothing without a scoreboard), 2 the folder or\n"
        "  MARVOLEN.SCR could not be read, 64 a word it does not take",
        0, false, RatingsCommand},
    ConsoleCommand{
        "--end", "mvkill --end N WINNER [GAME-FOLDER]",
        "game N ended as the sysop decides: WINNER 1 or 2 wins it by default (the Hall of\n"
        "  Fame line of a give-up by the other player), draw draws it ([rules] draw_offers on);\n"
        "  the index and the history's last line say so. A league game only on its home board:\n"
        "  the other board gets the give-up of this board's player, or the sysop's end (its\n"
        "  player's loss, a draw), and the result.\n"
        "  Exit status: 0 ended, 1 refused (no such game, not in play, a league game of\n"
        "  another home or without draws, no link to its other board, draws off), 2 a file\n"
        "  could not be read or written, 3 busy past the door's retries, 64 not N and 1, 2 or\n"
        "  draw",
        2, false, EndCommand},
    ConsoleCommand{
        "--rename", "mvkill --rename \"OLD NAME\" \"NEW NAME\" [GAME-FOLDER]",
        "a caller renamed on the BBS keeps his games: OLD becomes NEW in every record, history\n"
        "  and ending file, in MARVOLEN.NDX and MARVOLEN.ACC; the Hall of Fame gets \"OLD was\n"
        "  renamed NEW on DATE\" (its older lines stay). Refused when NEW is no caller's name,\n"
        "  plays in one of OLD's games or has results already, or OLD plays a league game or is\n"
        "  the computer's seat. Holds the whole folder, as the daily run does; cut off by a\n"
        "  kill, it is finished by running it again or by the next daily run. Exit status:\n"
        "  0 renamed, 1 refused, 2 a file could not be read or written, 3 busy, 64 not two\n"
        "  names",
        2, false, RenameCommand},
};

// A second of the commands' waits made `milliseconds` long (--test-pause).
class ScaledPauses final : public Clock {
 public:
  // Keeps a reference, so the wrapped clock must outlive this object.
  ScaledPauses(Clock& clock, double scale) : clock_(clock), scale_(scale) {}
  // The time of day is not scaled, so dates and times a command writes stay real even when its
  // waits are shortened.
  DateTime Now() override { return clock_.Now(); }
  // With --test-pause 5 the scale is 0.005, and a wait of 2 seconds lasts 0.01.
  void Sleep(double seconds) override { clock_.Sleep(seconds * scale_); }

 private:
  Clock& clock_;
  double scale_;
};

int Usage(const ConsoleCommand& command, std::ostream& errors, const std::string& why) {
  errors << "mvkill: " << why << "\nusage: " << command.usage << "\n";
  return kRunUsage;
}

}  // namespace

// The span points into the constant table, so it stays valid for the whole run of the program.
std::span<const ConsoleCommand> ConsoleCommands() { return kCommands; }

// The whole option must match, case included; a shortened form finds nothing.
const ConsoleCommand* FindConsoleCommand(const std::string& option) {
  for (const ConsoleCommand& command : kCommands) {
    if (option == command.option) return &command;
  }
  return nullptr;
}

int RunConsoleCommand(
    const ConsoleCommand& command, const std::vector<std::string>& args,
    const std::function<std::unique_ptr<FileSystem>(const std::string&)>& open_folder, Clock& clock,
    std::ostream& out, std::ostream& errors) {
  bool color = false;
  // The default gives a scale of 1.0, which leaves the waits as they are.
  int pause_milliseconds = 1000;
  std::vector<std::string> words;
  // Options and words may come in any order; only the words' order among themselves matters.
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // For a command that does not take --color the word falls through to the unknown option below.
    if (arg == "--color" && command.color) {
      color = true;
    } else if (arg == "--test-pause" && i + 1 < args.size()) {
      const std::string& value = args[++i];
      // The limit of four characters keeps std::stoi from overflowing, and the digit test keeps it
      // from throwing. "250" gives 250; "12a" and an empty value become 0 and are refused by the
      // range test, as is "9999".
      const bool digits = !value.empty() && value.size() <= 4 &&
                          value.find_first_not_of("0123456789") == std::string::npos;
      pause_milliseconds = digits ? std::stoi(value) : 0;
      if (pause_milliseconds < 1 || pause_milliseconds > 1000) {
        return Usage(command, errors, "bad --test-pause value: " + value);
      }
    } else if (arg.starts_with('-') && arg != "-") {
      return Usage(command, errors, "unknown option " + arg + " (mvkill --help lists the options)");
    } else {
      words.push_back(arg);
    }
  }
  const auto operands = static_cast<std::size_t>(command.operands);
  // One word more than the operands is the folder. --end takes 2 or 3 words: "7 draw" works on the
  // current directory, "7 draw games" on games.
  if (words.size() < operands || words.size() > operands + 1) {
    return Usage(command, errors, "wrong number of arguments");
  }
  // Copied before the resize below, which drops the folder's word and leaves the operands alone.
  const std::string folder = words.size() > operands ? words.back() : ".";
  words.resize(operands);
  std::unique_ptr<FileSystem> files = open_folder(folder);
  // "." is there only in a folder that exists and that the sysop may look into.
  if (files->CanonicalPath(".").empty() || !files->Exists(".")) {
    errors << "mvkill: cannot look in the folder " << PrintableText(folder) << "\n";
    return kConsoleCannotLook;
  }
  // Without the locks a door playing a game could not be told from a free one. A folder without
  // the lock file has nobody in it, and the file is not made.
  if (files->Exists(kLockFileName)) {
    // The check comes before the command runs, so a lock file that cannot be used stops even the
    // commands that change nothing.
    if (const std::string problem = LockFileProblem(*files); !problem.empty()) {
      errors << "mvkill: " << problem << "\n";
      return kConsoleCannotLook;
    }
  }
  // Declared here so that it outlives the command, which holds it by reference through
  // ConsoleArgs.
  ScaledPauses pauses(clock, pause_milliseconds / 1000.0);
  // The same opener that made `files` is handed on as open_directory, so a command can reach
  // folders beyond the game folder.
  ConsoleArgs given{*files, pauses, out, errors, std::move(words), color, open_folder};
  return command.run(given);
}

}  // namespace marvolen
