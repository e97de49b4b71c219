#pragma once
// The forms of the values a packet's lines hold, for the reader and the writer of packets
// (interbbs/packet.cpp); the public ones (GoodPacketText, ParsePacketCount, the game id,
// PacketText) are declared in interbbs/packet.h.
#include <optional>
#include <string_view>

#include "interbbs/packet.h"

namespace marvolen {

// A byte no line may hold: a control character, DEL or 255.
bool IsPacketControl(unsigned char c);
// A league's name: 1 to kMaxLeagueNameLength letters, digits, '-' and '_'.
bool GoodLeague(std::string_view name);
// "F2-E3" (one step) or "F2xD4" with up to twelve captures "F2xD4xB6...": its form only; whether
// the move is legal is for the board that applies it.
bool GoodPath(std::string_view path);
// 64 lower-case hex digits.
bool GoodHex(std::string_view text);
// A date as MM-DD-YYYY (FormatDate4): a month 1-12, a day of that month (February 29 too), a year
// 1970-9999; nullopt otherwise.
std::optional<Date> ParsePacketDate(std::string_view text);
// A move count: 0 to kMaxResultMoves in decimal digits without a leading zero.
std::optional<int> ParseMoveCount(std::string_view text);
// "win", "default", "time", "draw".
std::optional<LeagueEnding> ParseLeagueEnding(std::string_view text);

}  // namespace marvolen
