#include "lobby/game_access.h"

#include "common/error_numbers.h"
#include "common/number_text.h"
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
  IndexEntry entry = known;
  entry.PlayerOne = game.Player1Name;
  entry.PlayerTwo = game.Player2Name;
  if (game.GameOver != 0) {
    // The side to move after the last capture is the loser. A given-up game (Turn 4) does not
    // say who gave up: a win code already known is kept, otherwise "W-2" marks it finished in
    // this caller's copy until the next load. A drawn game's "DRW" is kept as well.
    if (known.NextCode.rfind("W-", 0) != 0 && known.NextCode != kDrawnCode)
      entry.NextCode = game.Turn == kTurnPlayer2 ? "W-1" : "W-2";
  } else if (game.Turn == kTurnWaiting) {
    entry.NextCode = "---";
  } else if (game.Turn == kTurnPlayer1) {
    entry.NextCode = "PL1";
  } else if (game.Turn == kTurnPlayer2) {
    entry.NextCode = "PL2";
  }
  if (ReadNumberText(known.MoveText) != game.MoveCount) {
    entry.MoveText = game.MoveCount == 0 ? "0" : " " + std::to_string(game.MoveCount);
  }
  return entry;
}

}  // namespace marvolen
