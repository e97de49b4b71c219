#include "maint/archive.h"

#include "common/error_numbers.h"
#include "common/extension_settings.h"
#include "common/fields.h"
#include "common/file_names.h"
#include "common/game_file_name.h"
#include "publish/game_index.h"

namespace marvolen {

Result<PdnSource> ReadPdnSource(FileSystem& files, int number, const std::string& bbs_name) {
  PdnSource source;
  source.BbsName = bbs_name;
  Result<GameFile> file = OpenGameFile(files, number, GamePurpose::kView);
  if (!file) return file.error();
  Result<GameRecord> game = LoadGameRecord(*file);
  if (!game) return game.error();
  source.game = std::move(game).value();
  // Read while the game is open, so no door adds a turn meanwhile.
  Result<GameHistory> history = LoadHistory(files, number, source.game);
  if (history) source.turns = std::move(history->turns);
  Result<GameEnding> ending = LoadEnding(files, number, source.game);
  source.Drawn = ending && ending->Result == GameResult::kDrawn;
  source.TimeLost = ending && ending->Result == GameResult::kTimeLost;
  file->Close();
  auto table = std::make_unique<GameTable>();
  if (LoadGameIndex(files, *table) && number <= table->count) {
    source.NextCode = table->entry(number).NextCode;
  }
  return source;
}

Status ArchiveGame(MaintenanceRun& run, const ScanEntry& entry) {
  const std::string& archive = run.extensions.history.archive;
  Result<PdnSource> source = ReadPdnSource(run.files, entry.number, run.settings.BbsName);
  if (!source) return source.status();
  const std::string pdn = WritePdnGame(*source);
  // The end of the archive: is this game already there?
  Result<std::unique_ptr<RandomFile>> existing = run.files.Open(archive, OpenMode::kRead);
  if (existing) {
    Result<int64_t> size = (*existing)->Size();
    if (!size) return size.status();
    const auto length = static_cast<int64_t>(pdn.size());
    if (*size >= length) {
      Result<std::string> tail = (*existing)->ReadAt(*size - length, pdn.size());
      if (!tail) return tail.status();
      if (*tail == pdn) return Status::Ok();
    }
  } else if (existing.number() != kFileNotFound) {
    return existing.status();
  }
  // Durable before the game is deleted: a power cut must not take the game from both places.
  Status appended = run.files.AppendDurably(archive, pdn);
  if (!appended) return appended;
  return run.Log(entry.FileName + " archived to " + PrintableText(archive));
}

int ExportPdn(FileSystem& files, const std::string& number_text, const std::string& config_path,
              std::ostream& out, std::ostream& errors) {
  int number = 0;
  bool digits = !number_text.empty() && number_text.size() <= 3;
  for (char c : number_text) digits = digits && c >= '0' && c <= '9';
  if (digits) number = std::stoi(number_text);
  if (number < 1 || number > kMaxGameNumber) {
    errors << "usage: mvkill --pdn N [CONFIG]   (N: a game number from 1 to 100)\n";
    return kPdnUsage;
  }
  std::string bbs_name = "?";
  Result<std::string> config = files.ReadFile(config_path.empty() ? kConfigFileName : config_path);
  if (config) {
    Result<MaintenanceSettings> settings = ReadMaintenanceSettings(*config, config_path);
    if (settings) bbs_name = settings->BbsName;
  }
  Result<PdnSource> source = ReadPdnSource(files, number, bbs_name);
  if (!source) {
    const std::string name = GameFileName(number);
    if (source.number() == kFileNotFound) {
      errors << "mvkill: there is no game " << number << " (" << name << ")\n";
    } else if (source.number() == kPermissionDenied) {
      errors << "mvkill: game " << number << " is in use - try again later\n";
    } else if (source.number() == kDamagedFile) {
      errors << "mvkill: " << name << " is damaged\n";
    } else {
      errors << "mvkill: " << name << " cannot be read (error " << source.number() << ")\n";
    }
    return kPdnNoGame;
  }
  out << WritePdnGame(*source);
  out.flush();
  return out ? kPdnExported : kPdnNoGame;
}

}  // namespace marvolen
