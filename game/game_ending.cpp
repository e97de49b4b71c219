/*
 * Writes the lines that tell how a game is ending and works out what they mean for the record as
 * it stands. Reading parses line by line, remembers the last result and the last offer word at the
 * record's move count, and only then weighs them against the record's Turn and GameOver. Appending
 * first compares the start of the file with the header built from the record, and so either
 * extends the file, begins it or replaces it. Both directions share one word table and one header
 * function, so what is written can be recognised again.
 */
#include "game/game_ending.h"

#include <cstdint>
#include <optional>
#include <string_view>

#include "common/error_numbers.h"
#include "common/fields.h"
#include "common/game_file_name.h"
#include "game/game_history.h"
#include "game/text_lines.h"

namespace marvolen {
namespace {

constexpr const char* kHeaderStart = "MARVOLEN ENDING ";
// A result's line with its scoreboard size and a path of thirteen squares fits.
constexpr std::size_t kMaxLineLength = 128;
constexpr int kMaxMoves = 32767;

struct WordName {
  EndingWord word;
  const char* name;
};
// Every EndingWord needs an entry here: FormatEndingLine falls back to "OFFER" for a word it can't
// find, and ParseLine refuses a name that isn't listed.
constexpr WordName kWords[] = {{EndingWord::kOffer, "OFFER"},   {EndingWord::kDeclined, "DECLINED"},
                               {EndingWord::kTold, "TOLD"},     {EndingWord::kDrawn, "DRAWN"},
                               {EndingWord::kTime, "TIME"},     {EndingWord::kWon, "WON"},
                               {EndingWord::kGaveUp, "GAVEUP"}, {EndingWord::kBlocked, "BLOCKED"}};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The value of a field of one to max_length digits; none for anything else.
std::optional<int64_t> DigitsValue(std::string_view text, std::size_t max_length) {
  // The length limit also prevents overflow: the longest field asked for has 15 digits, which fits
  // easily in an int64_t.
  if (text.empty() || text.size() > max_length) return std::nullopt;
  int64_t value = 0;
  for (char c : text) {
    if (!IsDigit(c)) return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

// One line, or false for a line that is not one of ours.
bool ParseLine(std::string_view line, EndingLine& out) {
  // `out` is filled field by field, so after a false return it may hold part of a line and must be
  // thrown away.
  if (line.size() > kMaxLineLength) return false;
  const std::vector<std::string_view> fields = SpaceFields(line);
  if (fields.size() < 5) return false;
  bool known = false;
  for (const WordName& w : kWords) {
    if (fields[0] == w.name) {
      out.Word = w.word;
      known = true;
    }
  }
  if (!known) return false;
  if (fields[1] != "1" && fields[1] != "2") return false;
  out.Side = fields[1][0] - '0';
  const std::optional<int64_t> moves = DigitsValue(fields[2], 5);
  // Five digits can reach 99999, so the value needs its own limit besides the length.
  if (!moves || *moves > kMaxMoves) return false;
  out.Moves = static_cast<int>(*moves);
  if (!HasShape(fields[3], "99-99-9999") || !HasShape(fields[4], "99:99:99")) return false;
  out.Date = std::string(fields[3]);
  out.Time = std::string(fields[4]);
  if (!IsResultWord(out.Word)) return fields.size() == 5;
  // A result: its scoreboard size (not on an older door's DRAWN or TIME), and the move.
  if (fields.size() > 7) return false;
  if (fields.size() >= 6) {
    const std::optional<int64_t> from = DigitsValue(fields[5], 15);
    if (!from) return false;
    out.From = *from;
  }
  if (fields.size() == 7 && !ParseMovePath(fields[6], out.Path)) return false;
  // A win must carry its move. "WON 1 40 12-20-2026 10:04:11 1234" has six fields and leaves Path
  // empty, so it is refused; with "F2-D4" added it has two squares and passes.
  return out.Word != EndingWord::kWon || out.Path.size() >= 2;
}

// Whether result `line`, the file's last, is one decided for `game` in play and not yet saved.
bool Unsaved(const EndingLine& line, const GameRecord& game) {
  // Once the record is saved finished, the result line has done its work and must not be taken up
  // again.
  if (game.GameOver != 0 || (game.Turn != kTurnPlayer1 && game.Turn != kTurnPlayer2)) return false;
  if (line.Moves != game.MoveCount) return false;
  // Either player may give up, whoever's turn it is; the other results belong to the side to move.
  return line.Word == EndingWord::kGaveUp || line.Side == game.Turn;
}

}  // namespace

bool IsResultWord(EndingWord word) {
  return word == EndingWord::kDrawn || word == EndingWord::kTime || word == EndingWord::kWon ||
         word == EndingWord::kGaveUp || word == EndingWord::kBlocked;
}

std::string EndingHeader(const GameRecord& game) {
  return kHeaderStart + PrintableText(game.Player1Name) + " vs " + PrintableText(game.Player2Name);
}

std::string FormatEndingLine(const EndingLine& line) {
  const char* name = "OFFER";
  for (const WordName& w : kWords) {
    if (w.word == line.Word) name = w.name;
  }
  std::string text = std::string(name) + " " + std::to_string(line.Side) + " " +
                     std::to_string(line.Moves) + " " + line.Date + " " + line.Time;
  if (!IsResultWord(line.Word)) return text;
  // The size is written even when it is 0, since a path is only recognised as the seventh field,
  // after it.
  text += " " + std::to_string(line.From);
  if (!line.Path.empty()) text += " " + MovePathText(line.Path);
  return text;
}

GameEnding ReadEnding(std::string_view text, const GameRecord& game) {
  GameEnding ending;
  // An empty text is a file not yet begun, so it must not be reported as another game's.
  if (text.empty()) return ending;
  std::size_t pos = 0;
  if (NextLine(text, pos) != EndingHeader(game)) {
    ending.Foreign = true;
    return ending;
  }
  const bool side_to_move = game.Turn == kTurnPlayer1 || game.Turn == kTurnPlayer2;
  bool have_result = false;
  EndingLine result;         // the last result line
  bool result_last = false;  // and no line after it
  bool have_offer = false;
  EndingLine offer;  // the last OFFER, DECLINED or TOLD line at the record's MoveCount
  while (pos < text.size()) {
    const std::string_view text_line = NextLine(text, pos);
    if (text_line.empty()) continue;
    EndingLine line;
    if (!ParseLine(text_line, line)) {
      ++ending.BadLines;
      continue;
    }
    // Each readable line sets this anew, so an OFFER after a result clears it, while blank and
    // unreadable lines leave it as it was.
    result_last = IsResultWord(line.Word);
    if (result_last) {
      result = line;
      have_result = true;
    } else if (line.Moves == game.MoveCount) {
      // Later lines replace earlier ones: a DECLINED supersedes its OFFER, and a TOLD supersedes
      // the DECLINED. TOLD matches neither test at the end, which is how the notice stops being
      // given.
      offer = line;
      have_offer = true;
    }
  }
  if (!side_to_move) return ending;  // waiting for an opponent, or given up
  // This comes before the offers are weighed, so a game with a result still to be saved reports no
  // offer.
  if (result_last && Unsaved(result, game)) {
    ending.Unsaved = result;
    return ending;
  }
  if (game.GameOver == 1) {
    const bool explains = result.Word == EndingWord::kDrawn || result.Word == EndingWord::kTime;
    // All of this must agree before the line explains the finish. "DRAWN 2 23 ..." fits a finished
    // record with MoveCount 23 and side 2 to move; at any other count the result stays kClassic.
    if (have_result && explains && result.Moves == game.MoveCount && result.Side == game.Turn) {
      ending.Result =
          result.Word == EndingWord::kDrawn ? GameResult::kDrawn : GameResult::kTimeLost;
      ending.ResultSide = result.Side;
    }
    return ending;
  }
  if (game.GameOver != 0 || !have_offer) return ending;
  // An offer counts only once the turn has passed: "OFFER 1 23 ..." needs side 2 to move. A
  // DECLINED is the reverse and needs the offerer himself to move.
  if (offer.Word == EndingWord::kOffer && game.Turn == OtherSide(SideFromNumber(offer.Side))) {
    ending.OfferBy = offer.Side;
  } else if (offer.Word == EndingWord::kDeclined && game.Turn == offer.Side) {
    ending.DeclinedFor = offer.Side;
  }
  return ending;
}

Result<GameEnding> LoadEnding(FileSystem& files, int number, const GameRecord& game) {
  Result<std::string> text = files.ReadFile(GameSideFileName(number, kEndingSuffix));
  if (!text) {
    // No file is the ordinary case and gives the default ending; other failures are returned, so
    // that a pending offer or result isn't silently overlooked.
    if (text.number() == kFileNotFound) return GameEnding{};
    return text.error();
  }
  return ReadEnding(*text, game);
}

Status AppendEnding(FileSystem& files, int number, const GameRecord& game, const EndingLine& line,
                    bool* replaced_foreign) {
  const std::string name = GameSideFileName(number, kEndingSuffix);
  const std::string header = EndingHeader(game) + "\r\n";
  const std::string text = FormatEndingLine(line) + "\r\n";
  // Cleared before anything can fail, so the caller's flag has a definite value on every return.
  if (replaced_foreign) *replaced_foreign = false;
  Result<std::unique_ptr<RandomFile>> existing = files.Open(name, OpenMode::kRead);
  if (!existing) {
    if (existing.number() != kFileNotFound) return existing.status();
    return files.AppendDurably(name, header + text);
  }
  Result<std::string> start = (*existing)->ReadAt(0, header.size());
  if (!start) return start.status();
  // An empty file is a first write that a crash cut off: it is taken as new.
  if (start->empty()) return files.AppendDurably(name, header + text);
  // The comparison includes the CR LF, so a name that merely begins the same way, such as "ANN"
  // against "ANNA", doesn't match.
  if (*start == header) {
    Result<std::string> line_end = LineEndBeforeAppend(**existing);
    if (!line_end) return line_end.status();
    // The line end goes in front of the new text in the same append, so the new line can't run on
    // from a torn one.
    return files.AppendDurably(name, *line_end + text);
  }
  // Set before the replacement is tried: the flag tells that a foreign file was found, and only
  // the returned status tells whether the new one was written.
  if (replaced_foreign) *replaced_foreign = true;
  return files.ReplaceFile(name, header + text);
}

}  // namespace marvolen
