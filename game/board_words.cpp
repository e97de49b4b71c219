/*
 * Turns a game record and some facts about it into English sentences, then into lines of limited
 * width. BoardInWords gathers the sentences, adding the legal moves only on the reader's own turn,
 * and passes each through WrapWords, which breaks at commas and leaves what is still too wide to
 * BreakAtBlanks. Player names and event words go through PrintableText before they join a
 * sentence.
 */
#include "game/board_words.h"

#include <algorithm>

#include "common/fields.h"
#include "game/game_history.h"
#include "game/move_generator.h"

namespace marvolen {
namespace {

Square SquareAt(int square) { return Square{ColumnOf(square), RowOf(square)}; }

// Gives length + 1 squares: move.path holds the landings only, so the start is put in front.
std::vector<Square> PathOf(const Move& move) {
  std::vector<Square> path{SquareAt(move.from)};
  for (int i = 0; i < move.length; ++i) path.push_back(SquareAt(move.path[i]));
  return path;
}

// "E1, F2" for every square holding `value`, in reading order; "none" for no such square.
std::string SquaresHolding(const Board& board, int16_t value) {
  std::string list;
  for (int row = 7; row >= 0; --row) {
    for (int column = 0; column < 8; ++column) {
      if (board.at(column, row) != value) continue;
      if (!list.empty()) list += ", ";
      list += SquareName(Square{column, row});
    }
  }
  return list.empty() ? "none" : list;
}

std::string ListOrNone(const std::vector<std::string>& items) {
  if (items.empty()) return "none";
  std::string list;
  for (const std::string& item : items) list += (list.empty() ? "" : ", ") + item;
  return list;
}

// hh:mm of "hh:mm:ss"; anything else as it stands.
std::string ClockMinutes(std::string_view time) {
  // The size test comes first so that time[5] exists. "10:00:30" is cut to "10:00"; a bare "10:00"
  // is too short to match and stays whole.
  if (time.size() > 5 && time[2] == ':' && time[5] == ':') time = time.substr(0, 5);
  return PrintableText(time);
}

// MM-DD-YY of "MM-DD-YYYY"; anything else as it stands.
std::string ShortDate(std::string_view date) {
  // "01-04-2027" keeps "01-04-" and "27"; an eight-character date fails the size test and keeps
  // its form.
  if (date.size() == 10 && date[2] == '-' && date[5] == '-') {
    return std::string(date.substr(0, 6)) + std::string(date.substr(8, 2));
  }
  return PrintableText(date);
}

// `line` cut into pieces of at most `width`, at blanks where it has them.
void BreakAtBlanks(std::string line, std::size_t width, std::vector<std::string>& lines) {
  while (line.size() > width) {
    // The search starts at index width, one past what fits, so a blank right behind a full piece
    // counts: at width 5, "HELLO BOB" gives "HELLO" and "BOB".
    std::size_t cut = line.rfind(' ', width);
    // A cut at 0 would give an empty piece, so a blank there counts as none and the word is split.
    if (cut == std::string::npos || cut == 0) {
      lines.push_back(line.substr(0, width));
      line.erase(0, width);
    } else {
      lines.push_back(TrimRight(line.substr(0, cut)));
      line.erase(0, cut + 1);
    }
    // When only blanks are left the search gives npos; the min turns that into the line's length,
    // which empties it.
    line.erase(0, std::min(line.size(), line.find_first_not_of(' ')));
  }
  if (!line.empty()) lines.push_back(std::move(line));
}

// "Game 3, ALICE (WHITE, home at the bottom) against BOB (BLUE, home at the top).", "Live game,
// ..." for game 0.
std::string PlayersSentence(const BoardFacts& facts) {
  const std::string game =
      facts.game_number > 0 ? "Game " + std::to_string(facts.game_number) : "Live game";
  return game + ", " + PrintableText(facts.player1) + " (WHITE, home at the bottom) against " +
         PrintableText(facts.player2) + " (BLUE, home at the top).";
}

// "24 moves made.", "1 move made.".
std::string MovesMadeSentence(int move_count) {
  return std::to_string(move_count) + (move_count == 1 ? " move made." : " moves made.");
}

// A jump's squares as the captures list writes them, "F4xD2xB4".
std::string CaptureText(const std::vector<Square>& path) {
  std::string text;
  for (const Square& square : path) {
    if (!text.empty()) text += 'x';
    text += SquareName(square);
  }
  return text;
}

}  // namespace

std::string ToMoveSentence(const GameRecord& game, const BoardFacts& facts) {
  // A draw and GameOver are tested before Turn, which may still name a player.
  if (facts.drawn) return "The game is drawn.";
  if (game.GameOver != 0) return "The game is over.";
  if (game.Turn == kTurnWaiting) return "Waiting for a second player.";
  if (game.Turn != kTurnPlayer1 && game.Turn != kTurnPlayer2) return "The game is over.";
  const PlayerSide side = game.Turn == kTurnPlayer1 ? kPlayer1Side : kPlayer2Side;
  // An onlooker's reader is kNoSide, which never equals a player's side, so he gets the name
  // instead.
  if (side == facts.reader) return "Your move.";
  const std::string& name = side == kPlayer1Side ? facts.player1 : facts.player2;
  return PrintableText(name) + " (" + SideName(side) + ") to move.";
}

std::vector<std::string> PieceSentences(const Board& board) {
  return {"WHITE men: " + SquaresHolding(board, kWhiteMan) + ".",
          "WHITE kings: " + SquaresHolding(board, kWhiteKing) + ".",
          "BLUE men: " + SquaresHolding(board, kBlueMan) + ".",
          "BLUE kings: " + SquaresHolding(board, kBlueKing) + "."};
}

// Each known part brings its own leading blank, so an unknown one leaves no gap. Giving up goes
// before an event, and an event before a path.
std::string LastMoveSentence(const std::optional<LastMoveFacts>& last_move) {
  if (!last_move) return "Last move: none yet.";
  std::string words;
  if (last_move->side != kNoSide) words += std::string(" ") + SideName(last_move->side);
  if (last_move->gave_up) {
    words += " gave up";
  } else if (!last_move->event.empty()) {
    words += " " + PrintableText(last_move->event);
  } else if (!last_move->path.empty()) {
    words += " " + MovePathText(last_move->path);
  }
  if (!last_move->time.empty()) words += " at " + ClockMinutes(last_move->time);
  if (!last_move->date.empty()) words += " on " + ShortDate(last_move->date);
  if (words.empty()) return "Last move: none yet.";
  return "Last move:" + words + ".";
}

std::optional<LastMoveFacts> LastMoveAtTimeStamp(std::string_view last_move_time) {
  const std::string stamp = TrimRight(last_move_time);
  if (stamp.empty() || stamp == kEmptyField) return std::nullopt;
  LastMoveFacts facts;
  const std::size_t blank = stamp.find(' ');
  // "01-04-27 10:00:00" is split at the blank into date and time. Without a blank, npos makes
  // substr take the whole stamp as the date, and the time stays empty.
  facts.date = stamp.substr(0, blank);
  if (blank != std::string::npos) facts.time = TrimRight(stamp.substr(blank + 1));
  return facts;
}

std::vector<std::string> LegalMoveSentences(const Board& board, PlayerSide side) {
  GeneratedMoves generated;
  GenerateMoves(board, side, generated);
  std::vector<std::string> steps;
  std::vector<std::string> captures;
  for (int i = 0; i < generated.count; ++i) {
    const Move& move = generated.moves[i];
    // One run of the generator fills both lists, each in the generator's order; a jump is written
    // with "x" between its squares.
    if (move.jump) {
      captures.push_back(CaptureText(PathOf(move)));
    } else {
      steps.push_back(MovePathText(PathOf(move)));
    }
  }
  return {"Your moves: " + ListOrNone(steps) + ".", "Captures: " + ListOrNone(captures) + "."};
}

std::vector<std::string> BoardInWords(const GameRecord& game, const BoardFacts& facts) {
  std::vector<std::string> sentences{PlayersSentence(facts), MovesMadeSentence(game.MoveCount),
                                     ToMoveSentence(game, facts)};
  for (std::string& sentence : PieceSentences(game.board)) sentences.push_back(sentence);
  sentences.push_back(LastMoveSentence(facts.last_move));
  // Turn is compared with the side's number, so the two players' Turn values must stay equal to
  // their PlayerSide values. Ruling out kNoSide keeps onlookers from getting a move list whatever
  // Turn holds.
  const bool readers_turn = !facts.drawn && game.GameOver == 0 && facts.reader != kNoSide &&
                            game.Turn == static_cast<int16_t>(facts.reader);
  if (readers_turn) {
    for (std::string& sentence : LegalMoveSentences(game.board, facts.reader)) {
      sentences.push_back(sentence);
    }
  }
  std::vector<std::string> lines;
  // A players' sentence too long for one line is broken before "against", between the sides.
  const std::string players = sentences.front();
  // The index is that of the closing bracket: + 1 keeps it on the first line, + 2 also skips the
  // blank. Game 3 between ALICE and BOB takes 78 characters and stays whole.
  const std::size_t against = players.find(") against ");
  if (players.size() > kWordsLineWidth && against != std::string::npos) {
    // The view on the next line reads from players, a copy, so overwriting the front sentence does
    // not disturb it.
    sentences.front() = players.substr(against + 2);
    lines = WrapWords(std::string_view(players).substr(0, against + 1));
  }
  for (const std::string& sentence : sentences) {
    for (std::string& line : WrapWords(sentence)) lines.push_back(std::move(line));
  }
  return lines;
}

std::vector<std::string> WrapWords(std::string_view sentence, std::size_t width) {
  std::vector<std::string> lines;
  std::string line;
  std::size_t from = 0;
  while (from < sentence.size()) {
    std::size_t comma = sentence.find(", ", from);
    std::size_t end = comma == std::string_view::npos ? sentence.size() : comma + 2;
    const std::string_view item = sentence.substr(from, end - from);
    // The item is measured without its trailing blank, which is never sent. "E1, F2, G3" fits at
    // width 10; at width 9 it becomes "E1, F2," and "G3".
    if (!line.empty() && TrimRight(line + std::string(item)).size() > width) {
      // An item too wide by itself is taken into an empty line unmeasured, so the line may need
      // cutting here.
      BreakAtBlanks(TrimRight(line), width, lines);
      line.clear();
    }
    line += item;
    from = end;
  }
  if (!line.empty()) BreakAtBlanks(TrimRight(line), width, lines);
  return lines;
}

}  // namespace marvolen
