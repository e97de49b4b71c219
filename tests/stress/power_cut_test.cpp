// Power cuts: the door's save, begin, join, give-up, win and quit (bulletins) paths and a whole
// maintenance run go over the crash-simulating file system, and power is cut after every step in
// turn. Every directory such a cut could leave is checked: every file that survives is whole (a
// version it really had), no game is lost, nothing the caller had been told about is lost, and a
// maintenance run started on what survived completes and leaves the index matching the files, as
// does the next save of each game in play (after a door's cut).
// The negative control ignores every sync and loses moves the caller had been told were saved.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <set>
#include <sstream>

#include "common/day_count.h"
#include "game/computer_seat.h"
#include "game/game_ending.h"
#include "game/game_history.h"
#include "game/move_verdict.h"
#include "maint/maintenance_run.h"
#include "platform/extensions_file.h"
#include "publish/scoreboard.h"
#include "tests/stress/door_paths.h"
#include "tests/stress/faults_files.h"
#include "tests/support/crash_files.h"
#include "tests/support/stress_node.h"
#include "tests/unit/maint/maintenance_fixture.h"

namespace marvolen::testing {
namespace {

using Syncs = CrashFileSystem::Syncs;

constexpr const char* kConfig =
    "DEFAULT\r\nThe Test BBS\r\nSy\r\nSop\r\nDEFAULT\r\n10\r\nMVBULL.ASC\r\nMVBULL.ANS\r\n";

struct Tally {
  int cuts = 0;          // steps after which the power was cut
  int images = 0;        // different directories those cuts could leave
  int torn = 0;          // images with a file that is not one of its real versions, or a game lost
  int lost = 0;          // images after the caller was told that lack what he was told
  int unhealed = 0;      // images that the next maintenance run does not bring in order
  int torn_entries = 0;  // images with an index entry or result line torn before it was told
  int temporaries = 0;   // images with a temporary file left beside the real one (removed by
                         // the next maintenance run)
  int to_finish = 0;     // images with a result decided and its save cut off (finished, with its
                         // one line, by the next visit and by the next run)

  void Add(const Tally& other) {
    cuts += other.cuts;
    images += other.images;
    torn += other.torn;
    lost += other.lost;
    unhealed += other.unhealed;
    torn_entries += other.torn_entries;
    temporaries += other.temporaries;
    to_finish += other.to_finish;
  }
};

bool IsTemporary(const std::string& name) { return name.find(".tmp") != std::string::npos; }

// Every version each file had after some step of the run, the first one included.
using Versions = std::map<std::string, std::set<std::string>>;

void Record(Versions& versions, const Directory& files) {
  for (const auto& [name, bytes] : files) versions[name].insert(bytes);
}

// A sector boundary inside entry `k` (from 1) of the index: its offset in the entry, or 0.
std::size_t BoundaryInEntry(std::size_t k) {
  const std::size_t start = (k - 1) * kIndexEntrySize;
  const std::size_t boundary = (start / kSectorSize + 1) * kSectorSize;
  return boundary < start + kIndexEntrySize ? boundary - start : 0;
}

enum class Verdict { kWhole, kTornBeforeTold, kTorn };

// The index: every whole entry one that was written at its place; an entry across a sector
// boundary may be half of one version and half of another; a last partial entry must be the
// start of one that was written there.
Verdict CheckIndex(const std::string& index, const std::set<std::string>& versions,
                   std::string& why) {
  if (versions.count(index)) return Verdict::kWhole;
  Verdict verdict = Verdict::kWhole;
  const std::size_t whole = index.size() / kIndexEntrySize;
  for (std::size_t k = 1; k <= whole + 1; ++k) {
    std::string entry = k <= whole ? EntryBytes(index, k) : index.substr(whole * kIndexEntrySize);
    if (entry.empty()) break;
    std::set<std::string> written;
    for (const std::string& version : versions) {
      std::string at = EntryBytes(version, k);
      if (!at.empty()) written.insert(at);
    }
    bool found = false;
    for (const std::string& at : written) {
      if (at.compare(0, entry.size(), entry) == 0) found = true;
    }
    if (found) continue;
    const std::size_t boundary = BoundaryInEntry(k);
    bool mixed = false;
    for (const std::string& head : written) {
      for (const std::string& tail : written) {
        if (boundary != 0 && entry.size() == kIndexEntrySize &&
            entry == head.substr(0, boundary) + tail.substr(boundary)) {
          mixed = true;
        }
      }
    }
    if (!mixed) {
      why = "index entry " + std::to_string(k) + " was never written: " + entry;
      return Verdict::kTorn;
    }
    why = "index entry " + std::to_string(k) + " torn at a sector boundary";
    verdict = Verdict::kTornBeforeTold;
  }
  return verdict;
}

// What a cut left, against every version the files had: whole, torn where only an unconfirmed
// entry or line can be, or torn.
Verdict CheckFiles(const Directory& image, const Directory& start, const Versions& versions,
                   std::string& why) {
  Verdict verdict = Verdict::kWhole;
  for (const auto& [name, bytes] : image) {
    if (name == kLogFileName || IsTemporary(name)) continue;
    const std::set<std::string>& seen = versions.at(name);
    if (name == kIndexFileName) {
      Verdict index = CheckIndex(bytes, seen, why);
      if (index == Verdict::kTorn) return index;
      if (index == Verdict::kTornBeforeTold) verdict = index;
      continue;
    }
    if (seen.count(bytes)) continue;
    if (IsGameFileName(name) && bytes.empty() && !start.count(name)) continue;  // a begun file
    if (name == kScoreboardFileName) {
      bool prefix = false;
      for (const std::string& version : seen) {
        if (version.size() > bytes.size() && version.compare(0, bytes.size(), bytes) == 0) {
          prefix = true;
        }
      }
      if (prefix) {
        why = "the scoreboard's new line torn at a sector boundary";
        verdict = Verdict::kTornBeforeTold;
        continue;
      }
    }
    why = name + " is not a version it ever had (" + std::to_string(bytes.size()) + " bytes)";
    return Verdict::kTorn;
  }
  return verdict;
}

// The records of the game files of `files`, by their bytes, with how often each is there.
std::map<std::string, int> Records(const Directory& files) {
  std::map<std::string, int> records;
  for (const auto& [name, bytes] : files) {
    if (IsGameFileName(name) && !bytes.empty()) ++records[bytes];
  }
  return records;
}

bool GivenUp(const std::string& record) {
  Result<GameRecord> game = UnpackGameRecord(record);
  return game && game->Turn == 4;
}

bool IsHistory(const std::string& name) {
  return name.size() > 4 && name.compare(name.size() - 4, 4, ".HIS") == 0;
}

// The game record among `files` whose history `text` is (by its players), if any is in play.
bool HistoryOfAGameInPlay(const Directory& files, const std::string& text) {
  for (const auto& [name, bytes] : files) {
    if (!IsGameFileName(name)) continue;
    Result<GameRecord> game = UnpackGameRecord(bytes);
    if (game && game->Turn != 4 && HistoryBelongsTo(text, HistoryHeader(*game))) return true;
  }
  return false;
}

// After a maintenance run: every history stands beside its own game (or is empty), none was set
// aside, and every history of a game in play in `image` is still there.
bool HistoriesBesideTheirGames(const Directory& image, const Directory& now, std::string& why) {
  std::set<std::string> kept;
  for (const auto& [name, bytes] : now) {
    if (name.find(".LOST") != std::string::npos) {
      why = "the next maintenance run set " + name + " aside";
      return false;
    }
    // An empty history (cut before its first line landed) is taken as new by the next turn.
    if (!IsHistory(name) || bytes.empty()) continue;
    auto game = now.find(name.substr(0, name.size() - 4));
    Result<GameRecord> record = game == now.end() ? Result<GameRecord>(Error{kFileNotFound, name})
                                                  : UnpackGameRecord(game->second);
    if (!record || !HistoryBelongsTo(bytes, HistoryHeader(*record))) {
      why = "after the next maintenance run " + name + " is not beside its game";
      return false;
    }
    kept.insert(bytes);
  }
  for (const auto& [name, bytes] : image) {
    if (IsHistory(name) && HistoryOfAGameInPlay(image, bytes) && kept.count(bytes) == 0) {
      why = "the next maintenance run lost " + name;
      return false;
    }
  }
  return true;
}

bool ResultsAgree(const Directory& start, const Directory& before, const Directory& now, bool gone,
                  std::string& why);

// The records of `files` whose ending file holds a result whose save was cut off.
std::set<std::string> RecordsWithAResultToFinish(const Directory& files) {
  std::set<std::string> records;
  for (const auto& [name, bytes] : files) {
    if (!IsGameFileName(name)) continue;
    auto ending = files.find(name + kEndingSuffix);
    Result<GameRecord> game = UnpackGameRecord(bytes);
    if (ending == files.end() || !game) continue;
    if (ReadEnding(ending->second, *game).Unsaved) records.insert(bytes);
  }
  return records;
}

// A maintenance run on what survived, in memory: it completes, every game in play is still there
// once (and its history beside it), the index matches the files, and no temporary file is left.
bool Heals(const Directory& image, const Directory& start, std::string& why) {
  CrashFileSystem files(image);
  VirtualClock clock(kMaintenanceDay);
  SeededRandom random(7);
  std::ostringstream output;
  StreamConsole console(output, false);
  MaintenanceContext context{files, clock, random, console};
  if (RunMaintenance(context, "") != kRunCompleted) {
    why = "the next maintenance run stopped:\n" + output.str();
    return false;
  }
  // The rebuilt index describes each game file as the run found it: a won game by its turn.
  Audit audit = AuditDirectory(files);
  if (!audit.damaged.empty() || audit.index_count != static_cast<int>(audit.games.size()) ||
      audit.highest != static_cast<int>(audit.games.size())) {
    why = "after the next maintenance run the index has " + std::to_string(audit.index_count) +
          " entries for " + std::to_string(audit.games.size()) + " games";
    return false;
  }
  const std::string index = files.Current()[kIndexFileName];
  std::vector<std::string> problems;
  const bool rules = LoadExtensionSettings(files, problems).rules.EndingsMayTell();
  for (const auto& [number, game] : audit.games) {
    IndexEntry entry = UnpackIndexEntry(EntryBytes(index, static_cast<std::size_t>(number)));
    const char* code = game.Turn == 1 ? "PL1" : game.Turn == 2 ? "PL2" : "---";
    // With [rules] settings a draw or a loss on time is named by the game's ending file.
    Result<std::string> ending = files.ReadFile(GameSideFileName(number, kEndingSuffix));
    const GameEnding explained = ending && rules ? ReadEnding(*ending, game) : GameEnding{};
    if (game.GameOver == 1 && explained.Result == GameResult::kDrawn) code = kDrawnCode;
    if (game.GameOver == 1 && explained.Result == GameResult::kTimeLost) {
      code = explained.ResultSide == 1 ? "W-2" : "W-1";
    }
    if (entry.PlayerOne != game.Player1Name || entry.PlayerTwo != game.Player2Name ||
        entry.NextCode != code || ReadNumberText(entry.MoveText) != game.MoveCount) {
      why = "after the next maintenance run entry " + std::to_string(number) +
            " does not match its game";
      return false;
    }
  }
  for (const auto& [name, bytes] : files.Current()) {
    if (IsTemporary(name)) {
      why = "the next maintenance run left " + name;
      return false;
    }
  }
  if (!HistoriesBesideTheirGames(image, files.Current(), why)) return false;
  if (!ResultsAgree(start, image, files.Current(), true, why)) return false;
  std::map<std::string, int> after = Records(files.Current());
  const std::set<std::string> finished = RecordsWithAResultToFinish(image);
  const int days_per_move = LoadExtensionSettings(files, problems).rules.days_per_move;
  for (const auto& [record, count] : Records(image)) {
    // A game whose result's save was cut off is finished by the run (see ResultsAgree), and so is
    // one whose side to move let the deadline pass.
    if (record.size() != kGameRecordSize || GivenUp(record) || finished.count(record)) continue;
    Result<GameRecord> game = UnpackGameRecord(record);
    if (game && days_per_move > 0 && game->GameOver == 0 &&
        DaysSinceLastMove(game->LastMoveTime, kMaintenanceDay.date) > days_per_move) {
      continue;
    }
    if (after[record] != count) {
      why = "the next maintenance run lost or doubled a game";
      return false;
    }
  }
  return true;
}

// The whole result lines of scoreboard text `text`, each as many times as it is there.
std::multiset<std::string> WholeResults(const std::string& text) {
  std::multiset<std::string> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    while (!line.empty() && line.back() == '\r') line.pop_back();
    if (ClassifyScoreboardLine(line) == ScoreboardLine::kResult) lines.insert(line);
    at = end + 1;
  }
  return lines;
}

std::string FileOf(const Directory& files, const std::string& name) {
  auto found = files.find(name);
  return found == files.end() ? std::string() : found->second;
}

// Whether scoreboard line `line` is the result of finished game `game` (file `name` of `files`):
// its kind, its players (a give-up's either way round, the record does not say who gave up), the
// moves and the date of the save that finished it.
bool LineOfGame(const ScoreboardResult& line, const Directory& files, const std::string& name,
                const GameRecord& game) {
  // A computer's seat (its side file) is named with its level.
  std::string p1 = game.Player1Name;
  std::string p2 = game.Player2Name;
  if (const std::optional<ComputerSeat> seat =
          ParseComputerSeat(FileOf(files, name + kComputerSuffix), SeatNamesOf(game))) {
    (seat->side == kPlayer1Side ? p1 : p2) = ComputerLabel(*seat, 40);
  }
  // The save stamps the day of the result, but for a draw, which keeps its last move's time.
  const GameEnding ending = ReadEnding(FileOf(files, name + kEndingSuffix), game);
  const std::string stamp = game.LastMoveTime;
  if (ending.Result != GameResult::kDrawn &&
      (stamp.size() < 8 || line.date != stamp.substr(0, 6) + "20" + stamp.substr(6, 2))) {
    return false;
  }
  if (game.Turn == 4) {
    return line.kind == ResultKind::kDefault &&
           ((line.first == p1 && line.second == p2) || (line.first == p2 && line.second == p1));
  }
  const std::string& loser = game.Turn == 1 ? p1 : p2;
  const std::string& winner = game.Turn == 1 ? p2 : p1;
  if (ending.Result == GameResult::kDrawn) {
    return line == ScoreboardResult{ResultKind::kDraw, p1, p2, line.date, game.MoveCount};
  }
  if (ending.Result == GameResult::kTimeLost) {
    return line == ScoreboardResult{ResultKind::kTime, winner, loser, line.date, game.MoveCount};
  }
  return line == ScoreboardResult{ResultKind::kWin, winner, loser, line.date, game.MoveCount - 1};
}

// Both ways: every game finished in `now` and not at the start has exactly one whole result line
// more on the scoreboard than the start had, of its kind, players, moves and date, and every such
// line is one of theirs; with `gone`, a give-up's line may also name the players of a game of
// `before` that is not in `now` (the run deleted it, given up).
bool ResultsAgree(const Directory& start, const Directory& before, const Directory& now, bool gone,
                  std::string& why) {
  std::multiset<std::string> added = WholeResults(FileOf(now, kScoreboardFileName));
  for (const std::string& line : WholeResults(FileOf(start, kScoreboardFileName))) {
    auto found = added.find(line);
    if (found != added.end()) added.erase(found);
  }
  for (const auto& [name, bytes] : now) {
    if (!IsGameFileName(name)) continue;
    Result<GameRecord> game = UnpackGameRecord(bytes);
    if (!game || game->GameOver != 1) continue;
    Result<GameRecord> then = UnpackGameRecord(FileOf(start, name));
    if (then && then->GameOver == 1) continue;  // finished before
    int lines = 0;
    for (auto it = added.begin(); it != added.end();) {
      if (LineOfGame(*ParseResultLine(*it), now, name, *game)) {
        ++lines;
        it = added.erase(it);
      } else {
        ++it;
      }
    }
    if (lines != 1) {
      why = name + " (" + game->Player1Name + " vs " + game->Player2Name + ") is finished with " +
            std::to_string(lines) + " result lines";
      return false;
    }
  }
  for (const std::string& line : added) {
    const std::optional<ScoreboardResult> result = ParseResultLine(line);
    bool deleted = false;
    for (const auto& [name, bytes] : before) {
      Result<GameRecord> game = UnpackGameRecord(bytes);
      if (gone && IsGameFileName(name) && !now.count(name) && game &&
          result->kind == ResultKind::kDefault &&
          std::set<std::string>{result->first, result->second} ==
              std::set<std::string>{game->Player1Name, game->Player2Name}) {
        deleted = true;
      }
    }
    if (!deleted) {
      why = "the line \"" + line + "\" belongs to no game finished so";
      return false;
    }
  }
  return true;
}

// A visit of game `k` by its first player, with the settings of the folder's MARVOLEN.INI, who
// types `keys` once the game is open (a notice of his own draw offer waiting takes a key first).
bool VisitAsPlayerOne(CrashFileSystem& files, std::size_t k, const GameRecord& game,
                      std::initializer_list<std::string> keys, std::string& why) {
  DoorSession visit(files);
  std::vector<std::string> problems;
  visit.context.extensions = LoadExtensionSettings(files, problems);
  visit.context.CallerName = game.Player1Name;
  visit.door.Type(std::to_string(k));
  Result<std::string> ending = files.ReadFile(GameSideFileName(static_cast<int>(k), kEndingSuffix));
  const GameEnding read = ending ? ReadEnding(*ending, game) : GameEnding{};
  if (visit.context.extensions.rules.draw_offers && read.OfferBy == 1) visit.door.Type("<key>");
  // With no_move_loses a game he has no legal move in ends as he opens it (two notices).
  if (visit.context.extensions.rules.no_move_loses && game.GameOver == 0 && game.Turn == 1 &&
      !HasLegalMove(game.board, kPlayer1Side) && !read.Unsaved) {
    visit.door.Type({"<key>", "<key>"});
  } else {
    visit.door.Type(keys);
  }
  if (visit.Run([&] { MakeMoveCommand(visit.context); }) != -1 || visit.door.Unread() != 0) {
    why = "the next visit of game " + std::to_string(k) + " did not run:\n" + visit.door.Screen();
    return false;
  }
  return true;
}

// The next save of each game in play on what survived (its first player leaves a message)
// writes the game's names and next code from its record again: an entry a move or a join
// behind, or torn, names its game's players and the side to move afterwards. (Its move count
// follows the game's next move; a save without one keeps the move text as it was.) A game whose
// result's save was cut off is finished by that visit, its entry naming the winner (or "DRW");
// then every result is on the scoreboard once and every new line is a finished game's
// (ResultsAgree). Without `entries` only the results are checked.
bool NextSavesHeal(const Directory& image, const Directory& start, bool entries, std::string& why) {
  auto index = image.find(kIndexFileName);
  if (index == image.end()) return true;
  CrashFileSystem files(image);
  const std::size_t count = index->second.size() / kIndexEntrySize;
  for (std::size_t k = 1; k <= count; ++k) {
    auto record = image.find(GameFileName(static_cast<int>(k)));
    if (record == image.end()) continue;
    Result<GameRecord> game = UnpackGameRecord(record->second);
    if (!game || game->Player2Name == "**" || game->GameOver != 0) continue;
    if (!VisitAsPlayerOne(files, k, *game, {"L", "Your move.", "<key>", ""}, why)) return false;
    Result<GameRecord> saved = UnpackGameRecord(files.Current()[GameFileName(static_cast<int>(k))]);
    IndexEntry entry = UnpackIndexEntry(EntryBytes(files.Current()[kIndexFileName], k));
    const bool finished = saved && saved->GameOver == 1;
    const bool code = finished ? entry.NextCode == "W-1" || entry.NextCode == "W-2" ||
                                     entry.NextCode == kDrawnCode
                               : entry.NextCode == (saved && saved->Turn == 1 ? "PL1" : "PL2");
    if (!entries) continue;
    if (!saved || entry.PlayerOne != saved->Player1Name || entry.PlayerTwo != saved->Player2Name ||
        !code) {
      why = "after the next save of game " + std::to_string(k) + " its entry does not match it";
      return false;
    }
  }
  return ResultsAgree(start, image, files.Current(), false, why);
}

// Cuts the power after every step of `body`, and checks what each cut could leave. `confirm` is
// called when the caller has been told; from then on the files it names must stay as they are
// then. `games_kept` checks that no game was lost in an image.
struct Sweep {
  Directory start;
  Syncs syncs = Syncs::kHonoured;
  std::function<bool(const std::string& name)> confirmed_file;
  std::function<bool(const Directory& image, std::string& why)> games_kept;
  bool next_saves = false;  // the next save of each game must heal its entry too
  bool next_opens = false;  // the next visit of each game must leave its results agreeing
};

Tally CutEverywhere(const Sweep& sweep, const std::function<void(CrashFileSystem&)>& body,
                    const std::function<void(CrashFileSystem&)>& after_told = nullptr) {
  CrashFileSystem files(sweep.start, sweep.syncs);
  files.Unwatched(kLogFileName);
  Versions versions;
  Record(versions, sweep.start);
  std::set<Directory> before_told, after_told_images;
  bool told = false;
  Tally tally;
  auto cut = [&] {
    ++tally.cuts;
    Record(versions, files.Current());
    for (Directory& image : files.PowerCutImages()) {
      image.erase(kLogFileName);
      (told ? after_told_images : before_told).insert(std::move(image));
    }
  };
  cut();  // before the first step
  files.OnStep(cut);
  body(files);
  told = true;
  Directory confirmed = files.Current();
  cut();
  if (after_told) after_told(files);
  files.OnStep(nullptr);

  auto check = [&](const Directory& image, bool after) {
    ++tally.images;
    std::string why;
    Verdict verdict = CheckFiles(image, sweep.start, versions, why);
    if (verdict == Verdict::kWhole && !sweep.games_kept(image, why)) verdict = Verdict::kTorn;
    if (verdict == Verdict::kTorn) {
      ++tally.torn;
      if (sweep.syncs == Syncs::kHonoured) ADD_FAILURE() << why;
      return;
    }
    if (verdict == Verdict::kTornBeforeTold) ++tally.torn_entries;
    if (!RecordsWithAResultToFinish(image).empty()) ++tally.to_finish;
    for (const auto& [name, bytes] : image) {
      if (IsTemporary(name)) {
        ++tally.temporaries;
        break;
      }
    }
    if (after) {
      bool kept = true;
      for (const auto& [name, bytes] : confirmed) {
        if (!sweep.confirmed_file(name)) continue;
        auto found = image.find(name);
        if (found == image.end() || found->second != bytes) {
          kept = false;
          why = name + " is not as the caller was told";
        }
      }
      if (!kept || verdict != Verdict::kWhole) {
        ++tally.lost;
        if (sweep.syncs == Syncs::kHonoured) ADD_FAILURE() << "after the caller was told: " << why;
      }
    }
    if (!Heals(image, sweep.start, why) ||
        ((sweep.next_saves || sweep.next_opens) &&
         !NextSavesHeal(image, sweep.start, sweep.next_saves, why))) {
      ++tally.unhealed;
      if (sweep.syncs == Syncs::kHonoured) ADD_FAILURE() << why;
    }
  };
  for (const Directory& image : before_told) check(image, false);
  for (const Directory& image : after_told_images) check(image, true);
  return tally;
}

// The door paths, each followed by the caller's quit (the bulletins).
Tally SweepDoorPath(const DoorPath& path, Syncs syncs) {
  TempDir dir;
  path.setup(dir);
  WriteOldBulletins(dir);
  dir.Write("MARVOLEN.CFG", kConfig);
  Sweep sweep;
  sweep.start = TakeSnapshot(dir.path());
  sweep.syncs = syncs;
  sweep.next_saves = true;
  const bool quits = std::string(path.name) == "bulletins";
  sweep.confirmed_file = [quits](const std::string& name) {
    if (name == kLogFileName || IsTemporary(name)) return false;
    return quits || name.rfind("MVBULL.", 0) != 0;
  };
  // Every game there at the start is still there, whole, and the index lists no game whose file
  // is not there (unless it had none at the start either).
  const std::size_t entries_at_start = sweep.start[kIndexFileName].size() / kIndexEntrySize;
  sweep.games_kept = [&sweep, entries_at_start](const Directory& image, std::string& why) {
    for (const auto& [name, bytes] : sweep.start) {
      if (!IsGameFileName(name)) continue;
      auto found = image.find(name);
      if (found == image.end() || found->second.size() != kGameRecordSize) {
        why = name + " lost";
        return false;
      }
    }
    auto index = image.find(kIndexFileName);
    const std::size_t entries = index == image.end() ? 0 : index->second.size() / kIndexEntrySize;
    for (std::size_t k = 1; k <= entries; ++k) {
      const std::string name = GameFileName(static_cast<int>(k));
      if (!image.count(name) && (k > entries_at_start || sweep.start.count(name))) {
        why = "index entry " + std::to_string(k) + " names a game file that is not there";
        return false;
      }
    }
    return true;
  };
  std::unique_ptr<DoorSession> session;
  auto run = [&](CrashFileSystem& files) {
    session = std::make_unique<DoorSession>(files);
    UseBulletins(*session);
    session->context.section = path.section;
    EXPECT_EQ(session->Run([&] { path.run(*session); }), -1) << session->door.Screen();
  };
  auto quit = [&](CrashFileSystem&) {
    if (quits) return;
    session->context.section = kSectionQuit;
    EXPECT_EQ(session->Run([&] { UpdateBulletins(session->context); }), -1);
  };
  return CutEverywhere(sweep, run, quit);
}

// A whole maintenance run: a game given up is deleted with its history, two games in play are
// renumbered with theirs, the bulletins and the index are written anew.
Tally SweepMaintenance(Syncs syncs) {
  MaintenanceFixture fixture;
  fixture.WriteConfig(10);
  fixture.WriteGame(1, MaintenanceFixture::Game("GAVE", "UP", 4, "12-19-26 09:00:00"));
  fixture.WriteGame(2, MaintenanceFixture::Game("ALPHA", "BRAVO", 1, "12-19-26 09:00:00"));
  fixture.WriteGame(4, MaintenanceFixture::Game("CHARLIE", "DELTA", 2, "12-18-26 09:00:00"));
  fixture.dir.Write(
      kIndexFileName,
      IndexBytes({Entry("GAVE", "UP", "W-1", " 3"), Entry("ALPHA", "BRAVO", "PL1", " 3"),
                  Entry("**", "**", "---"), Entry("CHARLIE", "DELTA", "PL2", " 3")}));
  // Each game's history (its first line) beside it: renamed with the game, deleted with it.
  for (int number : {1, 2, 4}) {
    Result<GameRecord> game = UnpackGameRecord(fixture.dir.Read(GameFileName(number)));
    fixture.dir.Write(GameSideFileName(number, kHistorySuffix), HistoryHeader(*game) + "\r\n");
  }
  WriteOldBulletins(fixture.dir);
  Sweep sweep;
  sweep.start = TakeSnapshot(fixture.dir.path());
  sweep.syncs = syncs;
  sweep.confirmed_file = [](const std::string& name) {
    return name != kLogFileName && !IsTemporary(name);
  };
  // Each game in play is there exactly once, under its old number or its new one; the game
  // given up at most once; nothing else is a game.
  const std::map<std::string, int> start = Records(sweep.start);
  sweep.games_kept = [start](const Directory& image, std::string& why) {
    std::map<std::string, int> records = Records(image);
    for (const auto& [record, count] : start) {
      const int now = records.count(record) ? records.at(record) : 0;
      if (now > 1 || (now == 0 && !GivenUp(record))) {
        why = "a game is there " + std::to_string(now) + " times";
        return false;
      }
    }
    for (const auto& [record, count] : records) {
      if (!start.count(record)) {
        why = "a game file holds what was never a game";
        return false;
      }
    }
    std::map<std::string, int> histories;
    for (const auto& [name, bytes] : image) {
      if (name.find(".LOST") != std::string::npos) {
        why = name + " was set aside";
        return false;
      }
      if (IsHistory(name) && ++histories[bytes] > 1) {
        why = "a history is there twice";
        return false;
      }
    }
    return true;
  };
  return CutEverywhere(sweep, [&](CrashFileSystem& files) {
    VirtualClock clock(kMaintenanceDay);
    SeededRandom random(7);
    std::ostringstream output;
    StreamConsole console(output, false);
    MaintenanceContext context{files, clock, random, console};
    EXPECT_EQ(RunMaintenance(context, ""), kRunCompleted) << output.str();
  });
}

// A daily run with a deadline per move: game 1's side to move let it pass and loses on time (its
// ending line, its scoreboard line, its record), game 2 is in time. After a cut the next visit of
// each game, or the next run, finishes a result whose save was cut off, never ends it again.
Tally SweepDeadline(Syncs syncs) {
  MaintenanceFixture fixture;
  fixture.WriteConfig(10);
  fixture.dir.Write("MARVOLEN.INI", "[rules]\r\ndays_per_move = 3\r\n");
  fixture.WriteGame(1, MaintenanceFixture::Game("ALPHA", "BRAVO", 1, "12-10-26 09:00:00"));
  fixture.WriteGame(2, MaintenanceFixture::Game("CHARLIE", "DELTA", 2, "12-19-26 09:00:00"));
  fixture.dir.Write(kIndexFileName, IndexBytes({Entry("ALPHA", "BRAVO", "PL1", " 3"),
                                                Entry("CHARLIE", "DELTA", "PL2", " 3")}));
  fixture.dir.Write(kScoreboardFileName,
                    "ECHO beat FOXTROT on time on 12-01-2026 after 9 moves!\r\n-----\r\n");
  WriteOldBulletins(fixture.dir);
  Sweep sweep;
  sweep.start = TakeSnapshot(fixture.dir.path());
  sweep.syncs = syncs;
  sweep.next_opens = true;
  sweep.confirmed_file = [](const std::string& name) {
    return name != kLogFileName && !IsTemporary(name);
  };
  sweep.games_kept = [](const Directory& image, std::string& why) {
    for (int number : {1, 2}) {
      auto found = image.find(GameFileName(number));
      if (found == image.end() || found->second.size() != kGameRecordSize) {
        why = GameFileName(number) + " lost";
        return false;
      }
    }
    return true;
  };
  return CutEverywhere(sweep, [&](CrashFileSystem& files) {
    VirtualClock clock(kMaintenanceDay);
    SeededRandom random(7);
    std::ostringstream output;
    StreamConsole console(output, false);
    MaintenanceContext context{files, clock, random, console};
    EXPECT_EQ(RunMaintenance(context, ""), kRunCompleted) << output.str();
  });
}

std::string Figures(const Tally& tally) {
  return std::to_string(tally.cuts) + " cuts, " + std::to_string(tally.images) +
         " images: " + std::to_string(tally.torn) + " with a file torn or a game lost, " +
         std::to_string(tally.lost) + " that lost what the caller was told, " +
         std::to_string(tally.unhealed) + " not healed by the next run or save; " +
         std::to_string(tally.torn_entries) +
         " with an index entry or result line torn before the caller was told, " +
         std::to_string(tally.temporaries) + " with a temporary file left, " +
         std::to_string(tally.to_finish) + " with a result to finish";
}

TEST(PowerCut, NothingToldIsLostAndEveryFileIsWholeAfterACutAtEveryStep) {
  Tally all;
  for (const DoorPath& path : DoorPaths()) {
    SCOPED_TRACE(path.name);
    Tally tally = SweepDoorPath(path, Syncs::kHonoured);
    std::printf("power cut, %s: %s\n", path.name, Figures(tally).c_str());
    all.Add(tally);
  }
  {
    SCOPED_TRACE("mvkill");
    Tally tally = SweepMaintenance(Syncs::kHonoured);
    std::printf("power cut, mvkill: %s\n", Figures(tally).c_str());
    all.Add(tally);
  }
  {
    SCOPED_TRACE("mvkill with a deadline");
    Tally tally = SweepDeadline(Syncs::kHonoured);
    std::printf("power cut, mvkill with a deadline: %s\n", Figures(tally).c_str());
    all.Add(tally);
  }
  std::printf("power cut: %s\n", Figures(all).c_str());
  EXPECT_EQ(all.torn, 0);
  EXPECT_EQ(all.lost, 0);
  EXPECT_EQ(all.unhealed, 0);
}

// Negative control: with every sync ignored, a cut after the caller was told loses what he was
// told (the move, the new game, the join, the result), and a replaced file can come back empty.
TEST(PowerCut, NegativeControlWithoutSyncsLosesToldMoves) {
  Tally all;
  std::map<std::string, Tally> by_path;
  for (const DoorPath& path : DoorPaths())
    by_path[path.name] = SweepDoorPath(path, Syncs::kIgnored);
  by_path["mvkill"] = SweepMaintenance(Syncs::kIgnored);
  by_path["mvkill with a deadline"] = SweepDeadline(Syncs::kIgnored);
  for (const auto& [name, tally] : by_path) {
    SCOPED_TRACE(name);
    EXPECT_GT(tally.lost, 0);
    all.Add(tally);
  }
  EXPECT_GT(all.torn, 0);
  std::printf("power cut without syncs: %s\n", Figures(all).c_str());
}

}  // namespace
}  // namespace marvolen::testing
