#pragma once
// A game's index entry made from its record, for every writer of the index: the door's save of a
// changed game, the lobby's begin and join (an entry found out of date, a game file missing from
// the index) and the toss (a league game changed by a packet). The record is the truth for the
// names, whose move it is and the move count; what it does not say (who won a finished game) the
// writer tells. The writers have always differed in a few details, kept as EntryRules says, so
// that each writes the bytes it always has.
#include <optional>
#include <string>

#include "game/game_index.h"
#include "game/game_record.h"

namespace marvolen {

struct EntryRules {
  // The next code of a finished game (WonCode, kDrawnCode); none: the entry keeps its own.
  std::optional<std::string> finished_code;
  // A game is finished when GameOver is 1; with this, when it is anything but 0 (the lobby).
  bool finished_unless_zero = false;
  // A game in play with Turn 0 gets kWaitingCode; with this, it keeps the entry's code (the
  // door's save). A Turn of no code (4, or a damaged value) always keeps it.
  bool waiting_keeps_code = false;
  // The move text is written ("0", or " N" for N moves) unless the count equals this one: the
  // count at the visit's start (the door's save) or the one the entry's text reads as (the lobby).
  // None: always written (the toss).
  std::optional<double> moves_known;
  // No moves written as " 0" too (the door's save, where a count can only come to 0 from a damaged
  // record's -1).
  bool zero_spaced = false;
  // An empty name is written as kEmptySeat for player one, player two, or neither (the lobby).
  bool mark_empty_one = false;
  bool mark_empty_two = false;
};

// `known` (the entry as the writer holds it; its drawn side is always kept) brought up to date
// with `game`.
IndexEntry IndexEntryFromRecord(const GameRecord& game, const IndexEntry& known,
                                const EntryRules& rules);

// The next code of a game in play whose Turn is `turn`: kWaitingCode, kPlayer1ToMoveCode,
// kPlayer2ToMoveCode; none for any other Turn.
std::optional<std::string> InPlayCode(int turn);

}  // namespace marvolen
