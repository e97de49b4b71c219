#include "maint/renumber.h"

#include "common/game_file_name.h"
#include "game/game_history.h"
#include "interbbs/league_file.h"
#include "publish/all_bulletins.h"
#include "publish/bulletin_rows.h"

namespace marvolen {
namespace {

// The dots go to the console; the scoreboard lines the writers left out are logged once for the
// run's bulletins and page together, after each file.
class ConsoleDots final : public ProgressSink {
 public:
  explicit ConsoleDots(Console& console) : console_(console) {}
  void Dot() override { console_.Print("."); }
  void LeftOut(int64_t number, std::string_view line) override { left_out_.Note(number, line); }
  Status LogLeftOut(MaintenanceRun& run) {
    for (const std::string& text : left_out_.Take()) {
      Status logged = run.Log(text);
      if (!logged) return logged;
    }
    return Status::Ok();
  }

 private:
  Console& console_;
  LeftOutLines left_out_;
};

// The console shows an announcement and a dot per game for each file, each in its own log line and
// program section; the first failure stops the run.
class ConsoleBulletins final : public BulletinWriter {
 public:
  explicit ConsoleBulletins(MaintenanceRun& run) : run_(run), dots_(run.console) {}
  void Enter(BulletinFile file) override { run_.section = kSections[Index(file)]; }
  Status Announce(BulletinFile file) override {
    const std::string announcement = kAnnouncements[Index(file)];
    run_.console.Print(announcement);
    return run_.Log(announcement);
  }
  BulletinHeading Heading() override {
    const DateTime now = run_.clock.Now();
    return BulletinHeading{run_.settings.BbsName, now.date, FormatHourMinute(now.time), true};
  }
  ProgressSink& Dots() override { return dots_; }
  Status Write(BulletinFile /*file*/, const std::string& /*path*/,
               const std::function<Status()>& write) override {
    Status written = write();
    if (!written) return written;
    return dots_.LogLeftOut(run_);
  }
  void Leave(BulletinFile /*file*/) override { run_.console.PrintLine(); }
  // The run goes on without the page; a log that cannot take the line changes nothing more.
  void PageSkipped(const std::string& line) override { (void)run_.Log(line); }

 private:
  static constexpr int kSections[] = {kMaintenanceAsciiBulletin, kMaintenanceAnsiBulletin,
                                      kMaintenanceHtmlBulletin};
  static constexpr const char* kAnnouncements[] = {
      "Updated the ASCII Bulletin ", "Updated the ANSI Bulletin ", "Updated the HTML Bulletin "};
  static std::size_t Index(BulletinFile file) { return static_cast<std::size_t>(file); }

  MaintenanceRun& run_;
  ConsoleDots dots_;
};

// The side file `old_name` meets `new_name` already there with no game beside it. A history that
// `old_name` goes on from (a run killed after moving the history and before the game, then a
// door adding the next turn under the old number) gets the new lines added; anything else is
// moved aside to a .LOST name so that it never stands beside a game it does not belong to. Two
// histories of which one cannot be read are not joined: both are kept, the one there as .LOST.
Status MeetSideFile(MaintenanceRun& run, const std::string& old_name, const std::string& new_name,
                    bool history) {
  if (history) {
    Result<std::string> earlier = run.files.ReadFile(new_name);
    Result<std::string> later = run.files.ReadFile(old_name);
    std::optional<std::string> lines;
    if (earlier && later) lines = HistoryContinuation(*earlier, *later);
    if (lines) {
      if (!lines->empty()) {
        // On the disk before the old file goes, so a power cut never loses the turns.
        Status appended = run.files.AppendDurably(new_name, *lines);
        if (!appended) return appended;
      }
      Status logged = run.Log(old_name + " added to " + new_name);
      if (!logged) return logged;
      return RemoveIfPresent(run, old_name);
    }
  }
  const std::string lost = FreeLostName(run.files, new_name);
  if (lost.empty()) {
    return run.Log(new_name + " is in the way of " + old_name + " - both left alone");
  }
  Status moved = run.files.RenameNoReplace(new_name, lost);
  if (!moved) return moved;
  Status logged = run.Log(new_name + " had no game file - kept as " + lost);
  if (!logged) return logged;
  return run.files.RenameNoReplace(old_name, new_name);
}

// The files that go with game `from` (its history) renamed to game `to`'s names, before the game
// file itself: a run killed in between leaves them waiting under the new number, where the next
// run brings the game.
Status MoveSideFiles(MaintenanceRun& run, int from, int to) {
  if (from == to) return Status::Ok();
  for (const char* suffix : kGameSideFileSuffixes) {
    const std::string old_name = GameSideFileName(from, suffix);
    const std::string new_name = GameSideFileName(to, suffix);
    if (!run.files.Exists(old_name)) continue;
    Status moved =
        run.files.Exists(new_name)
            ? MeetSideFile(run, old_name, new_name, std::string_view(suffix) == kHistorySuffix)
            : run.files.RenameNoReplace(old_name, new_name);
    if (!moved) return moved;
  }
  return Status::Ok();
}

// The history at kept game `entry`'s new number when it cannot be that game's (see
// HistoryFitsGame): set aside to a .LOST name, so that no game is ever shown another game's
// moves. Left by a game that went while its history stayed behind (a run killed between moving a
// history and its game, then that game deleted), or by hand.
// A game kept because its history could not be read has its own history there, moved unread; a
// history there that cannot be read is left as it is, with a log line.
Status SetAsideForeignHistory(MaintenanceRun& run, int number, const ScanEntry& entry) {
  const std::string name = GameSideFileName(number, kHistorySuffix);
  if (entry.HistoryKept || !run.files.Exists(name)) return Status::Ok();
  Result<std::string> text = run.files.ReadFile(name);
  // Unread, it cannot be shown either; the run goes on, and the next one looks again.
  if (!text) {
    return run.Log(name + " cannot be read (error " + std::to_string(text.number()) +
                   ") - left as it is");
  }
  // The game is still under its old number.
  Result<GameFile> file = OpenGameFile(run.files, entry.number, GamePurpose::kView);
  if (!file) return file.status();
  Result<GameRecord> game = LoadGameRecord(*file);
  if (!game) return game.status();
  if (HistoryFitsGame(*text, *game)) return Status::Ok();
  const std::string lost = FreeLostName(run.files, name);
  if (lost.empty()) return run.Log(name + " belongs to another game - left alone");
  Status moved = run.files.RenameNoReplace(name, lost);
  if (!moved) return moved;
  return run.Log(name + " belongs to another game - kept as " + lost);
}

}  // namespace

KeptTable KeptGames(const ScanTable& table) {
  KeptTable kept;
  for (const ScanEntry& entry : table) {
    if (!entry.DeleteMark) kept.push_back(entry);
  }
  return kept;
}

Result<KeptTable> RenumberGames(MaintenanceRun& run, const ScanTable& table) {
  run.section = kMaintenanceRename;
  KeptTable kept = KeptGames(table);
  Console& console = run.console;
  console.PrintLine();
  console.Print("Renaming files! ");
  for (std::size_t i = 0; i < kept.size(); ++i) {
    const std::string new_name = GameFileName(static_cast<int>(i + 1));
    Status checked = Status::Ok();
    if (kept[i].FileName == new_name) {
      checked = SetAsideForeignHistory(run, static_cast<int>(i + 1), kept[i]);
      if (!checked) return checked.error();
      continue;
    }
    run.files_changed = true;
    Status moved = MoveSideFiles(run, kept[i].number, static_cast<int>(i + 1));
    if (!moved) return moved.error();
    // Checked before the game takes its new number: at no moment does it stand beside a history
    // that is not its own.
    checked = SetAsideForeignHistory(run, static_cast<int>(i + 1), kept[i]);
    if (!checked) return checked.error();
    Status renamed = run.files.RenameNoReplace(kept[i].FileName, new_name);
    if (!renamed) return renamed.error();
    kept[i].FileName = new_name;
    console.Print(".");
  }
  // One sync of the directory makes every new name durable (and the deletions before them).
  if (run.files_changed) {
    Status synced = run.files.SyncDirectory();
    if (!synced) return synced.error();
  }
  console.PrintLine();
  return kept;
}

GameTable BuildGameTable(const KeptTable& kept, RandomSource& random) {
  GameTable table;
  for (std::size_t i = 0; i < kept.size() && i < table.entries.size(); ++i) {
    IndexEntry& entry = table.entries[i];
    entry.PlayerOne = kept[i].PlayerOne;
    entry.PlayerTwo = kept[i].PlayerTwo;
    entry.NextCode = kept[i].NextCode;
    entry.MoveText = kept[i].MoveText;
    if (i == 0) {
      entry.DrawnSide = kept[i].Reserved == 'Y' ? 1 : 2;
    } else {
      entry.DrawnSide = static_cast<int16_t>(1 + random.NextBelow(2));
    }
    table.count = static_cast<int>(i + 1);
  }
  return table;
}

std::vector<BulletinRow> BulletinRowsFromKept(const KeptTable& kept) {
  std::vector<BulletinRow> rows;
  for (std::size_t i = 0; i < kept.size(); ++i) {
    rows.push_back(BulletinRow{static_cast<int>(i + 1), kept[i].PlayerOne, kept[i].PlayerTwo,
                               kept[i].NextCode, kept[i].MoveCount});
  }
  return rows;
}

Status WriteMaintenanceBulletins(MaintenanceRun& run, const KeptTable& kept) {
  // With league play on, a caller of another board is named "ALICE@Far BBS" and a game this board
  // has no part in any more is left out, as the door and the toss write them.
  const ShownRows shown =
      ShownBulletinRows(run.files, BulletinRowsFromKept(kept),
                        {.league_play = run.extensions.interbbs.LeaguePlayOn(),
                         .computer_games = run.extensions.computer.stored_games});
  const WebSettings& web = run.extensions.web;
  const InterBbsSettings& league = run.extensions.interbbs;
  const BulletinTargets targets{
      run.settings.AsciiBulletin,  run.settings.AnsiBulletin,
      web.html_bulletin,           web.refresh,
      run.extensions.history.keep, PageReadFailure::kStop,
      run.extensions.ratings.keep, league.LeaguePlayOn() ? league.league : std::string()};
  ConsoleBulletins writer(run);
  return WriteAllBulletins(run.files, shown, targets, writer);
}

Status RebuildGameIndex(MaintenanceRun& run, const KeptTable& kept) {
  run.section = kMaintenanceIndex;
  run.console.Print("Creating new Index file .");
  // The old index stays in place until the new one is renamed over it.
  Status logged = run.Log("Updated Index File");
  if (!logged) return logged;
  Status replaced = ReplaceGameIndex(run.files, BuildGameTable(kept, run.random));
  if (!replaced) return replaced;
  for (std::size_t i = 0; i < kept.size(); ++i) run.console.Print(".");
  return Status::Ok();
}

Status RebuildIndexFromFiles(MaintenanceRun& run) {
  KeptTable games;
  std::size_t last_found = 0;
  for (int number = 1; number <= ScanLimit(run.settings.MaxGames); ++number) {
    games.push_back(EmptyGameEntry(number));

    Result<GameFile> file = OpenGameFile(run.files, number, GamePurpose::kView);
    if (!file) continue;
    last_found = games.size();
    Result<std::string> bytes = file->file().ReadAt(0, kGameRecordSize);
    if (!bytes || bytes->empty()) continue;
    std::vector<std::string> ignored;
    games.back() = ExamineGameFile(number, *bytes, run.clock.Now().date, ignored);
    // A league game may be drawn under its home board's rules, whatever this board's are.
    if ((run.extensions.rules.EndingsMayTell() || run.files.Exists(LeagueFileName(number))) &&
        games.back().GameOver == 1) {
      (void)ReadEndingResult(run, games.back(), *bytes);
    }
  }
  games.resize(last_found);
  Status logged = run.Log("Updated Index File");
  if (!logged) return logged;
  return ReplaceGameIndex(run.files, BuildGameTable(games, run.random));
}

}  // namespace marvolen
