/*
 * Holds the fixed table of mvkill's own forms and answers two questions from it: whether a first
 * argument starts one of them, and what the help text says. The option check in mvkill_main.cpp
 * relies on the first answer to tell a form from a mistyped option. The sysop's commands come from
 * a separate table, which is read here only to finish the help. Nothing here changes after
 * start-up, so calls may come in any order.
 */
#include "maint/mvkill_options.h"

#include <array>

#include "maint/console_commands.h"

namespace marvolen {
namespace {

// Row order is help order. A row alone makes the option pass the unknown-option check but does not
// dispatch it: without a branch in mvkill_main.cpp, the argument would reach the daily run as a
// configuration path.
constexpr std::array kCommands{
    MvkillCommand{
        "",
        "usage: mvkill [CONFIG] [--help] [--version]\n"
        "  The daily maintenance of the Marvolen game folder: run it there, once a day, while\n"
        "  the door is quiet. It deletes given-up and idle games, renumbers the rest, rebuilds\n"
        "  MARVOLEN.NDX and rewrites the bulletins.\n"
        "  CONFIG  the configuration file (default MARVOLEN.CFG in the current folder)\n"
        "  Exit status: 0 done (or no games), 1 not started (no configuration, started outside\n"
        "  the game folder, or a game folder it cannot write), 2 stopped by a locked file or an\n"
        "  error (see MARVOLEN.LOG),\n"
        "  64 an option mvkill does not know (nothing is done)\n"},
    MvkillCommand{
        "--pdn",
        "usage: mvkill --pdn N [CONFIG]\n"
        "  Writes game N (1 to 100), in play or finished, to standard output as PDN and\n"
        "  changes nothing. Exit status: 0 written, 1 no such game (or a caller is in it),\n"
        "  64 no game number from 1 to 100, or an option mvkill does not know.\n"},
    MvkillCommand{
        "--toss",
        "usage: mvkill --toss [GAME-FOLDER]\n"
        "  League play: checks the packets binkd brought to [interbbs] inbound, moves the bad\n"
        "  ones to bad/ with a line in MARVOLEN.LOG, applies the others to the games in order,\n"
        "  writes the replies and rewrites the bulletins. Changes nothing without league play.\n"
        "  Exit status: 0 done, 2 the inbound could not be read, 3 the game folder was in use\n"
        "  (the packets wait for the next toss).\n"},
    MvkillCommand{
        "--leave",
        "usage: mvkill --leave [ADDRESS] [GAME-FOLDER]\n"
        "  League play: this board leaves the league (its games there end as given up by its\n"
        "  players, its offers are withdrawn, every link is told); with ADDRESS, that board is\n"
        "  taken as gone and its games here end as given up by its players.\n"
        "  Exit status: 0 done, 1 not an address, 2 a game could not be saved, 3 in use.\n"},
    MvkillCommand{
        "--resend",
        "usage: mvkill --resend ADDRESS [GAME-FOLDER]\n"
        "  League play: writes again, for link ADDRESS, every packet this board sent that is\n"
        "  kept in interbbs/sent/ (after the link lost files for good), and the league's\n"
        "  results of MARVOLEN.LGR that link may take from this board (for a board that joins\n"
        "  the league later). Given this board's hub, it also asks the hub for every result\n"
        "  of the league, which the hub's toss writes back.\n"
        "  Exit status: 0 done, 1 ADDRESS is not a link, 2 the copies could not be written.\n"},
};

}  // namespace

// The span views static storage, so it stays valid for the whole program.
std::span<const MvkillCommand> MvkillCommands() { return kCommands; }

bool IsMvkillCommand(std::string_view arg) {
  // Without this test an empty argument would equal the daily run's "" row and count as an option.
  if (arg.empty()) return false;
  for (const MvkillCommand& command : kCommands) {
    // Compares the whole text, case included: "--toss" matches, "--tos" and "--TOSS" do not.
    if (arg == command.option) return true;
  }
  return false;
}

std::string MaintenanceUsage() {
  std::string text;
  // Joined with no separator, so each help text must bring its own final line end.
  for (const MvkillCommand& command : kCommands) text += command.help;
  text +=
      "The sysop's commands (a game a caller is in is waited for as the door waits, then\n"
      "reported busy; GAME-FOLDER is the current folder when not given):\n";
  for (const ConsoleCommand& command : ConsoleCommands()) {
    // Unlike the rows above, these get their "usage: " prefix, indent and line ends here.
    text += std::string("usage: ") + command.usage + "\n  " + command.help + "\n";
  }
  return text;
}

}  // namespace marvolen
