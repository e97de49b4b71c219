#pragma once
// The web bulletin: one self-contained HTML5 page (inline CSS and SVG; no script, no outside file,
// no web font) with a picture of every board, the games waiting for an opponent and the Hall of
// Fame, written beside the two text bulletins by the door's quit command and by the maintenance
// run when MARVOLEN.INI names it ([web] html_bulletin).
//
// Hooks for tests and for a sysop's own style sheet:
//   <article class="game" id="game-N" data-next="PL1">     one per game with both seats taken
//   <svg class="board" data-game="N">                      its board, drawn from WHITE's side
//   <g class="piece" data-square="F2" data-piece="w">      w/W WHITE man/king, b/B BLUE man/king
//   <rect class="last" data-mark="F2">                     a square of the last turn (history kept)
//   <li id="game-N" class="waiting">                       a game waiting for an opponent
//   <section id="hall-of-fame"> <ol class="results">       the latest results, newest first
//   <section id="ratings"> <table class="ratings">         [ratings] keep: the best rated players,
//   <tr data-rank="N">                                     one row each, by rank
//   <section id="league-table"> <table class="ratings league"> the league table (league play on)
//
// Every text from a file (names, the BBS name, the scoreboard) is code page 437: control bytes
// become spaces and the rest is UTF-8 with every character HTML treats specially escaped.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/dates.h"
#include "common/result.h"
#include "game/game_record.h"
#include "game/ratings.h"
#include "platform/files.h"
#include "publish/bulletin.h"

namespace marvolen {

// A board's 64 squares as the game record holds them (Board::squares, with its square values).
using BoardSquares = decltype(Board::squares);

// The last turn of a game, from its history.
struct PageLastTurn {
  int side = kPlayer1Side;               // a PlayerSide value
  std::vector<std::array<int, 2>> path;  // (column, row): the start, then every landing
  bool gave_up = false;                  // the side gave the game up (no path)
  std::string event;                     // another kind of turn: its word (no path)
  std::string date, time;                // MM-DD-YYYY, hh:mm:ss
};

// One game of the page: its bulletin row, and what its game file adds.
struct PageGame {
  BulletinRow row;
  std::string last_move_time = "**";      // the record's LastMoveTime; "**" never
  std::optional<BoardSquares> board;      // none when the game file could not be read
  std::optional<PageLastTurn> last_turn;  // with the history kept
};

struct PageHeading {
  std::string bbs_name;
  Date date;
  std::string time_text;    // hh:mm:ss (door) or hh:mm (maintenance)
  int refresh_seconds = 0;  // 0: no refresh
  // With league play on and a league result kept: its table, after the Hall of Fame.
  const LeagueTable* league_table = nullptr;
};

// At most this many results of the Hall of Fame are on the page, newest first.
inline constexpr std::size_t kPageResults = 200;

// `cp437` as HTML text in UTF-8: control bytes (0-31, 127) and 255 become spaces, & < > " ' their
// character references, every other byte the UTF-8 of its CP437 character.
std::string HtmlText(std::string_view cp437);

// The page, written to `out` as it is made; one sink.Dot() per game. With `ratings` ([ratings]
// keep) the table of the best rated players follows the Hall of Fame.
Status WriteHtmlBulletinTo(FileSystem& files, ByteSink& out, const std::vector<PageGame>& games,
                           const PageHeading& heading, ProgressSink& sink,
                           const RatingTable* ratings = nullptr);
Result<std::string> BuildHtmlBulletin(FileSystem& files, const std::vector<PageGame>& games,
                                      const PageHeading& heading, ProgressSink& sink,
                                      const RatingTable* ratings = nullptr);
// Writes the page to `path` through files.ReplaceFileFrom, as the text bulletins are written: a
// web server serves the old page or the whole new one, and a failed write keeps the old page.
Status WriteHtmlBulletin(FileSystem& files, const std::string& path,
                         const std::vector<PageGame>& games, const PageHeading& heading,
                         ProgressSink& sink, const RatingTable* ratings = nullptr);

}  // namespace marvolen
