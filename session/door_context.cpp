/*
 * Does the file work the door's commands share: loading and locking the index, opening game files
 * and writing the log. These steps run through the error trap, which waits, returns or ends the
 * call, and they fill their captured variables only on success. The trap's own report lines go
 * straight to the log file instead.
 */
#include "session/door_context.h"

#include "common/error_numbers.h"
#include "common/fields.h"

namespace marvolen {

void LogReportsOf(ErrorTrap& trap, FileSystem& files, const SessionState& state) {
  // The lambda keeps references, so `files` and `state` must live as long as the trap may report.
  // The prefix is looked up at each report, not when the log is attached.
  trap.AttachLog([&files, &state](const std::string& text) {
    std::string prefix = state.LogPrefix.empty() ? "marvo34" : state.LogPrefix;
    (void)files.Append(kLogFileName, PrintableText(prefix) + ": " + PrintableText(text) + "\r\n");
  });
}

std::string DoorContext::StoredCallerName() const {
  // The cut comes before the trim: when the 25th character is a space, the cut leaves it at the
  // end, and the name would no longer match the stored one.
  std::string name = CallerName.substr(0, kRecordLayout.Player1Name.width);
  DoorLibrary::TrimText(name);
  return name;
}

void DoorContext::WriteLog(std::string_view text) {
  std::string line = PrintableText(state.LogPrefix) + ": " + PrintableText(text) + "\r\n";
  trap.Run(section, [&] { return files.Append(kLogFileName, line); });
  state.OutText.clear();
}

std::string DoorContext::Date4() { return FormatDate4(clock.Now().date); }
std::string DoorContext::Time() { return FormatTime(clock.Now().time); }

void DoorContext::LoadIndex(int report_section, GameTable& into, bool log_damage, bool dots) {
  IndexLoad load;
  state.RetryError = kPermissionDenied;
  std::function<void()> dot;
  if (dots) dot = [this] { ProgressDot(); };
  trap.RunWithProgress(
      report_section,
      [&]() -> Status {
        Result<IndexLoad> loaded = LoadGameIndex(files, into);
        if (!loaded) return loaded.status();
        load = *loaded;
        return Status::Ok();
      },
      false, dot);
  if (load.damaged && log_damage) {
    WriteLog(std::string("Game index ") + kIndexFileName +
             " is damaged (a partial entry at its end) - Run MVKILL!");
  }
}

std::unique_ptr<FileLock> DoorContext::HoldIndex(int report_section) {
  std::unique_ptr<FileLock> held;
  state.RetryError = kPermissionDenied;
  trap.RunWithProgress(
      report_section,
      [&]() -> Status {
        Result<std::unique_ptr<FileLock>> lock =
            files.TryLock(kIndexLockByte, 1, LockKind::kExclusive);
        if (!lock) return lock.status();
        held = std::move(lock).value();
        return Status::Ok();
      },
      false, [this] { ProgressDot(); });
  return held;
}

GameOpen DoorContext::OpenGame(int report_section, int number, GamePurpose purpose,
                               GameFile& file) {
  state.RetryError = kPermissionDenied;
  Status opened = trap.RunWithProgress(
      report_section,
      [&]() -> Status {
        Result<GameFile> open = OpenGameFile(files, number, purpose);
        if (!open) return open.status();
        file = std::move(open).value();
        return Status::Ok();
      },
      true, [this] { ProgressDot(); });
  if (opened) return GameOpen::kOpen;
  // `file` is assigned only on success, so this closes whatever it held before the call.
  file.Close();
  if (opened.number() == kPermissionDenied) return GameOpen::kBusy;
  // The trap returns nothing else but a missing file (53); anything unexpected is treated as one,
  // so that nothing is written.
  return GameOpen::kMissing;
}

void DoorContext::ResetVisit() {
  game_file.Close();
  // Assigning through the base replaces only the Visit part; the caller's name, the configuration
  // and the game table carry over to the next visit.
  static_cast<Visit&>(*this) = Visit{};
  trap.NotFoundFlag = 0;
}

}  // namespace marvolen
