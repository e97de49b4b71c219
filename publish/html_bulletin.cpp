/*
 * Builds the bulletin as one HTML page with its style sheet and its boards, drawn as SVG, inside
 * it. WriteHtmlBulletinTo reads the latest results, then writes the head, the games on the board,
 * the waiting list, the Hall of Fame and the optional tables. IsWaiting puts each game in one of
 * the two lists, and both the counts and the loops rely on it. Names, codes and results are code
 * page 437 text and pass through HtmlText on their way into the markup. BuildHtmlBulletin and
 * WriteHtmlBulletin run the same writer into a string or a replaced file.
 */
#include "publish/html_bulletin.h"

#include "common/fields.h"
#include "common/product.h"
#include "game/board_words.h"
#include "game/game_index.h"
#include "platform/doorkit/cp437.h"
#include "publish/league_table.h"
#include "publish/ratings_table.h"
#include "publish/scoreboard.h"

namespace marvolen {

namespace {

// What the page says about a game's next code. A game's stage decides where it is listed; a
// code that the door or a later version writes and this table lacks is shown as it stands. A new
// code (a drawn game, for one) is a row here.
enum class Stage {
  kWaiting,  // one seat taken: listed under the games waiting for an opponent
  kToMove,   // `side` is to move
  kWon,      // `side` has won
  kGivenUp,  // a player gave the game up
  kDrawn,    // drawn by agreement ([rules] draw_offers)
};
// `side` chooses which player StatusHtml names, so it matters for the stages kToMove and kWon.
struct NextCodeMeaning {
  std::string_view code;
  Stage stage;
  PlayerSide side;  // kNoSide: neither
};
// A row that brings a new Stage also needs its case in StatusHtml; without one the game would be
// described as needing an opponent.
constexpr NextCodeMeaning kNextCodes[] = {
    {kWaitingCode, Stage::kWaiting, kNoSide},
    {kPlayer1ToMoveCode, Stage::kToMove, kPlayer1Side},
    {kPlayer2ToMoveCode, Stage::kToMove, kPlayer2Side},
    {kPlayer1WonCode, Stage::kWon, kPlayer1Side},
    {kPlayer2WonCode, Stage::kWon, kPlayer2Side},
    {kGivenUpCode, Stage::kGivenUp, kNoSide},
    {kDrawnCode, Stage::kDrawn, kNoSide},
};

// Null for a code the table lacks. The match is exact, and the pointer stays good because the
// table is a constant.
const NextCodeMeaning* MeaningOf(std::string_view code) {
  for (const NextCodeMeaning& meaning : kNextCodes) {
    if (meaning.code == code) return &meaning;
  }
  return nullptr;
}

// A known code decides alone, whatever the second seat holds; the empty seat counts just for an
// unknown code. So an unknown code with "**" as player two is listed as waiting, and with a name
// there it is listed on the board.
bool IsWaiting(const PageGame& game) {
  const NextCodeMeaning* meaning = MeaningOf(game.row.next_code);
  if (meaning) return meaning->stage == Stage::kWaiting;
  return game.row.player_two == kEmptySeat;
}

// The door's colours, as an ANSI terminal shows its coloured board: playable squares red (the
// background 41), the others cyan (46); WHITE's pieces bright white (1;37), BLUE's bright cyan
// (1;36); kings are the door's "*".
constexpr const char* kStyle = R"css(
:root{color-scheme:light dark;--bg:#f4f1ea;--fg:#1b1b1b;--muted:#555;--card:#fff;--line:#d6d0c4;
--playable:#aa0000;--plain:#00aaaa;--white:#ffffff;--blue:#55ffff;--edge:#1a1a1a;--mark:#ffff55;
--label:#1b1b1b}
@media (prefers-color-scheme:dark){:root{--bg:#101216;--fg:#e8e6e1;--muted:#a6a49f;--card:#1b1e24;
--line:#33373f;--label:#e8e6e1}}
*{box-sizing:border-box}
body{margin:0;background:var(--bg);color:var(--fg);font:16px/1.45 system-ui,-apple-system,"Segoe UI",Roboto,sans-serif}
header,main,footer{max-width:72rem;margin:0 auto;padding:0 1rem}
header{padding-top:1.25rem}
h1{font-size:1.6rem;margin:0 0 .25rem;overflow-wrap:anywhere}
h2{font-size:1.25rem;margin:1.75rem 0 .75rem;border-bottom:1px solid var(--line);padding-bottom:.25rem}
h3{font-size:1.05rem;margin:0 0 .5rem}
.as-of{margin:0;color:var(--muted)}
.games{display:grid;grid-template-columns:repeat(auto-fill,minmax(min(100%,19rem),1fr));gap:1rem}
.game{background:var(--card);border:1px solid var(--line);border-radius:.5rem;padding:.75rem;min-width:0}
svg.board{display:block;width:100%;max-width:24rem;height:auto;margin:0 auto .5rem}
.board .playable{fill:var(--playable)}
.board .plain{fill:var(--plain)}
.board text{fill:var(--label);font:600 14px system-ui,sans-serif;text-anchor:middle;dominant-baseline:central}
.board .piece circle{stroke:var(--edge);stroke-width:1.5}
.board .piece .inner{fill:none;stroke-width:2}
.board [data-piece="w"] circle,.board [data-piece="W"] circle{fill:var(--white)}
.board [data-piece="b"] circle,.board [data-piece="B"] circle{fill:var(--blue)}
.board .piece .crown{fill:var(--edge)}
.board .last{fill:none;stroke:var(--mark);stroke-width:3}
.board .path{fill:none;stroke:var(--mark);stroke-width:2.5;stroke-dasharray:5 4}
dl.facts{display:grid;grid-template-columns:auto 1fr;gap:.1rem .75rem;margin:0}
dl.facts dt{color:var(--muted)}
dl.facts dd{margin:0;overflow-wrap:anywhere;min-width:0}
.waiting-list,.results{padding-left:1.5rem;margin:0}
.waiting-list li,.results li{overflow-wrap:anywhere}
.note,.none{color:var(--muted)}
footer{padding-bottom:1.5rem;margin-top:2rem;color:var(--muted);font-size:.9rem}
)css";

// Board geometry, in the SVG's own units: 40 for a square, 24 for the margins of the labels.
constexpr int kSquare = 40;
constexpr int kMargin = 24;
// 2 * 24 + 8 * 40 = 368 units each way.
constexpr int kBoardSize = 2 * kMargin + 8 * kSquare;

// The left edge of a column: column 0 is at 24, column 7 at 24 + 280 = 304.
int SquareX(int column) { return kMargin + column * kSquare; }
// SVG's y grows downwards while rows count upwards, hence 7 - row: row 7 has its top edge at 24,
// row 0 at 304.
int SquareY(int row) { return kMargin + (7 - row) * kSquare; }

// The row gives the letter and the column the digit. 72 is 'H', so row 0 is H at the bottom and
// row 7 is A at the top; column 2 in row 5 gives 72 - 5 = 67, "C2". Both arguments must be 0 to 7.
std::string SquareText(int column, int row) {
  return std::string{static_cast<char>(72 - row), static_cast<char>('0' + column)};
}

// The letters are the data-piece values that the style sheet colours by, capitals for kings. 0
// means there is nothing to draw, which BoardSvg uses to pass over a square.
char PieceCode(int16_t value) {
  switch (value) {
    case kWhiteMan: return 'w';
    case kWhiteKing: return 'W';
    case kBlueMan: return 'b';
    case kBlueKing: return 'B';
    default: return 0;
  }
}

std::string Number(int value) { return std::to_string(value); }

// The board's text alternative: the pieces and the last move in the words the door reads to a
// caller who asks for the board in words ("WHITE men: F2, F4. WHITE kings: none. ... Last move:
// BLUE C1-D0 at 10:00 on 01-04-27."). A last turn from the history names its side and path;
// without one, the record's time stamp says when.
std::string BoardInWordsText(const PageGame& game) {
  Board board;
  // The board must be present here; GameArticle makes sure of it by calling BoardSvg just for a
  // game that has one.
  board.squares = *game.board;
  std::string words;
  for (const std::string& sentence : PieceSentences(board)) words += " " + sentence;
  // The time stamp is the fallback: a last turn from the history replaces these facts entirely,
  // its own date and time included.
  std::optional<LastMoveFacts> last = LastMoveAtTimeStamp(game.last_move_time);
  if (game.last_turn) {
    const PageLastTurn& turn = *game.last_turn;
    last = LastMoveFacts{
        SideFromNumber(turn.side), {}, turn.gave_up, turn.event, turn.date, turn.time};
    for (const auto& square : turn.path) {
      if (square[0] < 0 || square[0] > 7 || square[1] < 0 || square[1] > 7) {
        last->path.clear();  // a square off the board: the path is not told
        break;
      }
      last->path.push_back(Square{square[0], square[1]});
    }
  }
  return words + " " + LastMoveSentence(last);
}

// Squares joined by hyphens in the order they were visited: column 2, row 0 and then column 3, row
// 1 give "H2-G3".
std::string PathText(const PageLastTurn& turn) {
  std::string text;
  for (const auto& square : turn.path) {
    if (!text.empty()) text += "-";
    text += SquareText(square[0], square[1]);
  }
  return text;
}

// Giving up comes before an event, and an event before the path, so a turn with an event does not
// show its squares. The result is plain text that the caller must still pass through HtmlText.
std::string LastTurnWords(const PageLastTurn& turn) {
  std::string words = std::string(SideName(SideFromNumber(turn.side))) + " ";
  if (turn.gave_up) {
    words += "gave up";
  } else if (!turn.event.empty()) {
    words += PrintableText(turn.event);
  } else {
    words += PathText(turn);
  }
  return words;
}

// The group is moved to the middle of the square, so the shapes inside are drawn around 0,0.
// Column 3 in row 5 gives x = 24 + 120 + 20 = 164 and y = 24 + 80 + 20 = 124. The caller passes
// just values for which PieceCode is not 0.
std::string Piece(int column, int row, int16_t value) {
  const char code = PieceCode(value);
  std::string svg = "<g class=\"piece\" data-square=\"" + SquareText(column, row) +
                    "\" data-piece=\"" + std::string(1, code) + "\" transform=\"translate(" +
                    Number(SquareX(column) + kSquare / 2) + " " +
                    Number(SquareY(row) + kSquare / 2) + ")\"><circle r=\"15\"/>";
  if (code == 'W' || code == 'B') {
    // The king: a five-pointed star on the piece, as the door's "*".
    svg +=
        "<path class=\"crown\" d=\"M0-11 2.6-3.6 10.5-3.4 4.3 1.4 6.5 8.9 0 4.5-6.5 8.9-4.3 "
        "1.4-10.5-3.4-2.6-3.6z\"/>";
  } else {
    // The man: a ring, as the door's "O".
    svg += "<circle class=\"inner\" r=\"8\"/>";
  }
  return svg + "</g>";
}

// What every board has: the column digits above and below, the row letters, and the squares (the
// cyan ones as one rectangle under the 32 red ones, drawn as one path).
std::string BoardFrame() {
  // One text per line of labels, each character placed by its own x and y.
  std::string digits_x;
  // SVG takes a list of positions, one per character. The letters share x = 12, the middle of the
  // left margin, and their y runs 44, 84 and so on to 324, so A stands beside row 7 at the top.
  std::string letters_x;
  std::string letters_y;
  for (int i = 0; i < 8; ++i) {
    if (i) digits_x += " ", letters_x += " ", letters_y += " ";
    digits_x += Number(SquareX(i) + kSquare / 2);
    letters_x += Number(kMargin / 2);
    letters_y += Number(SquareY(7 - i) + kSquare / 2);
  }
  std::string frame = "<text x=\"" + digits_x + "\" y=\"" + Number(kMargin / 2) +
                      "\">01234567</text><text x=\"" + digits_x + "\" y=\"" +
                      Number(kBoardSize - kMargin / 2) + "\">01234567</text><text x=\"" +
                      letters_x + "\" y=\"" + letters_y + "\">ABCDEFGH</text>\n";
  frame += "<rect class=\"plain\" x=\"" + Number(kMargin) + "\" y=\"" + Number(kMargin) +
           "\" width=\"" + Number(8 * kSquare) + "\" height=\"" + Number(8 * kSquare) +
           "\"/><path class=\"playable\" d=\"";
  for (int row = 7; row >= 0; --row) {
    for (int column = 0; column < 8; ++column) {
      // A square is playable when column and row add up to an even number, which makes the bottom
      // left one, H0, red.
      if ((column + row) % 2 != 0) continue;
      // The 40s in the path are kSquare written out and must change with it.
      frame += "M" + Number(SquareX(column)) + " " + Number(SquareY(row)) + "h40v40h-40z";
    }
  }
  return frame + "\"/>\n";
}

// SVG paints later elements over earlier ones, so the order is the frame, the marks of the last
// turn, then the pieces; marks drawn last would cover the pieces.
std::string BoardSvg(const PageGame& game, const std::string& frame) {
  const BoardSquares& squares = *game.board;
  const std::string number = Number(game.row.number);
  // Many boards share one page, so the id carries the game number; aria-labelledby needs an id
  // that belongs to this board's title alone.
  const std::string title_id = "board-" + number + "-title";
  // No space is needed after the full stop, as the words begin with one. They are escaped because
  // they can hold text from the game's history.
  const std::string alt = "Board of game " + number + "." + HtmlText(BoardInWordsText(game));
  std::string size = Number(kBoardSize);
  std::string svg = "<svg class=\"board\" data-game=\"" + number + "\" viewBox=\"0 0 " + size +
                    " " + size + "\" width=\"" + size + "\" height=\"" + size +
                    "\" role=\"img\" aria-labelledby=\"" + title_id + "\"><title id=\"" + title_id +
                    "\">" + alt + "</title>\n" + frame;
  if (game.last_turn && !game.last_turn->path.empty()) {
    std::string points;
    for (const auto& square : game.last_turn->path) {
      int column = square[0], row = square[1];
      // A square off the board is left out of the marks and the line, while the rest of the path
      // is still drawn; the text alternative drops the whole path instead.
      if (column < 0 || column > 7 || row < 0 || row > 7) continue;
      // The mark lies 2 units inside the square on every side, 40 - 2 * 2 = 36, so its outline
      // stays off the neighbouring squares.
      svg += "<rect class=\"last\" data-mark=\"" + SquareText(column, row) + "\" x=\"" +
             Number(SquareX(column) + 2) + "\" y=\"" + Number(SquareY(row) + 2) +
             "\" width=\"36\" height=\"36\"/>";
      if (!points.empty()) points += " ";
      points += Number(SquareX(column) + kSquare / 2) + "," + Number(SquareY(row) + kSquare / 2);
    }
    // A path of a single square has no line to draw and keeps just its mark.
    if (game.last_turn->path.size() > 1) {
      svg += "<polyline class=\"path\" points=\"" + points + "\"/>";
    }
    svg += "\n";
  }
  for (int row = 7; row >= 0; --row) {
    for (int column = 0; column < 8; ++column) {
      // The squares are indexed by column first, then row.
      if (PieceCode(squares[column][row])) svg += Piece(column, row, squares[column][row]);
    }
  }
  return svg + "\n</svg>\n";
}

// `html` goes in as it is, so a caller must have escaped any text in it; this lets the player
// facts carry their own span.
std::string Fact(const char* term, const std::string& html) {
  return "<dt>" + std::string(term) + "</dt><dd>" + html + "</dd>";
}

// Whose move it is, or how the game ended, as HTML.
std::string StatusHtml(const PageGame& game) {
  const NextCodeMeaning* meaning = MeaningOf(game.row.next_code);
  // An unknown code is shown as its own text, so the page still says something for it.
  if (!meaning) return HtmlText(game.row.next_code);
  // For a stage without a side this picks player two, but the cases that use `name` have a side.
  const std::string& name =
      meaning->side == kPlayer1Side ? game.row.player_one : game.row.player_two;
  switch (meaning->stage) {
    case Stage::kToMove: return HtmlText(name) + " (" + SideName(meaning->side) + ") to move";
    case Stage::kWon:
      return "Game over: " + HtmlText(name) + " (" + SideName(meaning->side) + ") won";
    case Stage::kGivenUp: return "Game over: given up";
    case Stage::kDrawn: return "Game over: drawn";
    case Stage::kWaiting: break;
  }
  return "Needs an opponent";
}

std::string GameArticle(const PageGame& game, const std::string& frame) {
  // The waiting list gives its items the same form of id, so "#game-7" finds game 7 in whichever
  // list it stands. A game is in just one of them, which keeps the id from appearing twice.
  const std::string number = Number(game.row.number);
  std::string html = "<article class=\"game\" id=\"game-" + number + "\" data-next=\"" +
                     HtmlText(game.row.next_code) + "\">\n<h3>Game " + number + "</h3>\n";
  if (game.board) {
    html += BoardSvg(game, frame);
  } else {
    html += "<p class=\"note\">The board of this game cannot be read just now.</p>\n";
  }
  html += "<dl class=\"facts\">";
  // Player two comes first because that side is at the top of the board.
  html += Fact(SideName(kPlayer2Side),
               HtmlText(game.row.player_two) + " <span class=\"note\">(top)</span>");
  html += Fact(SideName(kPlayer1Side),
               HtmlText(game.row.player_one) + " <span class=\"note\">(bottom)</span>");
  html += Fact("Status", StatusHtml(game));
  html += Fact("Moves", Number(game.row.moves));
  html += Fact("Last move", game.last_move_time == kEmptyField ? std::string("none yet")
                                                               : HtmlText(game.last_move_time));
  // Without a last turn the line is left out, while the time of the last move above is still
  // given.
  if (game.last_turn) html += Fact("Last turn", HtmlText(LastTurnWords(*game.last_turn)));
  html += "</dl>\n</article>\n";
  return html;
}

// Pads with one zero as the machine-readable date needs: 7 becomes "07", 12 stays "12".
std::string TwoDigits(int value) {
  std::string text = Number(value);
  return text.size() < 2 ? "0" + text : text;
}

// "2026-12-20T10:04:11" (or without seconds) for <time datetime>, from the page's date and time.
std::string MachineDateTime(const PageHeading& heading) {
  std::string text = Number(heading.date.year) + "-" + TwoDigits(heading.date.month) + "-" +
                     TwoDigits(heading.date.day);
  // The time is added just when it has at least five characters, all digits or colons. "10:04"
  // gives "T10:04"; "10:04 am" leaves the date alone. This also means the text can go into the
  // attribute without escaping.
  bool clock_form = heading.time_text.size() >= 5;
  for (char c : heading.time_text) clock_form = clock_form && ((c >= '0' && c <= '9') || c == ':');
  if (clock_form) text += "T" + heading.time_text;
  return text;
}

// Just 1 takes the singular: "1 game", but "0 games" and "2 games".
std::string Plural(int64_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

// The Hall of Fame's section: the latest results, newest first.
std::string HallOfFameSection(const LatestResults& results) {
  std::string page;
  page += "<section id=\"hall-of-fame\">\n<h2>Hall of Fame</h2>\n";
  // A scoreboard that does not exist and one without results read the same to a visitor.
  if (!results.exists || results.total == 0) {
    page += "<p class=\"none\">No game has been finished yet.</p>\n";
  } else {
    page += "<ol class=\"results\">\n";
    for (const std::string& result : results.newest_first) {
      page += "<li>" + HtmlText(result) + "</li>\n";
    }
    page += "</ol>\n";
    // The total counts the whole scoreboard and the list holds just its newest part: 23 results
    // with 20 listed leave 3 older ones, and the note is left out when none remain.
    const int64_t more = results.total - static_cast<int64_t>(results.newest_first.size());
    if (more > 0) {
      page += "<p class=\"note\">The latest " + Number(static_cast<int>(kPageResults)) +
              " results, newest first; " + Plural(more, "older result is", "older results are") +
              " in the bulletins on the board.</p>\n";
    }
  }
  return page + "</section>\n";
}

}  // namespace

// Both kinds of quotes are escaped, so the result fits attribute values as well as text. Apply it
// once: a second pass would turn the & of "&amp;" into another entity.
std::string HtmlText(std::string_view cp437) {
  std::string html;
  html.reserve(cp437.size());
  for (char c : PrintableText(cp437)) {
    switch (c) {
      case '&': html += "&amp;"; break;
      case '<': html += "&lt;"; break;
      case '>': html += "&gt;"; break;
      case '"': html += "&quot;"; break;
      case '\'': html += "&#39;"; break;
      // The cast matters where char is signed: without it a byte from 128 up would become a
      // negative number instead of its code page 437 position.
      default: AppendUtf8(Cp437ToUnicode(static_cast<unsigned char>(c)), html);
    }
  }
  return html;
}

Status WriteHtmlBulletinTo(FileSystem& files, ByteSink& out, const std::vector<PageGame>& games,
                           const PageHeading& heading, ProgressSink& sink,
                           const RatingTable* ratings) {
  // The results are read before anything is written, so an unreadable scoreboard writes nothing.
  Result<LatestResults> results = ReadLatestResults(files, kPageResults, &sink);
  if (!results) return results.status();

  int on_board = 0;
  int waiting = 0;
  // The conditional picks the counter to raise, so the two counts add up to the number of games.
  for (const PageGame& game : games) ++(IsWaiting(game) ? waiting : on_board);

  // Escaped once here and then reused in the title, the description and the heading, none of which
  // may escape it again.
  const std::string bbs = HtmlText(heading.bbs_name);
  const std::string as_of = FormatDate4(heading.date) + " " + HtmlText(heading.time_text);
  const std::string description = "The draughts games on " + bbs + " as of " + as_of + ": " +
                                  Plural(on_board, "game", "games") + " on the board, " +
                                  Plural(waiting, "game", "games") +
                                  " waiting for an opponent, and the Hall of Fame.";

  std::string page;
  page += "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n";
  page += "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n";
  if (heading.refresh_seconds > 0) {
    page += "<meta http-equiv=\"refresh\" content=\"" + Number(heading.refresh_seconds) + "\">\n";
  }
  page += "<title>" + bbs + ": " + kProductName + " draughts</title>\n";
  page += "<meta name=\"description\" content=\"" + description + "\">\n";
  page += "<meta name=\"generator\" content=\"" + ProductTitle() + "\">\n";
  page += "<style>" + std::string(kStyle);
  // One copy of this style serves both tables, so it is added when either of them is on the page.
  if (ratings || heading.league_table != nullptr) page += RatingsPageStyle();
  page += "</style>\n</head>\n<body>\n";
  page += "<header>\n<h1>" + bbs + "</h1>\n<p class=\"as-of\">" + ProductTitle() +
          " &middot; Game status as of <time datetime=\"" + MachineDateTime(heading) + "\">" +
          as_of + "</time></p>\n</header>\n<main>\n";

  page += "<section id=\"games\">\n<h2>Games on the board</h2>\n";
  if (on_board == 0) page += "<p class=\"none\">No game is on the board just now.</p>\n";
  page += "<div class=\"games\">\n";
  // The page goes out a game at a time, so it is never all in memory.
  const std::string frame = BoardFrame();
  for (const PageGame& game : games) {
    if (IsWaiting(game)) continue;
    // The first article goes out together with the head of the page. With no game on the board,
    // everything up to here waits for the final write.
    page += GameArticle(game, frame);
    Status written = out.Write(page);
    if (!written) return written;
    // Without this, the next write would repeat what has already been sent.
    page.clear();
  }
  page += "</div>\n</section>\n";

  page += "<section id=\"waiting\">\n<h2>Waiting for an opponent</h2>\n";
  if (waiting == 0) {
    page += "<p class=\"none\">No game is waiting for an opponent.</p>\n";
  } else {
    page += "<ul class=\"waiting-list\">\n";
    for (const PageGame& game : games) {
      if (!IsWaiting(game)) continue;
      page += "<li id=\"game-" + Number(game.row.number) + "\" class=\"waiting\">Game " +
              Number(game.row.number) + ": " + HtmlText(game.row.player_one) +
              " needs an opponent</li>\n";
    }
    page += "</ul>\n";
  }
  page += "</section>\n";
  // One dot for each game in either list, given after both lists are built; reading the results
  // has the same sink for its own progress.
  for (std::size_t i = 0; i < games.size(); ++i) sink.Dot();

  page += HallOfFameSection(*results);
  if (ratings) page += RatingsPageSection(*ratings);
  if (heading.league_table != nullptr) page += LeagueTableHtml(*heading.league_table);
  page += "</main>\n<footer>\n<p>" + ProductTitle() + " " + kCreditLine +
          "</p>\n</footer>\n</body>\n</html>\n";
  // Sends what gathered since the last game; its status is that of the whole page, as earlier
  // failures have already returned.
  return out.Write(page);
}

Result<std::string> BuildHtmlBulletin(FileSystem& files, const std::vector<PageGame>& games,
                                      const PageHeading& heading, ProgressSink& sink,
                                      const RatingTable* ratings) {
  std::string page;
  // The sink fills `page`, so the whole page is held in memory here, unlike in WriteHtmlBulletin.
  StringSink out(page);
  Status built = WriteHtmlBulletinTo(files, out, games, heading, sink, ratings);
  if (!built) return built;
  return page;
}

Status WriteHtmlBulletin(FileSystem& files, const std::string& path,
                         const std::vector<PageGame>& games, const PageHeading& heading,
                         ProgressSink& sink, const RatingTable* ratings) {
  // The page is made inside the callback, so a scoreboard that cannot be read, or a failed write,
  // reaches ReplaceFileFrom as the callback's status.
  return files.ReplaceFileFrom(path, [&](ByteSink& out) {
    return WriteHtmlBulletinTo(files, out, games, heading, sink, ratings);
  });
}

}  // namespace marvolen
