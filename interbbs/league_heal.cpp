#include "interbbs/league_heal.h"

#include <algorithm>
#include <map>

#include "common/fields.h"
#include "common/game_file_name.h"
#include "play/game_record.h"

namespace marvolen {
namespace {

std::string ErrorText(int number) { return "(error " + std::to_string(number) + ")"; }

// The packets of a visit, kept before their save; an offer, a join or a joined is written after
// its own.
bool VisitOp(PacketOp op) {
  return op == PacketOp::kTurn || op == PacketOp::kMessage || op == PacketOp::kGiveUp ||
         op == PacketOp::kGone;
}

}  // namespace

bool RecordShowsSend(const GameRecord& record, const Packet& packet) {
  switch (packet.op) {
    case PacketOp::kTurn:
    case PacketOp::kGiveUp: return packet.digest == PlayStateDigest(record);
    case PacketOp::kMessage: {
      if (!packet.message || (packet.side != 1 && packet.side != 2)) return false;
      const std::string own =
          PacketText(packet.side == 1 ? record.Player1Message : record.Player2Message,
                     kMaxPacketMessageLength);
      return *packet.message == (own.empty() ? std::string(kEmptyField) : own);
    }
    case PacketOp::kGone: return record.GameOver == 1;
    default: return false;
  }
}

SendHeal HealLeagueSends(FileSystem& game_folder, FileSystem& sent,
                         const InterBbsSettings& settings, const OpenDirectory& open_directory,
                         int number, const GameRecord& record, LeagueGame& league) {
  SendHeal heal;
  if (!settings.address) return heal;
  Result<std::vector<std::string>> names = sent.ListNames();
  if (!names) return heal;
  std::map<std::uint32_t, std::pair<std::string, Packet>> kept;
  for (const std::string& name : *names) {
    if (name.empty() || name[0] == '.' || !name.ends_with(".mvp")) continue;
    Result<std::string> bytes = sent.ReadFile(name);
    if (!bytes) continue;
    PacketReading reading = ParsePacket(*bytes);
    if (reading.refusal != PacketRefusal::kNone || reading.packet.op == PacketOp::kLeave) continue;
    const Packet& packet = reading.packet;
    if (packet.game != league.id || packet.origin != *settings.address ||
        packet.seq < league.next_seq) {
      continue;
    }
    kept[packet.seq] = {name, reading.packet};
  }
  std::vector<std::pair<std::string, Packet>> visit;
  // Only a visit's packets are kept ahead of their save; an offer, a join or a joined is written
  // after its own and is left as it is (mvkill --resend writes it again).
  for (std::uint32_t seq = league.next_seq; kept.count(seq) != 0; ++seq) {
    if (!VisitOp(kept[seq].second.op)) break;
    visit.push_back(kept[seq]);
  }
  if (visit.empty()) return heal;
  const std::string about =
      "League game " + LeagueGameIdText(league.id) + " (" + GameFileName(number) + "): ";
  const bool saved = std::any_of(visit.begin(), visit.end(), [&record](const auto& each) {
    return RecordShowsSend(record, each.second);
  });
  if (!saved) {
    for (const auto& [name, packet] : visit) {
      if (sent.Remove(name)) ++heal.dropped;
      heal.log_lines.push_back(about + "seq " + std::to_string(packet.seq) +
                               " dropped: its save never happened");
    }
    (void)sent.SyncDirectory();
    return heal;
  }
  for (const auto& [name, packet] : visit) {
    const Status written = SendPacket(settings, packet, std::nullopt, open_directory);
    if (!written) {
      heal.log_lines.push_back(about + "seq " + std::to_string(packet.seq) +
                               " could not be written again " + ErrorText(written.number()));
      return heal;  // the next heal tries again; the league file waits for it
    }
    ++heal.published;
    heal.log_lines.push_back(about + "seq " + std::to_string(packet.seq) +
                             " written again after a cut-off send");
  }
  LeagueGame advanced = league;
  advanced.next_seq = visit.back().second.seq + 1;
  if (record.GameOver == 1) advanced.state = LeagueState::kEnded;
  if (Status recorded = WriteLeagueGame(game_folder, number, advanced); !recorded) {
    heal.log_lines.push_back(about + LeagueFileName(number) + " could not be written " +
                             ErrorText(recorded.number()));
    return heal;
  }
  league = advanced;
  heal.league_written = true;
  return heal;
}

bool SendsToHeal(FileSystem& game_folder, const InterBbsSettings& settings,
                 const OpenDirectory& open_directory) {
  if (!settings.LeaguePlayOn() || !open_directory || !settings.address) return false;
  const std::string path = game_folder.CanonicalPath(kSentFolder);
  if (path.empty()) return false;
  std::unique_ptr<FileSystem> sent = open_directory(path);
  Result<std::vector<std::string>> names = sent->ListNames();
  if (!names) return false;
  std::vector<std::pair<LeagueGameId, std::uint32_t>> kept;
  for (const std::string& name : *names) {
    if (name.empty() || name[0] == '.' || !name.ends_with(".mvp")) continue;
    Result<std::string> bytes = sent->ReadFile(name);
    if (!bytes) continue;
    const PacketReading reading = ParsePacket(*bytes);
    if (reading.refusal != PacketRefusal::kNone || !VisitOp(reading.packet.op) ||
        reading.packet.origin != *settings.address) {
      continue;
    }
    kept.emplace_back(reading.packet.game, reading.packet.seq);
  }
  if (kept.empty()) return false;
  std::vector<std::string> problems;
  for (const NumberedLeagueGame& numbered : ReadLeagueGames(game_folder, problems)) {
    for (const auto& [id, seq] : kept) {
      if (id == numbered.game.id && seq == numbered.game.next_seq) return true;
    }
  }
  return false;
}

void HealFolderSends(FileSystem& game_folder, const InterBbsSettings& settings,
                     const OpenDirectory& open_directory,
                     const std::function<void(const std::string&)>& log) {
  if (!settings.LeaguePlayOn() || !open_directory) return;
  const std::string path = game_folder.CanonicalPath(kSentFolder);
  if (path.empty()) return;
  std::unique_ptr<FileSystem> sent = open_directory(path);
  Result<std::vector<std::string>> names = sent->ListNames();
  if (!names || std::none_of(names->begin(), names->end(), [](const std::string& name) {
        return !name.empty() && name[0] != '.' && name.ends_with(".mvp");
      })) {
    return;
  }
  std::vector<std::string> problems;
  for (NumberedLeagueGame& numbered : ReadLeagueGames(game_folder, problems)) {
    Result<GameFile> file = OpenGameFile(game_folder, numbered.number, GamePurpose::kView);
    if (!file) continue;
    Result<GameRecord> record = LoadGameRecord(*file);
    file->Close();
    if (!record) continue;
    const SendHeal heal = HealLeagueSends(game_folder, *sent, settings, open_directory,
                                          numbered.number, *record, numbered.game);
    for (const std::string& line : heal.log_lines) log(line);
  }
}

}  // namespace marvolen
