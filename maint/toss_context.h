#pragma once
// What mvkill --toss and --leave work with while they apply league packets to the game folder:
// the folders, settings and clock they were given, the games and the index as read, what the
// configuration and the sent folder are once first needed, and the counts and names the toss
// reports at its end (maint/toss.cpp). Each step says what became of a packet in a `Handled`,
// with the reason when the packet stays.
#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "common/extension_settings.h"
#include "game/game_index.h"
#include "game/game_record.h"
#include "interbbs/inbound.h"
#include "interbbs/league_file.h"
#include "interbbs/outbound.h"
#include "maint/maintenance_settings.h"
#include "maint/waiting_file.h"
#include "platform/clock.h"
#include "platform/files.h"

namespace marvolen {

// What became of one packet (or one board's leave) in this toss.
enum class HandledKind {
  kDone,     // applied, dropped, refused or passed on: its file is gone (or in bad/)
  kWaiting,  // stays in the inbound for a later toss
  kStuck,    // stays, and is not tried again in this toss (a write failed half-way)
};

struct Handled {
  HandledKind kind = HandledKind::kDone;
  std::string reason;  // why the packet stays (kWaiting, kStuck), for the log

  static Handled Done() { return {}; }
  static Handled Waiting(std::string why) { return {HandledKind::kWaiting, std::move(why)}; }
  static Handled Stuck(std::string why) { return {HandledKind::kStuck, std::move(why)}; }
  bool done() const { return kind == HandledKind::kDone; }
};

struct Toss {
  Toss(FileSystem& game_folder, FileSystem& inbound_folder, const ExtensionSettings& settings,
       const OpenDirectory& opener, Clock& time)
      : game(game_folder),
        inbound(inbound_folder),
        extensions(settings),
        league(settings.interbbs),
        open_directory(opener),
        clock(time) {}
  FileSystem& game;
  FileSystem& inbound;
  const ExtensionSettings& extensions;
  const InterBbsSettings& league;
  const OpenDirectory& open_directory;
  Clock& clock;

  std::optional<MaintenanceSettings> config;
  bool config_read = false;
  std::unique_ptr<GameTable> table = std::make_unique<GameTable>();
  std::vector<NumberedLeagueGame> games;
  std::vector<LeagueGameId> ended;     // deleted from this board (MARVOLEN.LGX)
  WaitingNames logged_before;          // the waiting file as an earlier toss left it
  std::set<std::string> waiting;       // waiting after this toss
  std::set<std::string> passed_names;  // broadcasts passed on, kept for this board's games
  // The packets done with, deleted last: after the bulletins, so that a toss killed before them
  // leaves a packet whose second coming (a duplicate now) makes the next toss write them.
  std::vector<std::string> done;
  std::unique_ptr<FileSystem> sent;  // the sent folder, opened when a reply is first kept
  bool sent_tried = false;
  bool index_healed = false;
  int applied = 0;
  int dropped = 0;
  int refused = 0;
  int passed = 0;
  bool games_changed = false;

  const FtnAddress& self() const { return *league.address; }

  void Log(const std::string& line);

  // The configuration, read when a packet first needs it (the board's name, MaxGames, the
  // bulletins); nullptr when it cannot be read, said once in the log.
  const MaintenanceSettings* Config();

  // A copy of every packet this board sends, for mvkill --resend; a copy that cannot be kept is
  // logged, and the packet goes all the same.
  void KeepCopy(const Packet& packet);
  // The sent folder in `sent`, opened once; its failure said once in the log.
  void OpenSent();

  NumberedLeagueGame* Find(const LeagueGameId& id);
};

// "(error N)", after what failed.
std::string ErrorText(int number);

// "League packet NAME", as the log names a packet.
std::string Named(const TakenPacket& taken);

// This board's name as its door puts it in a packet (the address when the name has nothing
// printable), so a `joined` for this board's own caller is known for one.
std::string PacketBoardText(const Toss& toss, const MaintenanceSettings& config);

// Game `number`'s record, read under a viewer's lock that is let go at once.
Result<GameRecord> ReadRecord(Toss& toss, int number);

// A result of game `number` (`league` its league file) decided and cut off before its save
// finished (FinishLeagueGame, interbbs/league_heal.h), `record` then the record as it stands.
void FinishCutOffResult(Toss& toss, int number, const LeagueGame& league, GameRecord& record);

// League play off for mvkill --leave or --resend: said on the console with what is not done.
bool LeaguePlayOff(const InterBbsSettings& league, const char* nothing, std::ostream& out);

// The copies kept in interbbs/sent/ of packets whose game is no more on this board removed.
void PruneSentCopies(Toss& toss);

// The two text bulletins and the web page written again after the games changed; a file that
// cannot be written is logged and left (the packets are done with).
void RewriteBulletins(Toss& toss);

}  // namespace marvolen
