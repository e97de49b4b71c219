/*
 * Turns a game and its side files into PDN text, either appended to the archive ahead of the daily
 * run's deletion or written to a stream for one game on request. Both ways read through
 * ReadPdnSource, which reports trouble with the history apart from trouble with the game, because
 * the daily run keeps such a game while the export refuses it. ArchiveGame appends before it sets
 * a foreign history aside, and its outcome tells the run whether the game's files may go.
 */
#include "maint/archive.h"

#include "common/error_numbers.h"
#include "common/extension_settings.h"
#include "common/fields.h"
#include "common/file_names.h"
#include "common/game_file_name.h"
#include "game/game_history.h"
#include "game/game_index.h"

namespace marvolen {

Result<PdnSource> ReadPdnSource(FileSystem& files, int number, const std::string& bbs_name,
                                HistoryReading& reading) {
  // Reset first, so that a return on any error below does not leave findings of an earlier game.
  reading = HistoryReading{};
  PdnSource source;
  source.BbsName = bbs_name;
  Result<GameFile> file = OpenGameFile(files, number, GamePurpose::kView);
  if (!file) return file.error();
  Result<GameRecord> game = LoadGameRecord(*file);
  if (!game) return game.error();
  source.game = std::move(game).value();
  // Read while the game is open, so no door adds a turn meanwhile.
  Result<GameHistory> history = LoadHistory(files, number, source.game);
  if (history) {
    source.turns = std::move(history->turns);
    reading.BadLines = history->BadLines;
    reading.Foreign = history->Foreign;
  } else {
    reading.ReadError = history.number();
  }
  Result<GameEnding> ending = LoadEnding(files, number, source.game);
  // An ending that cannot be read leaves both flags false and is not an error: the game is then
  // told by its record alone.
  source.Drawn = ending && ending->Result == GameResult::kDrawn;
  source.TimeLost = ending && ending->Result == GameResult::kTimeLost;
  file->Close();
  auto table = std::make_unique<GameTable>();
  // The index is a help, not a need: if it does not load, or is shorter than this game's number,
  // NextCode keeps its initial value.
  if (LoadGameIndex(files, *table) && number <= table->count) {
    source.NextCode = table->entry(number).NextCode;
  }
  return source;
}

Result<PdnSource> ReadPdnSource(FileSystem& files, int number, const std::string& bbs_name) {
  HistoryReading reading;
  Result<PdnSource> source = ReadPdnSource(files, number, bbs_name, reading);
  // Only an unreadable history becomes an error here, with its file name as the detail. Skipped
  // lines and a foreign history still return a source, and this caller is not told of them.
  if (source && reading.ReadError != 0) {
    return Error{reading.ReadError, GameSideFileName(number, kHistorySuffix)};
  }
  return source;
}

namespace {

// "MARVOLEN.004.HIS: 2 lines could not be read and were skipped", as View logs it.
std::string SkippedLines(const std::string& history, int count) {
  return history + ": " + std::to_string(count) + (count == 1 ? " line" : " lines") +
         " could not be read and were skipped";
}

// True when `pdn` already ends the archive (a run killed between the archive and the deletion).
Result<bool> EndsTheArchive(FileSystem& files, const std::string& archive, const std::string& pdn) {
  Result<std::unique_ptr<RandomFile>> existing = files.Open(archive, OpenMode::kRead);
  if (!existing) {
    // An archive that does not exist yet ends with no game, so the answer is no rather than an
    // error.
    if (existing.number() == kFileNotFound) return false;
    return existing.error();
  }
  Result<int64_t> size = (*existing)->Size();
  if (!size) return size.error();
  const auto length = static_cast<int64_t>(pdn.size());
  if (*size < length) return false;
  // Only the end is compared: with an archive of 1000 bytes and a game of 300, the read starts at
  // 700. The same game further up does not count.
  Result<std::string> tail = (*existing)->ReadAt(*size - length, pdn.size());
  if (!tail) return tail.error();
  return *tail == pdn;
}

}  // namespace

Result<ArchiveOutcome> ArchiveGame(MaintenanceRun& run, const ScanEntry& entry) {
  const std::string& archive = run.extensions.history.archive;
  const std::string history = GameSideFileName(entry.number, kHistorySuffix);
  HistoryReading reading;
  Result<PdnSource> source = ReadPdnSource(run.files, entry.number, run.settings.BbsName, reading);
  if (!source) return source.error();
  // The moves are only in the history: it is never deleted unread. The finished game stays, is
  // renumbered and indexed with the kept games, and the next run tries again.
  if (reading.ReadError != 0) {
    Status logged =
        run.Log(history + " cannot be read (error " + std::to_string(reading.ReadError) + ") - " +
                entry.FileName + " is kept with it for the next run");
    if (!logged) return logged.error();
    return ArchiveOutcome::kKept;
  }
  std::string lost;
  if (reading.Foreign) {
    // The free name is sought before anything is appended. Found missing later, the game would be
    // in the archive and kept as well.
    lost = FreeLostName(run.files, history);
    if (lost.empty()) {
      Status logged = run.Log(history + " belongs to another game and no .LOST name is free - " +
                              entry.FileName + " is kept with it for the next run");
      if (!logged) return logged.error();
      return ArchiveOutcome::kKept;
    }
  }
  // The comparison with the archive's end is byte for byte, so a repeated run matches only while
  // the game's data and the BBS name give the same text.
  const std::string pdn = WritePdnGame(*source);
  Result<bool> there = EndsTheArchive(run.files, archive, pdn);
  if (!there) return there.error();
  if (!*there) {
    // Durable before the game is deleted: a power cut must not take the game from both places.
    Status appended = run.files.AppendDurably(archive, pdn);
    if (!appended) return appended.error();
  }
  // Moved only after the append has succeeded, so a failed append leaves the history under its own
  // name for the next run.
  if (reading.Foreign) {
    Status moved = run.files.RenameNoReplace(history, lost);
    if (!moved) return moved.error();
    Status logged =
        run.Log(history + " belongs to another game - its moves are not archived, kept as " + lost);
    if (!logged) return logged.error();
  } else if (reading.BadLines > 0) {
    Status logged = run.Log(SkippedLines(history, reading.BadLines));
    if (!logged) return logged.error();
  }
  // Nothing was appended this time, so no "archived" line is logged, but the game may still be
  // deleted.
  if (*there) return ArchiveOutcome::kArchived;
  Status logged = run.Log(entry.FileName + " archived to " + PrintableText(archive));
  if (!logged) return logged.error();
  return ArchiveOutcome::kArchived;
}

int ExportPdn(FileSystem& files, const std::string& number_text, const std::string& config_path,
              std::ostream& out, std::ostream& errors) {
  int number = 0;
  // Three digits at most keep std::stoi within range. "007" gives 7; "1000", "+5" and an empty
  // text leave number at 0, which the range test below turns into the usage message.
  bool digits = !number_text.empty() && number_text.size() <= 3;
  for (char c : number_text) digits = digits && c >= '0' && c <= '9';
  if (digits) number = std::stoi(number_text);
  if (number < 1 || number > kMaxGameNumber) {
    errors << "usage: mvkill --pdn N [CONFIG]   (N: a game number from 1 to 100)\n";
    return kPdnUsage;
  }
  // The "?" stays when the configuration is missing, unreadable or not whole; the export goes on
  // without a name.
  std::string bbs_name = "?";
  Result<std::string> config =
      files.ReadPlacedFile(config_path.empty() ? kConfigFileName : config_path);
  if (config) {
    Result<MaintenanceSettings> settings = ReadMaintenanceSettings(*config, config_path);
    if (settings) bbs_name = settings->BbsName;
  }
  HistoryReading reading;
  Result<PdnSource> source = ReadPdnSource(files, number, bbs_name, reading);
  const std::string history = GameSideFileName(number, kHistorySuffix);
  // The reading form of the call is used so that this case gets its own message, naming the
  // history instead of the game.
  if (source && reading.ReadError != 0) {
    // Without its moves the PDN would pass for a game that had none.
    errors << "mvkill: " << history << " cannot be read (error " << reading.ReadError << ")\n";
    return kPdnNoGame;
  }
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
  if (reading.Foreign) {
    // Warnings go to the error stream, so `out` carries nothing but the PDN text.
    errors << "mvkill: " << history << " belongs to another game - its moves are left out\n";
  } else if (reading.BadLines > 0) {
    errors << "mvkill: " << SkippedLines(history, reading.BadLines) << "\n";
  }
  out << WritePdnGame(*source);
  // Flushed before the stream is tested, so that a write that fails late still changes the exit
  // status.
  out.flush();
  return out ? kPdnExported : kPdnNoGame;
}

}  // namespace marvolen
