#include "maint/renumber.h"

#include "common/game_file_name.h"

namespace marvolen {
namespace {

constexpr const char* kNullBulletin = "NULL";

class ConsoleDots final : public ProgressSink {
 public:
  explicit ConsoleDots(Console& console) : console_(console) {}
  void Dot() override { console_.Print("."); }

 private:
  Console& console_;
};

Status WriteOneBulletin(MaintenanceRun& run, const std::string& path, bool ansi,
                        const std::vector<BulletinRow>& rows) {
  if (path == kNullBulletin) return Status::Ok();
  const std::string announcement =
      ansi ? "Updated the ANSI Bulletin " : "Updated the ASCII Bulletin ";
  run.console.Print(announcement);
  Status logged = run.Log(announcement);
  if (!logged) return logged;
  const DateTime now = run.clock.Now();
  BulletinHeading heading{run.settings.BbsName, now.date, FormatHourMinute(now.time), true};
  ConsoleDots dots(run.console);
  return WriteBulletin(run.files, path, ansi, rows, heading, dots);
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
    if (kept[i].FileName == new_name) continue;
    run.files_changed = true;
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
  const std::vector<BulletinRow> rows = BulletinRowsFromKept(kept);
  run.section = kMaintenanceAsciiBulletin;
  Status written = WriteOneBulletin(run, run.settings.AsciiBulletin, false, rows);
  if (!written) return written;
  run.console.PrintLine();
  run.section = kMaintenanceAnsiBulletin;
  written = WriteOneBulletin(run, run.settings.AnsiBulletin, true, rows);
  if (!written) return written;
  run.console.PrintLine();
  return Status::Ok();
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
  }
  games.resize(last_found);
  Status logged = run.Log("Updated Index File");
  if (!logged) return logged;
  return ReplaceGameIndex(run.files, BuildGameTable(games, run.random));
}

}  // namespace marvolen
