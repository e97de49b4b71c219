#pragma once
// ComputerSeat: MARVOLEN.nnn.CMP, written when a caller begins game nnn against the computer
// ([computer] stored_games): which seat of the game the computer plays, and at which level.
// Only this file makes a seat the computer's: a caller whose name is the computer's seat name is
// never taken for it, and a game whose file is gone is a game of two callers.
//
// A text file of three CR LF lines beside the game file, written once, whole, before the record:
//   "MARVOLEN COMPUTER " + the seat's name as the record holds it ("THE COMPUTER")
//   "SEAT 2"     the computer's seat: 2 (BLUE), the caller who began the game being player 1
//   "LEVEL 4"    the level it plays at, 1 to 4, kept for the game whatever [computer] level says
// It goes with its game (kComputerSuffix is one of kGameSideFileSuffixes): renamed and deleted
// with it by mvkill, set aside by a begin that finds one left at its number. A file whose seat
// name is not the record's name of that seat belongs to another game and is not read.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "common/result.h"
#include "game/game_record.h"
#include "platform/files.h"

namespace marvolen {

struct ComputerSeat {
  PlayerSide side = kPlayer2Side;
  int level = 1;     // 1 to 4
  std::string name;  // the seat's name in the record
  friend bool operator==(const ComputerSeat&, const ComputerSeat&) = default;
};

// The two seats' names of a game, as its record (or its index entry) holds them.
struct SeatNames {
  std::string_view player1;
  std::string_view player2;
};
inline SeatNames SeatNamesOf(const GameRecord& game) {
  return {game.Player1Name, game.Player2Name};
}

// The file's text, and the seat it holds when it fits the game of `names` (its seat name is that
// seat's name); nothing for a text that is not a computer seat's or is another game's.
std::string ComputerSeatText(const ComputerSeat& seat);
std::optional<ComputerSeat> ParseComputerSeat(std::string_view text, SeatNames names);

// Game `number`'s computer seat, read from its side file: nothing when there is no file (a game
// of two callers). A file that is there but not a computer seat of the game of `names` is
// kDamagedFile, so that nobody plays the seat until the sysop looks.
Result<std::optional<ComputerSeat>> LoadComputerSeat(FileSystem& files, int number,
                                                     SeatNames names);
// Writes game `number`'s side file whole and durably (the file stands before its record does).
Status SaveComputerSeat(FileSystem& files, int number, const ComputerSeat& seat);

// True when seat `side` of the game is the computer's.
inline bool IsComputerSeat(const std::optional<ComputerSeat>& seat, PlayerSide side) {
  return seat && seat->side == side;
}

// The computer's seat as every screen, bulletin and page names it: "THE COMPUTER (level 4)",
// cut to `width` bytes (at least 11): the name is cut, the level never.
std::string ComputerLabel(const ComputerSeat& seat, std::size_t width);
// The name shown for seat `side` whose record name is `name`: ComputerLabel when `seat` says the
// seat is the computer's; otherwise `name` as it is.
std::string ComputerSeatLabel(const std::optional<ComputerSeat>& seat, PlayerSide side,
                              const std::string& name, std::size_t width);

}  // namespace marvolen
