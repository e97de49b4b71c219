#pragma once
// The door's side of a league game's packets: each written after the local save it tells of,
// with the game's next seq, into the filebox of every link its route goes through, and the seq
// then recorded in the game's league file. A packet that cannot be written is logged and the
// caller told; the move stays saved on this board (docs/interbbs.md, re-sending).
#include <string>
#include <vector>

#include "interbbs/league_file.h"
#include "interbbs/packet.h"
#include "play/game_record.h"
#include "session/door_context.h"

namespace marvolen {

// Fills in the packet's league, origin, game and seq (taken from `league`), and writes it, signed
// for each link on its route, into that link's filebox; one log line per link, written or not.
// True when every link got it. The caller records the seq with RecordLeague.
bool SendLeaguePacket(DoorContext& context, LeagueGame& league, Packet packet);
// Writes game `number`'s league file back (its seq, its state); false, logged, when it fails.
bool RecordLeague(DoorContext& context, int number, const LeagueGame& league);

// Reads the current game's league file into context.League, with the game held. False, with the
// damaged-game notice and its log line, when the file is there but cannot be read.
bool LoadCurrentLeague(DoorContext& context, int number);

// The move just made, and a confirmed give-up (before the side flips to the winner), kept for the
// packets of the save; nothing for a game of this board alone.
void KeepLeagueTurn(DoorContext& context);
void KeepLeagueGiveUp(DoorContext& context);

// What the packets of a save came to, for the line the caller is shown.
enum class LeagueSent { kNothing, kSent, kFailed };
struct LeagueSaveReport {
  LeagueSent sent = LeagueSent::kNothing;
  std::string what;  // "move", "message", "give-up", "game"
  std::string to;    // the opponent as shown ("ALICE@Far BBS"); empty for every board
};
// After the make-a-move command's save: the visit's packets (a turn with the mover's message, a
// message alone, a give-up; `gone` for a game nobody had joined), then the league file. With
// league play turned off nothing is sent, the log says so and the caller is not told.
LeagueSaveReport SendVisitPackets(DoorContext& context);
// "Your move has been sent to ALICE@Far BBS." or, when a packet could not be written, that it is
// saved but not sent yet; then a key wait. Nothing for kNothing.
void TellLeagueSent(DoorContext& context, const LeagueSaveReport& report);

}  // namespace marvolen
