#pragma once
// The pieces of maint/league_apply.cpp that its appliers of a game's end
// (maint/league_endings.cpp) share with the others. Internal to the two files.
#include <string>

#include "maint/league_apply.h"

namespace marvolen::league_apply_steps {

ApplyResult Refused(std::string reason);
ApplyResult NotOurs(std::string reason);
// Refused, the game held for the sysop: the record after the packet (`mismatch` says which) is
// not the sender's. Asks for the copy's slots_sent (ApplyResult::slots_wanted) while it has none.
ApplyResult HeldForSysop(const LeagueCopy& copy, const std::string& mismatch);
// The copy with the packet's seq recorded: a result that changes nothing else.
ApplyResult Recorded(const LeagueCopy& copy, const Packet& packet, ApplyVerdict verdict,
                     std::string reason);

// The side a packet's `side` line names (the reader takes only 1 and 2).
inline PlayerSide SenderSide(const Packet& packet) { return SideFromNumber(packet.side); }
std::string& MessageSlot(GameRecord& record, PlayerSide side);
const std::string& SeatName(const GameRecord& record, PlayerSide side);
// What a packet's message puts in the sender's slot: its text exactly, or the empty marker for
// none.
std::string MessageText(const Packet& packet);
// Whether the sender's record, as `record` now stands after the packet, is this board's: the
// packet's digest is the record's (DigestIsRecords), with this board's player's slot as it is now
// or as any packet this board sent on the game left it (one crossing the packet on its way: the
// sender had not seen it yet).
bool SendersRecord(GameRecord record, const LeagueCopy& copy, const Packet& packet);
HistoryTurn TurnOf(int number, PlayerSide side, TurnKind kind);
// The checks every operation of a player on a game in play shares: its side is the remote one.
// Empty when it passes.
std::string PlayerProblem(const LeagueCopy& copy, const Packet& packet);

// Game over as given up by `side`: the record, its history turn and its scoreboard line.
void EndAsGivenUp(ApplyResult& result, PlayerSide side, const std::string& last_move_time);

// The appliers of maint/league_endings.cpp.
ApplyResult GaveUp(const LeagueCopy& copy, const Packet& packet, const std::string& last_move_time);
ApplyResult OfferedDraw(const LeagueCopy& copy, const Packet& packet,
                        const std::string& last_move_time);
ApplyResult AnsweredDraw(const LeagueCopy& copy, const Packet& packet,
                         const std::string& last_move_time);
// The home board's daily run found `side` past the game's deadline (its rules, its count): the
// game is the other side's, on this board as on the home board.
ApplyResult LostOnTime(const LeagueCopy& copy, const Packet& packet,
                       const std::string& last_move_time);
// The home board's sysop ended the game (mvkill --end): a win by default for the other side of
// `side`, or a draw; on this board as on the home board.
ApplyResult EndedBySysop(const LeagueCopy& copy, const Packet& packet,
                         const std::string& last_move_time);

}  // namespace marvolen::league_apply_steps
