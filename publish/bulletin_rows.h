#pragma once
// The rows of the bulletins and the web page on a board with league play, one form for every
// program that writes them (the door's quit, mvkill --toss, the daily run): a caller of another
// board is named "ALICE@Far BBS" (cut to the row's 25-character name width), and a game this board
// has no part in any more (a lost join, a dropped replica) is left out.
#include <vector>

#include "platform/files.h"
#include "publish/bulletin.h"
#include "publish/html_bulletin.h"
#include "publish/page_games.h"

namespace marvolen {

struct ShownRows {
  std::vector<BulletinRow> named;  // what the bulletins and the page say
  std::vector<BulletinRow> plain;  // the same rows with the record's names, to read the games by
};

// What the rows' names are read from besides the index: the league files with league play on,
// the computer's seat files with [computer] stored_games (its seat named "THE COMPUTER (level 4)").
struct RowNaming {
  bool league_play = false;
  bool computer_games = false;
};

// The rows the bulletins show: with league play on, each named from its league file (a league
// file that cannot be read just now only costs its row the board's name; a game without one is
// shown as it is); the computer's seats named with stored games on; without either, `rows` as
// they are (nothing more is read).
ShownRows ShownBulletinRows(FileSystem& files, std::vector<BulletinRow> rows, RowNaming naming);

// PageGamesFor over `shown.plain` (so a league game's board is found), each named as in
// `shown.named`.
Result<std::vector<PageGame>> ShownPageGames(FileSystem& files, const ShownRows& shown,
                                             bool history_kept, PageReadFailure on_failure);

}  // namespace marvolen
