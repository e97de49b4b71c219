#include "maint/console_rename.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include "common/error_numbers.h"
#include "common/fields.h"
#include "common/game_file_name.h"
#include "common/line_split.h"
#include "game/computer_seat.h"
#include "game/game_ending.h"
#include "game/game_history.h"
#include "game/game_index.h"
#include "game/game_record.h"
#include "game/result_line.h"
#include "interbbs/league_file.h"
#include "maint/console_lock.h"

namespace marvolen {
namespace {

// The name as the door holds a caller's: no blanks around it, letters in upper case.
std::string AsCallerName(std::string_view text) {
  std::string name = TrimRight(text);
  const std::size_t start = name.find_first_not_of(' ');
  name = start == std::string::npos ? "" : name.substr(start);
  UpperCase(name);
  return name;
}

// A game of the folder whose record seats OLD, or NEW where a rename cut off may have left it.
struct SeatedGame {
  int number = 0;
  GameRecord record;
  PlayerSide seat = kNoSide;  // the seat of OLD (or NEW)
  bool record_old = false;    // the record still names OLD
};

std::string& SeatName(GameRecord& game, PlayerSide seat) {
  return seat == kPlayer1Side ? game.Player1Name : game.Player2Name;
}

struct Rename {
  ConsoleRun run;
  std::string old_name;
  std::string new_name;
  std::vector<SeatedGame> games = {};
  GameTable table = {};           // the index as found
  std::vector<int> renamed = {};  // the games whose record, history or ending file was renamed
  std::vector<int> entries = {};  // the index entries renamed
  bool words_choice = false;      // the board-in-words choice was renamed
  bool line_written = false;
};

// Every game of the folder that seats OLD or NEW, and the index; a record that cannot be read
// stops the rename before anything is changed.
Status FindGames(Rename& rename) {
  for (int number = 1; number <= kMaxGameNumber; ++number) {
    if (!rename.run.files.Exists(GameFileName(number))) continue;
    Result<GameFile> file = OpenGameFile(rename.run.files, number, GamePurpose::kView);
    if (!file) return file.status();
    Result<GameRecord> record = LoadGameRecord(*file);
    if (!record) return record.status();
    // OLD's seat first: a game of OLD's against NEW is OLD's (and refused).
    for (const std::string* name : {&rename.old_name, &rename.new_name}) {
      const PlayerSide seat = record->Player1Name == *name   ? kPlayer1Side
                              : record->Player2Name == *name ? kPlayer2Side
                                                             : kNoSide;
      if (seat == kNoSide) continue;
      rename.games.push_back({number, *record, seat, name == &rename.old_name});
      break;
    }
  }
  Result<IndexLoad> loaded = LoadGameIndex(rename.run.files, rename.table);
  return loaded.status();
}

// Why the rename may not be made; empty when it may.
std::string Refusal(const Rename& rename) {
  if (std::string problem = CallerNameProblem(rename.new_name); !problem.empty()) {
    return "\"" + rename.new_name + "\" cannot be a caller's name: it " + problem;
  }
  if (rename.old_name == rename.new_name) return "the two names are the same";
  for (const SeatedGame& game : rename.games) {
    if (!game.record_old) continue;
    const std::string shown = "game " + std::to_string(game.number);
    GameRecord record = game.record;
    if (SeatName(record, OtherSide(game.seat)) == rename.new_name) {
      return rename.new_name + " already plays " + rename.old_name + " in " + shown;
    }
    if (rename.run.files.Exists(LeagueFileName(game.number))) {
      return shown + " is a league game: the other board knows " + rename.old_name +
             " by that name, so a rename would stop the game";
    }
    const Result<std::optional<ComputerSeat>> computer =
        LoadComputerSeat(rename.run.files, game.number, SeatNamesOf(record));
    if (!computer) {
      return shown + "'s computer seat (" + GameSideFileName(game.number, kComputerSuffix) +
             ") cannot be read " + ErrorNumberText(computer.number());
    }
    if (IsComputerSeat(*computer, game.seat)) {
      return rename.old_name + " is the computer's seat in " + shown +
             ": the computer is never renamed";
    }
  }
  return "";
}

// Whether `board` (the scoreboard's text) names `name` in a whole result, and whether its last
// line that names `name` is the rename of `name` to `new_name`.
struct ScoreboardNames {
  bool named = false;
  bool renamed_last = false;
};
ScoreboardNames NamesIn(std::string_view board, const std::string& name,
                        const std::string& new_name) {
  ScoreboardNames found;
  for (const std::string& line : SplitLines(board)) {
    const std::optional<ScoreboardResult> result = ParseResultLine(line);
    if (!result || (result->first != name && result->second != name)) continue;
    found.named = true;
    found.renamed_last =
        result->kind == ResultKind::kRename && result->first == name && result->second == new_name;
  }
  return found;
}

// A side file of game `game` whose first line is `old_header` begins with `new_header` instead,
// in one whole replacement; any other first line (another game's file) is left alone.
Status RenameHeader(Rename& rename, const std::string& name, const std::string& old_header,
                    const std::string& new_header, bool& changed) {
  Result<std::string> text = rename.run.files.ReadFile(name);
  if (!text) return text.number() == kFileNotFound ? Status::Ok() : text.status();
  const std::size_t end = text->find_first_of("\r\n");
  if (std::string_view(*text).substr(0, end) != old_header) return Status::Ok();
  changed = true;
  return rename.run.files.ReplaceFile(
      name, new_header + (end == std::string::npos ? "" : text->substr(end)));
}

// One game: its history and ending file first, then its record.
Status RenameGame(Rename& rename, const SeatedGame& game) {
  GameRecord before = game.record;
  GameRecord after = game.record;
  // OLD's seat, and the other one too in a game OLD plays against himself.
  for (PlayerSide seat : {kPlayer1Side, kPlayer2Side}) {
    if (seat != game.seat && SeatName(before, seat) != rename.old_name) continue;
    SeatName(before, seat) = rename.old_name;
    SeatName(after, seat) = rename.new_name;
  }
  bool changed = false;
  Status done = RenameHeader(rename, GameSideFileName(game.number, kHistorySuffix),
                             HistoryHeader(before), HistoryHeader(after), changed);
  if (done) {
    done = RenameHeader(rename, GameSideFileName(game.number, kEndingSuffix), EndingHeader(before),
                        EndingHeader(after), changed);
  }
  if (done && game.record_old) {
    Result<GameFile> file = OpenGameFile(rename.run.files, game.number, GamePurpose::kPlay);
    if (!file) return file.status();
    // Read again under the lock held since the games were found: nothing else has written it.
    done = SaveGameRecord(*file, after);
    changed = true;
  }
  if (done && changed) rename.renamed.push_back(game.number);
  return done;
}

// Every index entry of OLD's, one write each (a damaged last entry stays for the daily run).
Status RenameEntries(Rename& rename) {
  GameTable& table = rename.table;
  for (int number = 1; number <= table.count; ++number) {
    IndexEntry& entry = table.entry(number);
    bool changed = false;
    for (std::string* name : {&entry.PlayerOne, &entry.PlayerTwo}) {
      if (*name != rename.old_name) continue;
      *name = rename.new_name;
      changed = true;
    }
    if (!changed) continue;
    Status written = WriteIndexEntry(rename.run.files, table, number);
    if (!written) return written;
    rename.entries.push_back(number);
  }
  return Status::Ok();
}

// The board-in-words choice kept by name in MARVOLEN.ACC ([access] words): OLD's line becomes
// NEW's, every other byte as it was.
Status RenameWordsChoice(Rename& rename) {
  Result<std::string> text = rename.run.files.ReadFile(kWordsCallersFileName);
  if (!text) return text.number() == kFileNotFound ? Status::Ok() : text.status();
  std::string renamed;
  bool changed = false;
  for (std::size_t pos = 0; pos < text->size();) {
    std::size_t end = text->find('\n', pos);
    end = end == std::string::npos ? text->size() : end + 1;
    std::string_view line = std::string_view(*text).substr(pos, end - pos);
    std::size_t name_end = line.find_first_of("\r\n");
    if (line.substr(0, name_end) == rename.old_name && name_end != std::string_view::npos) {
      renamed += rename.new_name + std::string(line.substr(name_end));
      changed = true;
    } else {
      renamed += line;
    }
    pos = end;
  }
  if (!changed) return Status::Ok();
  rename.words_choice = true;
  return rename.run.files.ReplaceFile(kWordsCallersFileName, renamed);
}

std::string NumberList(const std::vector<int>& numbers) {
  std::string text;
  for (int number : numbers) text += (text.empty() ? "" : ", ") + std::to_string(number);
  return text.empty() ? "none" : text;
}

// The games, the index, the board-in-words choice and the Hall of Fame line, in that order.
Status CarryOut(Rename& rename, const ScoreboardNames& scoreboard) {
  for (const SeatedGame& game : rename.games) {
    if (Status done = RenameGame(rename, game); !done) return done;
  }
  if (Status done = RenameEntries(rename); !done) return done;
  if (Status done = RenameWordsChoice(rename); !done) return done;
  if (scoreboard.renamed_last) return Status::Ok();
  const ScoreboardResult line{ResultKind::kRename, rename.old_name, rename.new_name,
                              FormatDate4(rename.run.clock.Now().date), 0};
  Status done = AppendResultLine(rename.run.files, line);
  rename.line_written = done.ok();
  return done;
}

}  // namespace

std::string CallerNameProblem(std::string_view name) {
  if (name.empty()) return "is empty";
  if (name.size() > kRecordLayout.Player1Name.width) {
    return "is longer than the " + std::to_string(kRecordLayout.Player1Name.width) +
           " characters a game record holds";
  }
  if (PrintableText(name) != name) return "holds a control character";
  if (name == kEmptySeat) return "is the mark of an empty seat";
  return "";
}

namespace {

constexpr const char* kRenameHeader = "MARVOLEN RENAME";

// The rename, found refused or carried out, with what it did.
int PerformRename(Rename& rename) {
  FileSystem& files = rename.run.files;
  if (Status found = FindGames(rename); !found) return rename.run.Failed(found);
  Result<std::string> board = files.ReadFile(kScoreboardFileName);
  if (!board && board.number() != kFileNotFound) return rename.run.Failed(board.status());
  const std::string board_text = board ? *board : "";
  const ScoreboardNames scoreboard =
      NamesIn(board_text, PrintableText(rename.old_name), PrintableText(rename.new_name));
  if (std::string refusal = Refusal(rename); !refusal.empty()) return rename.run.Refuse(refusal);
  // The ratings' replay hands OLD's rating on to NEW: NEW may have none of his own.
  if (!scoreboard.renamed_last && NamesIn(board_text, PrintableText(rename.new_name), "").named) {
    return rename.run.Refuse(rename.new_name + " has results in the Hall of Fame already: a " +
                             "rename cannot join two callers' results");
  }
  const bool in_games = std::any_of(rename.games.begin(), rename.games.end(),
                                    [](const SeatedGame& game) { return game.record_old; });
  bool in_index = false;
  for (int number = 1; number <= rename.table.count; ++number) {
    const IndexEntry& entry = rename.table.entry(number);
    in_index = in_index || entry.PlayerOne == rename.old_name || entry.PlayerTwo == rename.old_name;
  }
  if (!in_games && !in_index && !scoreboard.named) {
    return rename.run.Refuse(rename.old_name + " plays no game here and has no result in the " +
                             "Hall of Fame");
  }
  // Kept while the rename is carried out, so that a run cut off is finished by the daily run.
  const std::string journal =
      std::string(kRenameHeader) + "\r\n" + rename.old_name + "\r\n" + rename.new_name + "\r\n";
  Status done = files.ReplaceFile(kRenameFileName, journal);
  if (done) done = CarryOut(rename, scoreboard);
  if (done) done = files.Remove(kRenameFileName);
  const std::string what = rename.old_name + " was renamed " + rename.new_name + ": games " +
                           NumberList(rename.renamed) + ", index entries " +
                           NumberList(rename.entries) +
                           (rename.words_choice ? ", the board-in-words choice" : "") +
                           (rename.line_written ? ", the Hall of Fame line written"
                                                : ", the Hall of Fame line was there");
  if (!done) {
    rename.run.Log(what + " before it stopped");
    return rename.run.Failed(done);
  }
  rename.run.Log(what);
  rename.run.Say(what);
  return kConsoleDone;
}

std::unique_ptr<Rename> MakeRename(FileSystem& files, Clock& clock, std::ostream& out,
                                   std::string_view old_text, std::string_view new_text) {
  return std::make_unique<Rename>(Rename{ConsoleRun{files, clock, out, "mvkill --rename: "},
                                         AsCallerName(old_text), AsCallerName(new_text)});
}

}  // namespace

int RunRename(FileSystem& files, Clock& clock, const std::string& old_text,
              const std::string& new_text, std::ostream& out) {
  std::unique_ptr<Rename> rename = MakeRename(files, clock, out, old_text, new_text);
  std::unique_ptr<FileLock> folder;
  Status held = RetryWhileHeld(clock, [&]() -> Status {
    Result<std::unique_ptr<FileLock>> lock = files.TryLock(0, kAllLockBytes, LockKind::kExclusive);
    if (!lock) return lock.status();
    folder = std::move(lock).value();
    return Status::Ok();
  });
  if (!held) return rename->run.OpenFailure(held, "the game folder");
  return PerformRename(*rename);
}

std::optional<CutOffRename> ParseRenameFile(std::string_view text) {
  const std::vector<std::string> lines = SplitLines(text);
  if (lines.size() != 3 || lines[0] != kRenameHeader) return std::nullopt;
  return CutOffRename{lines[1], lines[2]};
}

void FinishCutOffRename(FileSystem& files, Clock& clock, std::ostream& out) {
  Result<std::string> journal = files.ReadFile(kRenameFileName);
  if (!journal) return;
  if (const std::optional<CutOffRename> cut_off = ParseRenameFile(*journal)) {
    std::unique_ptr<Rename> rename =
        MakeRename(files, clock, out, cut_off->old_name, cut_off->new_name);
    rename->run.command = std::string(kRenameFileName) + ": ";
    if (PerformRename(*rename) != kConsoleRefused) return;
  }
  // A rename that is refused now (or a file that holds none) has nothing left to finish.
  (void)files.Remove(kRenameFileName);
}

}  // namespace marvolen
