/*
 * Turns a league game's side file into a LeagueGame and back, and looks after the board-wide files
 * of ended games and of the next serial. Parsing and writing share one set of checks,
 * LeagueGameProblem, so a value refused on the way in is also refused on the way out. The reading
 * functions tie a league file to its game by the first player's name, and the folder scan built on
 * them also supplies the serials already in use. The digest and path functions give the play state
 * and the moves the exact text that packets carry, so two boards can compare them. Only handing
 * out a serial takes a lock here; the other file functions rely on their callers for that.
 */
#include "interbbs/league_file.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "common/error_numbers.h"
#include "common/fields.h"
#include "common/game_file_name.h"
#include "game/game_record.h"
#include "interbbs/crypto.h"

namespace marvolen {
namespace {

constexpr std::string_view kHeader = "MARVOLEN LEAGUE ";
constexpr std::string_view kLineEnd = "\r\n";

struct StateName {
  LeagueState state;
  std::string_view name;
};
// One table serves both directions, so what FormatLeagueGame writes is what ParseLeagueGame
// accepts. The names are stored in files: changing one makes existing league files in that state
// unreadable. A new state needs an entry here, or it is written as "?" and refused on reading.
constexpr std::array<StateName, 7> kStateNames{{
    {LeagueState::kOffered, "offered"},
    {LeagueState::kWaiting, "waiting"},
    {LeagueState::kJoinSent, "join-sent"},
    {LeagueState::kPlaying, "playing"},
    {LeagueState::kLost, "lost"},
    {LeagueState::kDropped, "dropped"},
    {LeagueState::kEnded, "ended"},
}};

std::optional<LeagueState> StateNamed(std::string_view name) {
  for (const StateName& entry : kStateNames) {
    if (entry.name == name) return entry.state;
  }
  return std::nullopt;
}

// The lines of `text`, each ending in CR LF; nullopt when a line has another end or the text
// does not end with one.
std::optional<std::vector<std::string_view>> CrLfLines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t pos = 0;
  // An empty text gives an empty list, not nullopt, so the caller has to test for both.
  while (pos < text.size()) {
    const std::size_t end = text.find(kLineEnd, pos);
    if (end == std::string_view::npos) return std::nullopt;
    const std::string_view line = text.substr(pos, end - pos);
    // The search stops at the first full CR LF, so a lone CR or LF can still sit inside the line:
    // "a\rb" followed by CR LF is refused here.
    if (line.find_first_of("\r\n") != std::string_view::npos) return std::nullopt;
    lines.push_back(line);
    pos = end + kLineEnd.size();
  }
  return lines;
}

// Reads lines "name: value" in order; each `Take` consumes the next line when it has the name.
class LineCursor {
 public:
  // The cursor keeps a reference, so the vector must outlive it. The constructor does not look at
  // the header line; ParseLeagueGame has checked it before.
  explicit LineCursor(const std::vector<std::string_view>& lines) : lines_(lines) {}
  // A line with another name is left in place, which is how optional fields work: the caller tries
  // one name, gets nullopt, and tries the next name on the same line. A line with the name and no
  // value yields an empty view, not nullopt.
  std::optional<std::string_view> Take(std::string_view name) {
    if (next_ >= lines_.size()) return std::nullopt;
    const std::string_view line = lines_[next_];
    // The length is tested first because substr throws when its start lies past the end of the
    // line.
    if (line.size() < name.size() + 2 || line.substr(0, name.size()) != name ||
        line.substr(name.size(), 2) != ": ") {
      return std::nullopt;
    }
    ++next_;
    return line.substr(name.size() + 2);
  }
  bool AtEnd() const { return next_ == lines_.size(); }

 private:
  const std::vector<std::string_view>& lines_;
  std::size_t next_ = 1;  // after the header
};

}  // namespace

std::string_view LeagueStateName(LeagueState state) {
  for (const StateName& entry : kStateNames) {
    if (entry.state == state) return entry.name;
  }
  return "?";
}

// Zero can mean "none" because LeagueGameProblem refuses a stored mark below 1.
std::uint32_t LeagueGame::LastApplied(const FtnAddress& origin) const {
  for (const LeagueSeqMark& mark : applied) {
    if (mark.origin == origin) return mark.last;
  }
  return 0;
}

// An existing mark is overwritten even by a lower seq, so the caller decides whether the packet is
// newer. The number of origins is not limited here; WriteLeagueGame refuses a game with more than
// kMaxLeagueOrigins.
void LeagueGame::MarkApplied(const FtnAddress& origin, std::uint32_t seq) {
  for (LeagueSeqMark& mark : applied) {
    if (mark.origin == origin) {
      mark.last = seq;
      return;
    }
  }
  // The new mark goes before the first greater origin, or at the end when there is none.
  // LeagueGameProblem refuses a list that is out of order, so a plain push_back could make the
  // game impossible to save.
  const auto at =
      std::find_if(applied.begin(), applied.end(),
                   [&origin](const LeagueSeqMark& mark) { return origin < mark.origin; });
  applied.insert(at, LeagueSeqMark{origin, seq});
}

std::string RemoteName(std::string_view player, std::string_view board) {
  std::string name(player);
  name += '@';
  name += board;
  return name;
}

// The order of the lines is part of the format: ParseLeagueGame takes the names in this same
// order, so a new field must be added at the same place in both.
std::string FormatLeagueGame(const LeagueGame& game) {
  std::string text;
  const auto line = [&text](std::string_view name, std::string_view value) {
    text += name;
    text += ": ";
    text += value;
    text += kLineEnd;
  };
  text += kHeader;
  text += LeagueGameIdText(game.id);
  text += kLineEnd;
  line("player1", game.player1);
  line("state", LeagueStateName(game.state));
  line("remote-side", std::to_string(game.remote_side));
  // Empty optional values are left out altogether, since the parser refuses these names with
  // nothing after them.
  if (!game.remote_player.empty()) line("remote-player", game.remote_player);
  if (!game.remote_board.empty()) line("remote-board", game.remote_board);
  if (game.remote_address) line("remote-address", FtnAddressText(*game.remote_address));
  if (!game.lost_player.empty()) line("lost-player", game.lost_player);
  line("next-seq", std::to_string(game.next_seq));
  for (const LeagueSeqMark& mark : game.applied) {
    line("applied", FtnAddressText(mark.origin) + " " + std::to_string(mark.last));
  }
  if (game.draw_offers) line("draw-offers", "yes");
  if (game.days_per_move > 0) line("days-per-move", std::to_string(game.days_per_move));
  if (game.no_move_loses) line("no-move-loses", "yes");
  return text;
}

std::string LeagueGameProblem(const LeagueGame& game) {
  if (game.id.serial < 1 || game.id.serial > kMaxGameSerial) return "the serial is out of range";
  // Writing the address as text and parsing it again serves as the range check, so the limits live
  // in ParseFtnAddress alone.
  if (!ParseFtnAddress(FtnAddressText(game.id.home))) return "the home address is out of range";
  if (!GoodPacketText(game.player1, kMaxPacketPlayerLength, false)) return "player 1's name";
  if (game.remote_side < 0 || game.remote_side > 2) return "the remote side is out of range";
  if (!GoodPacketText(game.remote_player, kMaxPacketPlayerLength, true)) return "the remote player";
  if (!GoodPacketText(game.remote_board, kMaxPacketBoardLength, true)) return "the remote board";
  if (game.remote_address && !ParseFtnAddress(FtnAddressText(*game.remote_address))) {
    return "the remote address is out of range";
  }
  if (!GoodPacketText(game.lost_player, kMaxPacketPlayerLength, true)) return "the lost player";
  // The comparison refuses both mismatches: state lost without a name (true != false), and a name
  // with any other state (false != true).
  if (game.lost_player.empty() != (game.state != LeagueState::kLost)) {
    return "a lost player goes with the state lost, and only with it";
  }
  if (game.next_seq < 1 || game.next_seq > kMaxPacketSequence) return "next-seq is out of range";
  if (game.applied.size() > kMaxLeagueOrigins) return "too many origins";
  for (std::size_t i = 0; i < game.applied.size(); ++i) {
    const LeagueSeqMark& mark = game.applied[i];
    if (mark.last < 1 || mark.last > kMaxPacketSequence) return "an applied seq is out of range";
    if (!ParseFtnAddress(FtnAddressText(mark.origin))) return "an origin is out of range";
    // The strict comparison refuses a repeated origin as well as a wrong order.
    if (i > 0 && !(game.applied[i - 1].origin < mark.origin)) return "origins out of order";
  }
  return "";
}

std::optional<LeagueGame> ParseLeagueGame(std::string_view text) {
  if (text.size() > kMaxLeagueFileSize) return std::nullopt;
  const std::optional<std::vector<std::string_view>> lines = CrLfLines(text);
  if (!lines || lines->empty()) return std::nullopt;
  const std::string_view header = lines->front();
  // A header shorter than kHeader simply compares unequal, and the substr for the id below runs
  // only after the prefix matched, so it cannot throw.
  if (header.substr(0, kHeader.size()) != kHeader) return std::nullopt;
  const std::optional<LeagueGameId> id = ParseLeagueGameId(header.substr(kHeader.size()));
  if (!id) return std::nullopt;

  LeagueGame game;
  game.id = *id;
  LineCursor cursor(*lines);
  const std::optional<std::string_view> player1 = cursor.Take("player1");
  const std::optional<std::string_view> state = cursor.Take("state");
  const std::optional<std::string_view> side = cursor.Take("remote-side");
  if (!player1 || !state || !side) return std::nullopt;
  game.player1 = *player1;
  const std::optional<LeagueState> state_value = StateNamed(*state);
  // Exactly one digit from 0 to 2 is accepted, so forms such as "02" or "+1" are refused.
  if (!state_value || side->size() != 1 || (*side)[0] < '0' || (*side)[0] > '2') {
    return std::nullopt;
  }
  game.state = *state_value;
  game.remote_side = (*side)[0] - '0';
  if (const auto value = cursor.Take("remote-player")) {
    if (value->empty()) return std::nullopt;
    game.remote_player = *value;
  }
  if (const auto value = cursor.Take("remote-board")) {
    if (value->empty()) return std::nullopt;
    game.remote_board = *value;
  }
  if (const auto value = cursor.Take("remote-address")) {
    game.remote_address = ParseFtnAddress(*value);
    if (!game.remote_address) return std::nullopt;
  }
  if (const auto value = cursor.Take("lost-player")) {
    if (value->empty()) return std::nullopt;
    game.lost_player = *value;
  }
  // An unknown, repeated or misplaced line among the optional ones above stops the cursor and
  // shows up here, as next-seq is then not the next line.
  const std::optional<std::string_view> next = cursor.Take("next-seq");
  if (!next) return std::nullopt;
  const std::optional<std::uint32_t> next_seq = ParsePacketCount(*next, kMaxPacketSequence);
  if (!next_seq) return std::nullopt;
  game.next_seq = *next_seq;
  // The value "21:1/101 4" splits at the blank at index 8 into the origin "21:1/101" and the seq
  // 4. Order and duplicates are left to LeagueGameProblem at the end.
  while (const auto value = cursor.Take("applied")) {
    const std::size_t blank = value->find(' ');
    if (blank == std::string_view::npos) return std::nullopt;
    const std::optional<FtnAddress> origin = ParseFtnAddress(value->substr(0, blank));
    const std::optional<std::uint32_t> last =
        ParsePacketCount(value->substr(blank + 1), kMaxPacketSequence);
    if (!origin || !last) return std::nullopt;
    game.applied.push_back(LeagueSeqMark{*origin, *last});
  }
  if (const auto value = cursor.Take("draw-offers")) {
    if (*value != "yes") return std::nullopt;
    game.draw_offers = true;
  }
  if (const auto value = cursor.Take("days-per-move")) {
    const std::optional<std::uint32_t> days = ParsePacketCount(*value, kMaxDaysPerMove);
    if (!days) return std::nullopt;
    game.days_per_move = static_cast<int>(*days);
  }
  if (const auto value = cursor.Take("no-move-loses")) {
    if (*value != "yes") return std::nullopt;
    game.no_move_loses = true;
  }
  // A line the cursor never consumed makes the whole file invalid. The shared checks then cover
  // what single lines cannot show, such as a lost player with the wrong state or origins out of
  // order.
  if (!cursor.AtEnd() || !LeagueGameProblem(game).empty()) return std::nullopt;
  return game;
}

std::string LeagueFileName(int number) { return GameSideFileName(number, kLeagueSuffix); }

Result<std::optional<LeagueGame>> ReadLeagueGame(FileSystem& files, int number,
                                                 std::string_view player1) {
  const std::string name = LeagueFileName(number);
  Result<std::string> text = files.ReadFile(name);
  if (!text) {
    // Only a missing file means a local game. Any other read error is passed on, since treating it
    // as "none" would let a league game be played as a local one.
    if (text.number() == kFileNotFound) return std::optional<LeagueGame>{};
    return text.error();
  }
  std::optional<LeagueGame> game = ParseLeagueGame(*text);
  if (!game) return Error{kDamagedFile, name + ": not a league file"};
  // A file that parses well can still belong to another game that had this number; the name
  // comparison catches that.
  if (game->player1 != player1) return Error{kDamagedFile, name + ": another game's league file"};
  return game;
}

Status WriteLeagueGame(FileSystem& files, int number, const LeagueGame& game) {
  // The check comes before the replacement, so a refused game leaves the old file untouched.
  const std::string problem = LeagueGameProblem(game);
  if (!problem.empty()) return Error{kBadFileName, LeagueFileName(number) + ": " + problem};
  return files.ReplaceFile(LeagueFileName(number), FormatLeagueGame(game));
}

std::vector<NumberedLeagueGame> ReadLeagueGames(FileSystem& files,
                                                std::vector<std::string>& problems) {
  std::vector<NumberedLeagueGame> games;
  for (int number = 1; number <= kMaxGameNumber; ++number) {
    // Games without a league file are skipped here before their record is read, and are not a
    // problem to report.
    if (!files.Exists(LeagueFileName(number))) continue;
    Result<std::string> bytes = files.ReadFile(GameFileName(number));
    if (!bytes) {
      // A league file without its game: nothing to play, named for the sysop.
      problems.push_back(LeagueFileName(number) + " has no game file");
      continue;
    }
    // The record is unpacked only for its Player1Name, which ReadLeagueGame needs to tell whether
    // the file belongs to this game.
    Result<GameRecord> record = UnpackRecordFields(*bytes);
    if (!record) {
      problems.push_back(GameFileName(number) + " is damaged");
      continue;
    }
    Result<std::optional<LeagueGame>> game = ReadLeagueGame(files, number, record->Player1Name);
    if (!game) {
      problems.push_back(game.error().detail);
      continue;
    }
    // The result can be empty without an error when the league file vanished after the Exists
    // check; the game is then passed over silently.
    if (*game) games.push_back(NumberedLeagueGame{number, std::move(**game)});
  }
  return games;
}

// Game numbers start at 1, which leaves 0 free to mean "not found".
int FindLeagueGame(const std::vector<NumberedLeagueGame>& games, const LeagueGameId& id) {
  for (const NumberedLeagueGame& game : games) {
    if (game.game.id == id) return game.number;
  }
  return 0;
}

namespace {

// The 138 bytes of the packed record that are its play state.
std::string PlayStateBytes(const GameRecord& game) {
  const std::string packed = PackGameRecord(game);
  const FieldSpec first = kRecordLayout.Turn;
  const FieldSpec squares = kRecordLayout.Squares;
  // The fields from Turn to the end of MoveCount are taken as one contiguous run, 10 bytes, and
  // the 128 bytes of Squares follow. Changing the record layout or this order changes the digests,
  // and they would no longer match those of other boards.
  const std::size_t counts =
      kRecordLayout.MoveCount.offset + kRecordLayout.MoveCount.width - first.offset;
  return packed.substr(first.offset, counts) + packed.substr(squares.offset, squares.width);
}

}  // namespace

std::string PlayStateDigest(const GameRecord& game) {
  return DigestHex(Sha256(PlayStateBytes(game)));
}

std::string LeagueSlotText(std::string_view slot) {
  std::string text = PacketText(slot, kMaxPacketMessageLength);
  return text.empty() ? std::string(kEmptyField) : text;
}

std::string RecordDigest(const GameRecord& game) {
  std::string state = PlayStateBytes(game);
  // The LF after each slot keeps the boundary visible: "AB" then "C" hashes differently from "A"
  // then "BC".
  state += LeagueSlotText(game.Player1Message) + "\n";
  state += LeagueSlotText(game.Player2Message) + "\n";
  return DigestHex(Sha256(state));
}

// A match on the play state alone says nothing about the message slots, so a true result does not
// prove that the messages agree.
bool DigestIsRecords(const GameRecord& game, std::string_view digest) {
  return digest == RecordDigest(game) || digest == PlayStateDigest(game);
}

std::string LeaguePathText(const std::vector<Square>& path) {
  // The first pair of squares decides the separator for the whole path. A path of fewer than two
  // squares gets none, and an empty one gives an empty text.
  const bool jumps = path.size() >= 2 && std::abs(path[1].column - path[0].column) == 2;
  std::string text;
  for (const Square& square : path) {
    if (!text.empty()) text += jumps ? 'x' : '-';
    text += SquareName(square);
  }
  return text;
}

std::optional<std::vector<Square>> ParseLeaguePath(std::string_view text) {
  // Squares of two characters with one separator between: 2 to 13 squares.
  if (text.size() < 5 || text.size() > 13 * 3 - 1 || text.size() % 3 != 2) return std::nullopt;
  std::vector<Square> path;
  // Each square starts at a multiple of 3; "F2xD4xB6" has 8 characters and squares at 0, 3 and 6.
  // The length check above keeps at + 1 inside the text.
  for (std::size_t at = 0; at < text.size(); at += 3) {
    const char letter = text[at];
    const char digit = text[at + 1];
    if (letter < 'A' || letter > 'H' || digit < '0' || digit > '7') return std::nullopt;
    // Row letters run backwards: H is row 0 and A is row 7, so "F2" is column 2, row 2 and "E3" is
    // column 3, row 3.
    path.push_back(Square{digit - '0', 'H' - letter});
  }
  // The first separator is the standard for the rest, so a text mixing "-" and "x" is refused.
  const char separator = text[2];
  for (std::size_t at = 2; at < text.size(); at += 3) {
    if (text[at] != separator) return std::nullopt;
  }
  const int span = separator == '-' ? 1 : separator == 'x' ? 2 : 0;
  if (span == 0 || (span == 1 && path.size() != 2)) return std::nullopt;
  // Only the geometry is checked: F2 to D4 moves two columns and two rows, which fits "x". Whether
  // the move is legal on the board is not decided here.
  for (std::size_t i = 1; i < path.size(); ++i) {
    if (std::abs(path[i].column - path[i - 1].column) != span ||
        std::abs(path[i].row - path[i - 1].row) != span) {
      return std::nullopt;
    }
  }
  return path;
}

Status NoteEndedLeagueGame(FileSystem& files, const LeagueGameId& id) {
  return files.Append(kLeagueEndedFileName, LeagueGameIdText(id) + std::string(kLineEnd));
}

std::vector<LeagueGameId> ReadEndedLeagueGames(FileSystem& files) {
  std::vector<LeagueGameId> ids;
  Result<std::string> text = files.ReadFile(kLeagueEndedFileName);
  // Any read failure, not just a missing file, gives an empty list, so the caller cannot tell the
  // two apart.
  if (!text) return ids;
  std::size_t pos = 0;
  while (pos < text->size()) {
    std::size_t end = text->find(kLineEnd, pos);
    if (end == std::string::npos) end = text->size();
    if (const std::optional<LeagueGameId> id =
            ParseLeagueGameId(std::string_view(*text).substr(pos, end - pos))) {
      ids.push_back(*id);
    }
    // After a last line without CR LF this lands past the end of the text, which ends the loop.
    pos = end + kLineEnd.size();
  }
  return ids;
}

std::string FormatLeagueSerial(std::uint32_t next) {
  return "next-serial: " + std::to_string(next) + std::string(kLineEnd);
}

std::optional<std::uint32_t> ParseLeagueSerial(std::string_view text) {
  constexpr std::string_view kName = "next-serial: ";
  // The length test keeps the prefix and the line end from overlapping. "next-serial: 18" with CR
  // LF is 17 characters; minus 13 for the name and 2 for the end, the 2 digits remain.
  if (text.size() < kName.size() + kLineEnd.size() || text.substr(0, kName.size()) != kName ||
      text.substr(text.size() - kLineEnd.size()) != kLineEnd) {
    return std::nullopt;
  }
  // The serial after the highest may be one past the last one given.
  return ParsePacketCount(text.substr(kName.size(), text.size() - kName.size() - kLineEnd.size()),
                          kMaxGameSerial + 1);
}

Result<std::uint32_t> TakeLeagueSerial(FileSystem& files, const FtnAddress& self) {
  // The lock is held until the function returns, so no other node can read the same number between
  // the read and the replacement.
  Result<std::unique_ptr<FileLock>> lock = files.TryLock(kIndexLockByte, 1, LockKind::kExclusive);
  if (!lock) return lock.error();
  std::uint32_t next = 1;
  Result<std::string> text = files.ReadFile(kLeagueSerialFileName);
  if (text) {
    const std::optional<std::uint32_t> value = ParseLeagueSerial(*text);
    if (!value) return Error{kDamagedFile, std::string(kLeagueSerialFileName) + ": not a serial"};
    next = *value;
  } else if (text.number() != kFileNotFound) {
    return text.error();
  }
  // Never below what the games already use: a lost file must not hand out a serial again.
  std::vector<std::string> problems;
  for (const NumberedLeagueGame& game : ReadLeagueGames(files, problems)) {
    // Each board counts its own serials, so games with another home are ignored. If the file says
    // 5 and a game of this board has serial 17, the next one is 18.
    if (game.game.id.home == self) next = std::max(next, game.game.id.serial + 1);
  }
  // Once the highest serial is given, the file holds kMaxGameSerial + 1. ParseLeagueSerial accepts
  // that value so that it ends here as "no serial left" and not as a damaged file.
  if (next > kMaxGameSerial) {
    return Error{kBadRecordNumber, std::string(kLeagueSerialFileName) + ": no serial left"};
  }
  // The file moves on before the serial is handed out; if the save fails, the caller gets the
  // error and no serial.
  Status saved = files.ReplaceFile(kLeagueSerialFileName, FormatLeagueSerial(next + 1));
  if (!saved) return saved.error();
  return next;
}

}  // namespace marvolen
