#include "publish/page_games.h"

#include "common/error_numbers.h"
#include "common/fields.h"
#include "common/game_file_name.h"
#include "game/game_history.h"
#include "game/game_record.h"

namespace marvolen {
namespace {

Result<GameRecord> ReadGame(FileSystem& files, int number) {
  Result<GameFile> file = OpenGameFile(files, number, GamePurpose::kView);
  if (file) return LoadGameRecord(*file);
  if (file.number() != kPermissionDenied) return file.error();
  // A player holds the game: its record is read without the lock.
  Result<std::string> bytes = files.ReadFile(GameFileName(number));
  if (!bytes) return bytes.error();
  return UnpackGameRecord(*bytes);
}

PageLastTurn LastTurnOf(const HistoryTurn& turn) {
  PageLastTurn last;
  last.side = turn.Side;
  last.date = turn.Date;
  last.time = turn.Time;
  switch (turn.Kind) {
    case TurnKind::kMove:
      for (const Square& square : turn.Path) last.path.push_back({square.column, square.row});
      break;
    case TurnKind::kGiveUp: last.gave_up = true; break;
    case TurnKind::kEvent: last.event = turn.Word; break;
  }
  return last;
}

// A failure that only means the game has no board to show.
bool NoBoard(const Error& error) {
  return error.number == kFileNotFound || error.number == kDamagedFile;
}

Result<PageGame> PageGameFor(FileSystem& files, const BulletinRow& row, bool history_kept,
                             PageReadFailure on_failure) {
  PageGame page{row, kEmptyField, std::nullopt, std::nullopt};
  if (row.number < 1 || row.number > kMaxGameNumber) return page;
  Result<GameRecord> game = ReadGame(files, row.number);
  if (!game) {
    if (on_failure == PageReadFailure::kStop && !NoBoard(game.error())) return game.error();
    return page;
  }
  if (game->Player1Name != row.player_one || game->Player2Name != row.player_two) return page;
  page.board = game->board.squares;
  page.last_move_time = game->LastMoveTime;
  if (history_kept) {
    // The last turn only adds to the board: a history that cannot be read leaves it out, so
    // that the daily run, which keeps such a history with its game, goes on.
    Result<GameHistory> history = LoadHistory(files, row.number, *game);
    if (history && !history->turns.empty()) {
      page.last_turn = LastTurnOf(history->turns.back());
    }
  }
  return page;
}

}  // namespace

Result<std::vector<PageGame>> PageGamesFor(FileSystem& files, const std::vector<BulletinRow>& rows,
                                           bool history_kept, PageReadFailure on_failure) {
  std::vector<PageGame> games;
  games.reserve(rows.size());
  for (const BulletinRow& row : rows) {
    Result<PageGame> game = PageGameFor(files, row, history_kept, on_failure);
    if (!game) return game.error();
    games.push_back(std::move(game).value());
  }
  return games;
}

}  // namespace marvolen
