/*
 * Gives the steps of a toss their shared state and the helpers that work on it. The configuration
 * and the sent folder are each tried once through the Toss and the outcome is remembered, so a
 * failure costs one log line rather than one per packet. Bulletins go through a private writer
 * that turns its failures and left-out lines into lines of the same log. The list of games read
 * into the Toss decides which sent copies are still worth keeping.
 */
#include "maint/toss_context.h"

#include "common/fields.h"
#include "common/file_names.h"
#include "interbbs/league_heal.h"
#include "publish/all_bulletins.h"
#include "publish/bulletin.h"
#include "publish/bulletin_rows.h"

namespace marvolen {
namespace {

// No dots; the scoreboard lines the writers left out are noted for the toss's log, once.
class NoDots final : public ProgressSink {
 public:
  void Dot() override {}
  void LeftOut(int64_t number, std::string_view line) override { left_out.Note(number, line); }
  LeftOutLines left_out;
};

// No dots, and a file that cannot be written is logged and left: the packets are done with.
class TossBulletins final : public BulletinWriter {
 public:
  // The clock is read once, here, so that the bulletins written by one toss carry the same date
  // and time in their headings.
  TossBulletins(Toss& toss, const MaintenanceSettings& config) : toss_(toss) {
    const DateTime now = toss.clock.Now();
    heading_ = BulletinHeading{config.BbsName, now.date, FormatTime(now.time), false};
  }
  BulletinHeading Heading() override { return heading_; }
  ProgressSink& Dots() override { return dots_; }
  // A failed write is answered with Ok, so the caller sees no error to stop at and can go on to
  // the next file.
  Status Write(BulletinFile /*file*/, const std::string& path,
               const std::function<Status()>& write) override {
    if (Status written = write(); !written) {
      toss_.Log(PrintableText(path) + " could not be written " + ErrorText(written.number()));
    }
    for (const std::string& text : dots_.left_out.Take()) toss_.Log(text);
    return Status::Ok();
  }
  void PageSkipped(const std::string& line) override { toss_.Log(line); }

 private:
  Toss& toss_;
  NoDots dots_;
  BulletinHeading heading_;
};

}  // namespace

// The status is dropped on purpose: a log that cannot be written must not stop the packets.
void Toss::Log(const std::string& line) { (void)game.Append(kLogFileName, line + "\r\n"); }

const MaintenanceSettings* Toss::Config() {
  if (!config_read) {
    // Set before the read, so that a failure is remembered too: later calls return nullptr without
    // reading or logging again.
    config_read = true;
    Result<std::string> text = game.ReadPlacedFile(kConfigFileName);
    // A read error is carried over into the settings result, so a file that cannot be read and one
    // that cannot be understood both end in the one log line below.
    Result<MaintenanceSettings> settings = text ? ReadMaintenanceSettings(*text, kConfigFileName)
                                                : Result<MaintenanceSettings>(text.error());
    if (settings) {
      config = *settings;
    } else {
      Log(std::string("League packets wait: ") + kConfigFileName + " cannot be read " +
          ErrorText(settings.number()));
    }
  }
  return config ? &*config : nullptr;
}

void Toss::KeepCopy(const Packet& packet) {
  OpenSent();
  if (sent) (void)KeepSentCopy(*sent, league, packet);
}

void Toss::OpenSent() {
  // The flag is tested rather than `sent`, because a null `sent` can also mean that an earlier try
  // failed.
  if (sent_tried) return;
  sent_tried = true;
  sent = OpenSentFolder(game, open_directory);
  if (!sent)
    Log(std::string("League packets sent are not kept: ") + kSentFolder + " cannot be made");
}

void FinishCutOffResult(Toss& toss, int number, const LeagueGame& league, GameRecord& record) {
  // The sent folder as it is: never made for this.
  std::unique_ptr<FileSystem> opened;
  // The folder already open in the toss is borrowed; otherwise `opened` owns one until this
  // function returns. With no folder there, a null pointer is passed on.
  FileSystem* sent = toss.sent.get();
  if (const std::string path = toss.game.CanonicalPath(kSentFolder); !sent && !path.empty()) {
    opened = toss.open_directory(path);
    sent = opened.get();
  }
  GameRecord finished;
  if (FinishLeagueGame(toss.game, sent, toss.league, number, league,
                       toss.extensions.rules.EndingsMayTell(), finished,
                       [&toss](const std::string& line) { toss.Log(line); })) {
    // Replaced only on success; otherwise the caller keeps the record it came with.
    record = finished;
  }
}

// The pointer is into `games`, so it must not be used after that vector grows or is reordered. An
// id not on this board gives nullptr.
NumberedLeagueGame* Toss::Find(const LeagueGameId& id) {
  for (NumberedLeagueGame& numbered : games) {
    if (numbered.game.id == id) return &numbered;
  }
  return nullptr;
}

std::string ErrorText(int number) { return "(error " + std::to_string(number) + ")"; }

std::string Named(const TakenPacket& taken) {
  return "League packet " + ShownPacketName(taken.name);
}

std::string PacketBoardText(const Toss& toss, const MaintenanceSettings& config) {
  const std::string name = PacketText(config.BbsName, kMaxPacketBoardLength);
  return name.empty() ? FtnAddressText(toss.self()) : name;
}

Result<GameRecord> ReadRecord(Toss& toss, int number) {
  Result<GameFile> file = OpenGameFile(toss.game, number, GamePurpose::kView);
  if (!file) return file.error();
  Result<GameRecord> record = LoadGameRecord(*file);
  // Closed before the outcome is looked at, so a record that fails to load does not keep the lock
  // either.
  file->Close();
  return record;
}

bool LeaguePlayOff(const InterBbsSettings& league, const char* nothing, std::ostream& out) {
  if (league.LeaguePlayOn()) return false;
  out << "League play is off (MARVOLEN.INI has no [interbbs] league, address and link): " << nothing
      << ".\n";
  return true;
}

void PruneSentCopies(Toss& toss) {
  const std::string path = toss.game.CanonicalPath(kSentFolder);
  if (path.empty()) return;
  std::unique_ptr<FileSystem> sent = toss.open_directory(path);
  Result<std::vector<std::string>> names = sent->ListNames();
  if (!names) return;
  for (const std::string& name : *names) {
    if (!name.ends_with(".mvp") || name[0] == '.') continue;
    Result<std::string> bytes = sent->ReadFile(name);
    if (!bytes) continue;
    const PacketReading reading = ParsePacket(*bytes);
    // A file that cannot be read or parsed, or whose packet is not about a game, is kept: only a
    // packet known to name a game can be judged here.
    if (reading.refusal != PacketRefusal::kNone || !OpRuleOf(reading.packet.op).about_a_game)
      continue;
    // The list in memory is the only test, so `games` must be complete by now: a game missing from
    // it would lose the copies mvkill --resend needs.
    if (toss.Find(reading.packet.game) == nullptr) (void)sent->Remove(name);
  }
}

void RewriteBulletins(Toss& toss) {
  const MaintenanceSettings* config = toss.Config();
  if (config == nullptr) return;
  // Named as the door's quit and the daily run name them; a replica that is not this board's any
  // more is shown to nobody.
  const ShownRows shown = ShownBulletinRows(
      toss.game, BulletinRowsFromTable(*toss.table),
      {.league_play = true, .computer_games = toss.extensions.computer.stored_games});
  TossBulletins writer(toss, *config);
  const WebSettings& web = toss.extensions.web;
  // These values go by position, so their order must follow that of BulletinTargets.
  const BulletinTargets targets{config->AsciiBulletin,
                                config->AnsiBulletin,
                                web.html_bulletin,
                                web.refresh,
                                toss.extensions.history.keep,
                                PageReadFailure::kSkip,
                                toss.extensions.ratings.keep,
                                toss.league.league};
  (void)WriteAllBulletins(toss.game, shown, targets, writer);
}

}  // namespace marvolen
