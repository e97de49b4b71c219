/*
 * Brings a known index entry up to date with a game record: names, next code and move text are
 * overwritten as EntryRules allows, and everything else stays as the writer held it. InPlayCode
 * supplies the code of a game still in play.
 */
#include "game/index_entry.h"

namespace marvolen {

std::optional<std::string> InPlayCode(int turn) {
  switch (turn) {
    case kTurnWaiting: return kWaitingCode;
    case kTurnPlayer1: return kPlayer1ToMoveCode;
    case kTurnPlayer2: return kPlayer2ToMoveCode;
    default: return std::nullopt;
  }
}

IndexEntry IndexEntryFromRecord(const GameRecord& game, const IndexEntry& known,
                                const EntryRules& rules) {
  IndexEntry entry = known;
  entry.PlayerOne =
      rules.mark_empty_one && game.Player1Name.empty() ? kEmptySeat : game.Player1Name;
  entry.PlayerTwo =
      rules.mark_empty_two && game.Player2Name.empty() ? kEmptySeat : game.Player2Name;
  // The two tests differ for values other than 0 and 1: GameOver 2 is still in play unless
  // finished_unless_zero is set.
  const bool finished = rules.finished_unless_zero ? game.GameOver != 0 : game.GameOver == 1;
  if (finished) {
    if (rules.finished_code) entry.NextCode = *rules.finished_code;
  } else if (!(rules.waiting_keeps_code && game.Turn == kTurnWaiting)) {
    if (std::optional<std::string> code = InPlayCode(game.Turn)) entry.NextCode = *code;
  }
  if (!rules.moves_known || *rules.moves_known != game.MoveCount) {
    entry.MoveText =
        game.MoveCount == 0 && !rules.zero_spaced ? "0" : " " + std::to_string(game.MoveCount);
  }
  return entry;
}

}  // namespace marvolen
