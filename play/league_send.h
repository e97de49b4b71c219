#pragma once
// The door's side of a league game's packets: each takes the game's next seq and is kept in
// interbbs/sent/ (durable) before the local save it tells of, written after the save into the
// filebox of every link its route goes through, and the seq then recorded in the game's league
// file (the write-ahead of interbbs/league_heal.h: a kill anywhere is healed by the next toss, the
// daily run or the door's next visit of the game). A packet that cannot be written is logged and
// the caller told; the move stays saved on this board (docs/interbbs.md, re-sending).
#include <optional>
#include <string>
#include <vector>

#include "game/game_record.h"
#include "interbbs/league_file.h"
#include "interbbs/packet.h"
#include "session/door_context.h"

namespace marvolen {

// A packet sent in two steps. Before the save it tells of: the packet's league, origin, game and
// seq (taken from `league`) filled in and its copy kept (none when league play is off or no link
// leads to its board, logged). After the save: written, signed for each link on its route, into
// that link's filebox; one log line per link, written or not; true when every link got it. The
// caller then records the seq with RecordLeague.
std::optional<Packet> KeepLeaguePacket(DoorContext& context, LeagueGame& league, Packet packet);
bool PublishLeaguePacket(DoorContext& context, const LeagueGame& league, Packet packet);
// Writes game `number`'s league file back (its seq, its state); false, logged, when it fails.
bool RecordLeague(DoorContext& context, int number, const LeagueGame& league);

// Reads the current game's league file into context.League, with the game held, and heals a send
// of an earlier visit cut off by a kill (HealLeagueSends on the record as loaded). False, with the
// damaged-game notice and its log line, when the file is there but cannot be read.
bool LoadCurrentLeague(DoorContext& context, int number);
void HealCurrentLeague(DoorContext& context, int number);
// The same heal of game `number` (context.game as loaded, `league` its league file), for J.
void HealLeague(DoorContext& context, int number, LeagueGame& league);

// The move just made, and a confirmed give-up (before the side flips to the winner), kept for the
// packets of the save; nothing for a game of this board alone.
void KeepLeagueTurn(DoorContext& context);
void KeepLeagueGiveUp(DoorContext& context);
// A draw offered by the caller (the turn passed), and his answer to his opponent's offer.
void KeepLeagueDrawOffer(DoorContext& context);
void KeepLeagueDrawAnswer(DoorContext& context, bool accepted);

// What the packets of a save came to, for the line the caller is shown.
enum class LeagueSent { kNothing, kSent, kFailed };
struct LeagueSaveReport {
  LeagueSent sent = LeagueSent::kNothing;
  std::string what;  // "move", "message", "give-up", "game"
  std::string to;    // the opponent as shown ("ALICE@Far BBS"); empty for every board
};
// The visit's packets (a turn with the mover's message, a message alone, a give-up; `gone` for a
// game nobody had joined), their seqs taken and their copies kept: BEFORE the make-a-move
// command's save.
struct LeagueVisitSends {
  std::vector<Packet> packets;
  LeagueSaveReport report;
  bool any = false;    // the visit has packets to send
  bool all = true;     // every one of them could be kept
  bool quiet = false;  // only the caller's old message cleared: nothing he wrote to be told of
};
LeagueVisitSends KeepVisitPackets(DoorContext& context);
// After the save: the kept packets written into the boxes, then the league file. With league play
// turned off nothing is sent, the log says so and the caller is not told.
LeagueSaveReport SendVisitPackets(DoorContext& context, LeagueVisitSends visit);
// Both at once (after the save), for a caller with nothing saved in between.
LeagueSaveReport SendVisitPackets(DoorContext& context);
// "Your move has been sent to ALICE@Far BBS." or, when a packet could not be written, that it is
// saved but not sent yet; then a key wait. Nothing for kNothing.
void TellLeagueSent(DoorContext& context, const LeagueSaveReport& report);

}  // namespace marvolen
