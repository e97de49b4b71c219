// mvkill --check's look at the folder's shared files: the index, the scoreboard, the league's
// serial file.
#include "common/error_numbers.h"
#include "common/fields.h"
#include "common/file_names.h"
#include "common/game_file_name.h"
#include "common/line_split.h"
#include "game/index_entry.h"
#include "game/result_line.h"
#include "maint/console_check.h"
#include "maint/console_run.h"

namespace marvolen {
namespace {

constexpr const char* kIndexAction = "written anew from the game files";

// An index's move text (" 12") as a number's digits.
std::string LeadingBlanksOff(const std::string& text) {
  // A text of blanks alone leaves `first` at the text's size, which substr still accepts, so the
  // result is empty and equals no move count.
  std::size_t first = 0;
  while (first < text.size() && IsBlank(text[first])) ++first;
  return TrimRight(std::string_view(text).substr(first));
}

// What entry `number` says that its game does not: names, the next code of a game in play, the
// move count. Empty when they agree.
std::string EntryDifference(int number, const IndexEntry& entry, const GameRecord& game) {
  // The tests run in order and the first difference ends them, so an entry gives at most one
  // problem however much of it is out of date.
  const std::string which = "entry " + std::to_string(number) + " ";
  if (entry.PlayerOne != game.Player1Name || entry.PlayerTwo != game.Player2Name) {
    return which + "names " + PrintableText(entry.PlayerOne) + " vs " +
           PrintableText(entry.PlayerTwo) + ", the game " + PrintableText(game.Player1Name) +
           " vs " + PrintableText(game.Player2Name);
  }
  // Without a value for a finished game, or when InPlayCode has no code for the Turn; the next
  // test is then skipped rather than told as a difference.
  const std::optional<std::string> in_play =
      game.GameOver == 0 ? InPlayCode(game.Turn) : std::nullopt;
  if (in_play && entry.NextCode != *in_play) {
    return which + "says " + PrintableText(entry.NextCode) + ", the game " + *in_play;
  }
  // A finished game's entry is told here only when it still carries a code of a game in play;
  // which other code it carries is not compared.
  if (game.GameOver != 0 &&
      (entry.NextCode == kWaitingCode || entry.NextCode == kPlayer1ToMoveCode ||
       entry.NextCode == kPlayer2ToMoveCode)) {
    return which + "says " + entry.NextCode + ", the game is over";
  }
  // Both sides are compared as text: " 12" becomes "12" and equals a MoveCount of 12, while "012"
  // would differ.
  if (LeadingBlanksOff(entry.MoveText) != std::to_string(game.MoveCount)) {
    return which + "says " + PrintableText(LeadingBlanksOff(entry.MoveText)) + " moves, the game " +
           std::to_string(game.MoveCount);
  }
  return "";
}

}  // namespace

// `games` is indexed by game number, so it must hold at least kMaxGameNumber + 1 slots, slot 0
// unused, and be filled before this call.
void CheckIndex(ConsoleLook& look, const std::vector<GameSeen>& games, CheckFindings& findings) {
  auto table = std::make_unique<GameTable>();
  Result<IndexLoad> load = ReadIndexForLook(look, *table);
  if (!load) {
    // Without a table there is nothing to compare, so the index gives this one line and no
    // problems.
    findings.not_looked.push_back(std::string(kIndexFileName) +
                                  (load.number() == kPermissionDenied
                                       ? ": in use - busy"
                                       : ": cannot be read " + ErrorNumberText(load.number())));
    return;
  }
  // Damage does not end the check: the entries that were loaded are still compared below, so one
  // index can give several problems.
  if (load->damaged) {
    findings.problems.push_back(
        {kIndexFileName, "is not a whole number of 59-byte entries", kIndexAction});
  }
  int last_game = 0;
  for (int number = 1; number <= kMaxGameNumber; ++number) {
    if (games[static_cast<std::size_t>(number)].exists) last_game = number;
  }
  // With 7 entries and games up to 9, the missing tail is this one problem. An index that is too
  // long is caught by the loop instead: with 12 entries, 10 to 12 are each told as having no game.
  if (table->count < last_game) {
    findings.problems.push_back({kIndexFileName,
                                 "has " + std::to_string(table->count) +
                                     " entries, and the games go up to " + GameFileName(last_game),
                                 kIndexAction});
  }
  for (int number = 1; number <= table->count; ++number) {
    const GameSeen& seen = games[static_cast<std::size_t>(number)];
    // Stays empty, and so adds nothing, when the game's file is there but its fields could not be
    // read.
    std::string difference;
    if (!seen.exists) {
      difference = "entry " + std::to_string(number) + " is for " + GameFileName(number) +
                   ", which is not there";
    } else if (seen.record) {
      difference = EntryDifference(number, table->entry(number), *seen.record);
    }
    if (!difference.empty())
      findings.problems.push_back({kIndexFileName, difference, kIndexAction});
  }
}

void CheckScoreboard(ConsoleLook& look, CheckFindings& findings) {
  Result<std::string> text = look.files().ReadFile(kScoreboardFileName);
  if (!text) {
    // A folder without a scoreboard is no problem; another failure to read goes to not_looked,
    // which outranks problems in the exit status.
    if (text.number() == kFileNotFound) return;
    findings.not_looked.push_back(std::string(kScoreboardFileName) + ": cannot be read " +
                                  ErrorNumberText(text.number()));
    return;
  }
  int number = 0;
  for (const std::string& line : SplitLines(*text)) {
    // Counted before the torn test, so whole lines count too and the number told is the line's
    // place, from 1.
    ++number;
    if (ClassifyScoreboardLine(line) != ScoreboardLine::kTorn) continue;
    findings.problems.push_back(
        {kScoreboardFileName, "line " + std::to_string(number) + " is not a whole result",
         "left out of the Hall of Fame, and logged, whenever the bulletins are written"});
  }
}

void CheckLeagueSerial(ConsoleLook& look, CheckFindings& findings) {
  Result<std::string> text = look.files().ReadFile(kLeagueSerialFileName);
  if (!text) {
    // A missing serial file is passed over in silence.
    if (text.number() != kFileNotFound) {
      findings.not_looked.push_back(std::string(kLeagueSerialFileName) + ": cannot be read " +
                                    ErrorNumberText(text.number()));
    }
    return;
  }
  // Only whether a serial can be parsed is tested; its value is not compared with the league games
  // in the folder.
  if (!ParseLeagueSerial(*text)) {
    findings.problems.push_back(
        {kLeagueSerialFileName, "holds no next serial",
         "left as it is; no league game can be offered until it is mended"});
  }
}

}  // namespace marvolen
