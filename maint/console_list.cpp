/*
 * Prints one row per game. RunList reads the index once, then goes through the game numbers in
 * order, has ReadGameFiles gather each game's files under a shared lock, and passes them to
 * ListLine, which builds the columns from the record and adds the flags. A game that is busy or
 * unreadable gets a row saying so, and the list goes on. Columns are padded before they are
 * coloured, because the colour codes would otherwise count towards the width.
 */
#include "maint/console_list.h"

#include <iomanip>
#include <sstream>
#include <vector>

#include "common/day_count.h"
#include "common/error_numbers.h"
#include "common/game_file_name.h"
#include "interbbs/league_names.h"
#include "maint/console_run.h"
#include "maint/scan.h"

namespace marvolen {
namespace {

// Whose move it is, as the list says it.
std::string TurnText(const GameRecord& game) {
  // GameOver is tested first, so a finished game whose Turn still names a player reads "over".
  if (game.GameOver != 0 || game.Turn == kTurnGivenUp) return "over";
  if (game.Turn == kTurnWaiting) return "join";
  if (game.Turn == kTurnPlayer1) return SideName(kPlayer1Side);
  if (game.Turn == kTurnPlayer2) return SideName(kPlayer2Side);
  return "?";
}

// "deadline in 3 days", "deadline today", "deadline passed"; empty without a deadline.
std::string DeadlineFlag(const GameFiles& game, const ExtensionSettings& settings,
                         const Date& today) {
  // The record must be present here: ListLine returns before asking for flags when there is none.
  const GameRecord& record = *game.record;
  const bool in_play =
      record.GameOver == 0 && (record.Turn == kTurnPlayer1 || record.Turn == kTurnPlayer2);
  if (!game.playable || !in_play || !HasMoveDate(record.LastMoveTime)) return "";
  // A league file that failed to read counts as no league game here, while league_file still tells
  // TimeLimitsOf that the file exists.
  const std::optional<LeagueGame> league = game.league ? *game.league : std::optional<LeagueGame>{};
  const int days_per_move = TimeLimitsOf(settings, game.league_file, league).days_per_move;
  if (days_per_move <= 0) return "";
  // With 7 days per move, a last move 5 days ago leaves 2 ("deadline in 2 days"), 7 days ago
  // leaves 0 ("deadline today") and 8 days ago leaves -1 ("deadline passed").
  const int left = days_per_move - DaysSinceLastMove(record.LastMoveTime, today);
  if (left < 0) return "deadline passed";
  if (left == 0) return "deadline today";
  return "deadline in " + std::to_string(left) + (left == 1 ? " day" : " days");
}

// True when a file of the game is one the door would not read as it is.
bool Damaged(const GameFiles& game) {
  if (!game.playable || !game.league || !game.computer) return true;
  // Each result is tested before its BadLines is read, since a failed one holds no value to look
  // into.
  if (!game.history || !game.history_fits || game.history->BadLines > 0) return true;
  return !game.ending || game.ending->Foreign || game.ending->BadLines > 0;
}

std::vector<std::string> Flags(const GameFiles& game, const ExtensionSettings& settings,
                               const Date& today) {
  std::vector<std::string> flags;
  if (game.history_file) flags.emplace_back("history");
  if (game.league_file) flags.emplace_back("league");
  if (game.ending && game.ending->OfferBy != 0) {
    flags.push_back(std::string("draw offered by ") +
                    SideName(SideFromNumber(game.ending->OfferBy)));
  }
  if (std::string deadline = DeadlineFlag(game, settings, today); !deadline.empty()) {
    flags.push_back(std::move(deadline));
  }
  return flags;
}

// `text` (UTF-8) and blanks up to `width` characters.
std::string Padded(std::string text, std::size_t width) {
  // UTF-8 continuation bytes (binary 10xxxxxx) are not counted, so a two-byte letter takes one
  // column: padded to 4 it gets 3 blanks. Text already wider than the column is kept whole, not
  // cut.
  std::size_t characters = 0;
  for (char c : text) characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
  if (characters < width) text.append(width - characters, ' ');
  return text;
}

// Counts bytes, not characters, so it suits only plain ASCII such as the digits and "-" passed to
// it.
std::string RightAligned(const std::string& text, std::size_t width) {
  return text.size() < width ? std::string(width - text.size(), ' ') + text : text;
}

std::string NumberColumn(int number, bool color) {
  return Colored(color, kSgrCyan, RightAligned(std::to_string(number), 4));
}

}  // namespace

std::string ListLine(const GameFiles& game, const GameTable& table,
                     const ExtensionSettings& settings, const Date& today, bool color) {
  std::string line = NumberColumn(game.number, color) + "  ";
  if (!game.record) {
    return line + Colored(color, kSgrRed,
                          "damaged: " + GameFileName(game.number) + " holds " +
                              std::to_string(game.bytes.size()) + " bytes");
  }
  const GameRecord& record = *game.record;
  line += Padded(ConsoleSeatName(game, kPlayer1Side), kBoardLabelWidth) + " ";
  line += Padded(ConsoleSeatName(game, kPlayer2Side), kBoardLabelWidth) + " ";
  line += Padded(TurnText(record), 5) + " ";
  line += RightAligned(std::to_string(record.MoveCount), 5) + " ";
  line += RightAligned(HasMoveDate(record.LastMoveTime)
                           ? std::to_string(DaysSinceLastMove(record.LastMoveTime, today))
                           : "-",
                       4) +
          " ";
  // A count of 0, which RunList sets when the index could not be read, puts "-" in this column for
  // every game.
  line +=
      Padded(game.number <= table.count ? ConsoleText(table.entry(game.number).NextCode) : "-", 4);
  std::string flags;
  for (const std::string& flag : Flags(game, settings, today)) {
    flags += (flags.empty() ? "" : ", ") + flag;
  }
  // Added here rather than in Flags because it alone is coloured; it comes last, after the plain
  // flags.
  if (Damaged(game)) {
    flags += (flags.empty() ? "" : ", ") + Colored(color, kSgrRed, "damaged");
  }
  // Without flags the row would end in the padding of the next-code column, which the loop below
  // strips.
  if (!flags.empty()) line += " " + flags;
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line;
}

int RunList(ConsoleLook& look, const ExtensionSettings& settings, bool color, std::ostream& out) {
  const Date today = look.clock().Now().date;
  auto table = std::make_unique<GameTable>();
  Result<IndexLoad> index = ReadIndexForLook(look, *table);
  if (!index) {
    // The list is still worth printing without the index, so the table is emptied and only the
    // next codes are lost.
    table->count = 0;
    out << (index.number() == kPermissionDenied
                ? "MARVOLEN.NDX is in use - busy"
                : "MARVOLEN.NDX cannot be read " + ErrorNumberText(index.number()))
        << ": no next codes\n";
  }
  out << Colored(color, kSgrYellow,
                 "Game  " + Padded("Player 1 (WHITE)", kBoardLabelWidth) + " " +
                     Padded("Player 2 (BLUE)", kBoardLabelWidth) + " Turn  Moves Days Next Flags")
      << "\n";
  for (int number = 1; number <= kMaxGameNumber; ++number) {
    if (!look.files().Exists(GameFileName(number))) continue;
    Result<GameFiles> game = ReadGameFiles(look, number);
    if (game) {
      out << ListLine(*game, *table, settings, today, color) << "\n";
    } else if (game.number() == kPermissionDenied) {
      out << NumberColumn(number, color) << "  " << Colored(color, kSgrRed, "in use - busy")
          << "\n";
    } else if (game.number() != kFileNotFound) {
      // A file deleted between the Exists test and the read gives kFileNotFound and is left out
      // without a row.
      out << NumberColumn(number, color) << "  "
          << Colored(color, kSgrRed,
                     GameFileName(number) + " cannot be read " + ErrorNumberText(game.number()))
          << "\n";
    }
  }
  out.flush();
  return 0;
}

}  // namespace marvolen
