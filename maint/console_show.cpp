/*
 * Shows one game to the sysop in two steps: the game is read whole first, then its text is built
 * from that copy without touching the folder again. The text goes to one stream and the reasons
 * for showing nothing to the other, and the exit status tells the cases apart. Text taken from the
 * game's files is made safe for the terminal on its way into the output.
 */
#include "maint/console_show.h"

#include <optional>

#include "common/error_numbers.h"
#include "common/game_file_name.h"
#include "game/board_text.h"
#include "maint/console_run.h"
#include "maint/scan.h"

namespace marvolen {
namespace {

// A message slot's words; "none" for a slot of two characters or fewer, which the door shows as
// no message.
std::string MessageText(const std::string& slot) {
  return slot.size() <= 2 ? "none" : ConsoleText(slot);
}

// "Last move: BLUE C1-D0, 12-20-2026 10:04:11" from the history's last turn; without one, the
// record's time of the last save.
std::string LastMoveLine(const GameFiles& game) {
  // The order matters: the history may be read only when its load succeeded, and back() needs at
  // least one turn. A history that cannot be this game's is passed over, so another game's move is
  // not shown as the last one here.
  if (game.history && game.history_fits && !game.history->turns.empty()) {
    const HistoryTurn& turn = game.history->turns.back();
    const std::string what = turn.Kind == TurnKind::kMove     ? MovePathText(turn.Path)
                             : turn.Kind == TurnKind::kGiveUp ? std::string("gave up")
                                                              : ConsoleText(turn.Word);
    return "Last move: " + std::string(SideName(SideFromNumber(turn.Side))) + " " + what + ", " +
           ConsoleText(turn.Date) + " " + ConsoleText(turn.Time);
  }
  const std::string& time = game.record->LastMoveTime;
  return "Last move: " + (time.size() <= 2 ? std::string("none yet") : ConsoleText(time));
}

std::string Heading(const GameFiles& game, bool color) {
  return Colored(color, kSgrYellow,
                 "Game " + std::to_string(game.number) + ", " + GameFileName(game.number)) +
         "\n";
}

}  // namespace

std::string ShowText(const GameFiles& game, bool color) {
  std::string text = Heading(game, color);
  // A problem with the record does not end the text: if its fields could still be unpacked, the
  // board follows the red line.
  if (const std::optional<FileProblem> problem = RecordProblem(game.number, game.bytes)) {
    text += Colored(color, kSgrRed, problem->file + " " + problem->what) + "\n";
  }
  // Everything below, LastMoveLine included, uses the record without testing it, so this return
  // must stay ahead of them.
  if (!game.record) return text;
  const GameRecord& record = *game.record;
  // An ending file that could not be read counts as not drawn.
  const bool drawn = game.ending && game.ending->Result == GameResult::kDrawn;
  GameRecord shown = record;
  // Cleaned in a copy because the board is drawn from the record itself; the seat names are handed
  // over separately, already cleaned.
  shown.LastMoveTime = ConsoleText(record.LastMoveTime);
  for (const std::string& line : PlainBoardLines(shown, ConsoleSeatName(game, kPlayer1Side),
                                                 ConsoleSeatName(game, kPlayer2Side), drawn)) {
    text += line + "\n";
  }
  text += "\n";
  text += "WHITE's message: " + MessageText(record.Player1Message) + "\n";
  text += "BLUE's message: " + MessageText(record.Player2Message) + "\n";
  text += LastMoveLine(game) + "\n";
  // The file test is needed because a game without a history file holds an empty history that
  // counts as read and fitting; without it a bare "Moves:" would be printed.
  if (game.history_file && game.history && !game.history_fits) {
    text += "Moves: " + GameSideFileName(game.number, kHistorySuffix) +
            " cannot be this game's - not shown\n";
  } else if (game.history_file && game.history) {
    text += "Moves:\n";
    for (const HistoryTurn& turn : game.history->turns) {
      text += "  " + ConsoleText(FormatHistoryTurn(turn)) + "\n";
    }
  }
  return text;
}

int RunShow(ConsoleLook& look, const std::string& number_text, bool color, std::ostream& out,
            std::ostream& errors) {
  const std::optional<int> parsed = ConsoleGameNumber(number_text);
  if (!parsed) {
    errors << "usage: mvkill --show N [--color] [GAME-FOLDER]   (N: a game number from 1 to 100)\n";
    return kShowUsage;
  }
  const int number = *parsed;
  Result<GameFiles> game = ReadGameFiles(look, number);
  if (!game) {
    if (game.number() == kFileNotFound) {
      errors << "mvkill: there is no game " << number << " (" << GameFileName(number) << ")\n";
      return kShowNoGame;
    }
    if (game.number() == kPermissionDenied) {
      errors << "mvkill: game " << number << " is in use - busy, try again later\n";
    } else {
      errors << "mvkill: " << GameFileName(number) << " cannot be read (error " << game.number()
             << ")\n";
    }
    return kShowBusy;
  }
  out << ShowText(*game, color);
  out.flush();
  // A file too short for a record still gets its heading and any problem line printed, but the
  // status says no game.
  return game->record ? kShowShown : kShowNoGame;
}

}  // namespace marvolen
