/*
 * Turns a computer seat into its three-line text and back, keeps that text in the game's side
 * file, and builds the name shown for a seat. Loading goes through the parser, which accepts a
 * seat only if it fits the names the caller passes in. A missing file therefore gives an empty
 * optional, while a text that fails to parse gives an error.
 */
#include "game/computer_seat.h"

#include <algorithm>

#include "common/error_numbers.h"
#include "common/fields.h"
#include "common/game_file_name.h"
#include "common/line_split.h"

namespace marvolen {
namespace {

constexpr std::string_view kHeader = "MARVOLEN COMPUTER ";
constexpr std::string_view kSeatWord = "SEAT ";
constexpr std::string_view kLevelWord = "LEVEL ";
constexpr int kLowestSeatLevel = 1;
constexpr int kHighestSeatLevel = 4;

// The one digit after `word` on `line`, from `low` to `high`.
std::optional<int> DigitAfter(std::string_view line, std::string_view word, int low, int high) {
  // The exact length refuses "LEVEL 10" as well as a bare "LEVEL ", and guarantees that back() has
  // a character to read.
  if (line.size() != word.size() + 1 || line.substr(0, word.size()) != word) return std::nullopt;
  const int digit = line.back() - '0';
  if (digit < low || digit > high) return std::nullopt;
  return digit;
}

}  // namespace

std::string ComputerSeatText(const ComputerSeat& seat) {
  return std::string(kHeader) + seat.name + "\r\n" + std::string(kSeatWord) +
         std::to_string(static_cast<int>(seat.side)) + "\r\n" + std::string(kLevelWord) +
         std::to_string(seat.level) + "\r\n";
}

std::optional<ComputerSeat> ParseComputerSeat(std::string_view text, SeatNames names) {
  std::size_t pos = 0;
  const std::string_view header = NextLine(text, pos);
  const std::optional<int> side = DigitAfter(NextLine(text, pos), kSeatWord, 1, 2);
  const std::optional<int> level =
      DigitAfter(NextLine(text, pos), kLevelWord, kLowestSeatLevel, kHighestSeatLevel);
  // The prefix must be confirmed before the name is cut out below, because substr throws when its
  // start lies beyond the end of a shorter line.
  if (header.substr(0, kHeader.size()) != kHeader || !side || !level) return std::nullopt;
  ComputerSeat seat;
  seat.side = SideFromNumber(*side);
  seat.level = *level;
  seat.name = std::string(header.substr(kHeader.size()));
  const std::string_view record_name = seat.side == kPlayer1Side ? names.player1 : names.player2;
  if (seat.name.empty() || seat.name != record_name) return std::nullopt;
  return seat;
}

Result<std::optional<ComputerSeat>> LoadComputerSeat(FileSystem& files, int number,
                                                     SeatNames names) {
  const std::string name = GameSideFileName(number, kComputerSuffix);
  Result<std::string> text = files.ReadFile(name);
  if (!text) {
    // Only an absent file means two callers; any other read failure is passed on, so it can't turn
    // the computer's seat into a caller's.
    if (text.number() == kFileNotFound) return std::optional<ComputerSeat>{};
    return text.status();
  }
  std::optional<ComputerSeat> seat = ParseComputerSeat(*text, names);
  if (!seat) return Error{kDamagedFile, name};
  return seat;
}

Status SaveComputerSeat(FileSystem& files, int number, const ComputerSeat& seat) {
  return files.ReplaceFile(GameSideFileName(number, kComputerSuffix), ComputerSeatText(seat));
}

std::string ComputerLabel(const ComputerSeat& seat, std::size_t width) {
  const std::string level = " (level " + std::to_string(seat.level) + ")";
  std::string name = seat.name;
  if (name.size() + level.size() > width) {
    // The test keeps the unsigned subtraction from wrapping. At width 20, " (level 4)" takes 10
    // bytes, so "THE COMPUTER" becomes "THE COMPUT".
    name.resize(width > level.size() ? width - level.size() : 0);
    TrimText(name);
  }
  return name + level;
}

std::string ComputerSeatLabel(const std::optional<ComputerSeat>& seat, PlayerSide side,
                              const std::string& name, std::size_t width) {
  // An empty optional also ends here, so the dereference below has a seat to work on.
  if (!IsComputerSeat(seat, side)) return name;
  return ComputerLabel(*seat, width);
}

}  // namespace marvolen
