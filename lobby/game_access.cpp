#include "lobby/game_access.h"

#include "common/error_numbers.h"
#include "common/number_text.h"
#include "game/index_entry.h"
#include "session/game_messages.h"

namespace marvolen {

bool LoadLobbyGame(DoorContext& context, int section, GameFile& file) {
  Status loaded = context.trap.Run(section, [&]() -> Status {
    Result<GameRecord> game = LoadGameRecord(file);
    if (!game) return game.status();
    context.game = std::move(game).value();
    return Status::Ok();
  });
  if (loaded) return true;
  std::string name = file.name();
  file.Close();
  ShowGameDamaged(context, name);
  context.door.WaitKey();
  return false;
}

IndexEntry EntryFromRecord(const GameRecord& game, const IndexEntry& known) {
  EntryRules rules;
  // The side to move after the last capture is the loser. A given-up game (Turn 4) does not say
  // who gave up: a win code already known is kept, otherwise player two's marks it finished in
  // this caller's copy until the next load. A drawn game's code is kept as well.
  if (!IsWonCode(known.NextCode) && known.NextCode != kDrawnCode) {
    rules.finished_code = WonCode(game.Turn == kTurnPlayer2 ? kPlayer1Side : kPlayer2Side);
  }
  rules.finished_unless_zero = true;
  rules.moves_known = ReadNumberText(known.MoveText);
  return IndexEntryFromRecord(game, known, rules);
}

}  // namespace marvolen
